#include "ReportLines.h"
#include "basADODB/Connection.h"
#include "basBase/NumberFormat.h"
#include "common/TestSupport.h"
#include "fmKRV0402/ReportB.h"
#include "fmKRV0402/ReportC.h"
#include "fmKRV0402/ReportD.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace krv;

namespace {

constexpr int kStores = 98;

QString storeId(int s) {
    return QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0'));
}

QString thousands(long long value) {
    return QLocale(QLocale::English).toString(value);
}

// A head office with 98 stores: store s sold s bowls of rice for 1000 + s and one tea for
// 10 × s in May.
struct Fixture {
    Fixture() : db(QStringLiteral("sqlite"), site.root()) {
        db.createHeadOffice();
        QStringList rows;
        for (int s = 1; s <= kStores; ++s) {
            rows << QStringLiteral("INSERT INTO ordersum VALUES ('2024-05-%1 00:00:00', '%2', "
                                   "'D1', '滷肉飯', %3, %4)")
                        .arg(1 + s % 28, 2, 10, QLatin1Char('0'))
                        .arg(storeId(s))
                        .arg(s)
                        .arg(1000 + s);
            rows << QStringLiteral("INSERT INTO ordersum VALUES ('2024-05-02 00:00:00', '%1', "
                                   "'D2', '紅茶', 1, %2)")
                        .arg(storeId(s))
                        .arg(10 * s);
            inputs.stores << storeId(s);
        }
        db.exec(rows);
        test::openMainConnection(session, db.connectionString());
        inputs.session = &session;
        inputs.dateBText = QStringLiteral("2024/05/01");
        inputs.dateEText = QStringLiteral("2024/05/31");
        inputs.departments = {{"D1", "飯類", true}, {"D2", "飲料", true}};
    }
    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase db;
    Session session{recorder};
    DeptReportInputs inputs;
    platform::Grid fgList;
    platform::Grid fgSum;
    ReportDocument document{recorder};
};

// The text of each page of a PDF as pdftotext lays it out.
QStringList pdfPages(const QString &path, int pages) {
    QStringList texts;
    for (int p = 1; p <= pages; ++p)
        texts << test::pdfText(path, p, p);
    return texts;
}

QStringList tokens(const QString &line) {
    return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// What a table's totals row says for each column caption, gathered over the band pages: on a
// page, the caption line (the first line matching captionLine) names the columns after its
// `labels` leading words; the totals line (the first matching totalLine) gives `perColumn`
// figures per column after its word "總計". A caption met twice is a fault, and so is a line
// whose figures do not match its captions.
QHash<QString, QStringList> totalsByCaption(const QStringList &pages,
                                            const QRegularExpression &captionLine, int labels,
                                            const QRegularExpression &totalLine, int perColumn) {
    QHash<QString, QStringList> found;
    for (const QString &page : pages) {
        const QStringList lines = page.split(QLatin1Char('\n'));
        QStringList captions;
        QStringList figures;
        for (const QString &line : lines) {
            if (captions.isEmpty() && captionLine.match(line).hasMatch())
                captions = tokens(line).mid(labels);
            if (figures.isEmpty() && totalLine.match(line).hasMatch()) {
                const QStringList words = tokens(line);
                figures = words.mid(words.indexOf(QStringLiteral("總計")) + 1);
            }
        }
        if (figures.isEmpty())
            continue;
        if (figures.size() != captions.size() * perColumn) {
            found.insert(QStringLiteral("<mismatch>"), captions + figures);
            continue;
        }
        for (qsizetype c = 0; c < captions.size(); ++c) {
            if (found.contains(captions[c]))
                found.insert(QStringLiteral("<twice>"), {captions[c]});
            found.insert(captions[c], figures.mid(c * perColumn, perColumn));
        }
    }
    return found;
}

// The captions whose figures differ from those expected, and what was found for them.
QStringList differences(const QHash<QString, QStringList> &found,
                        const QHash<QString, QStringList> &expected) {
    QStringList wrong;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (expected.value(it.key()) != it.value())
            wrong << it.key() + QLatin1Char('=') + it.value().join(QLatin1Char(','));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!found.contains(it.key()))
            wrong << it.key() + QStringLiteral(" missing");
    wrong.sort();
    return wrong;
}

} // namespace

class TestWideReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::installFontSubstitutions(); }
    void everyStoreOnPaper_data();
    void everyStoreOnPaper();
};

void TestWideReports::everyStoreOnPaper_data() {
    QTest::addColumn<QChar>("report");
    QTest::newRow("B") << QChar(u'B');
    QTest::newRow("C") << QChar(u'C');
    QTest::newRow("D") << QChar(u'D');
}

// 98 stores are far wider than a landscape page: the PDF, read back by pdftotext, holds each
// store's column once with its totals, the total column, every page numbered of all pages;
// the export lines keep every store in one row.
void TestWideReports::everyStoreOnPaper() {
    QFETCH(QChar, report);
    Fixture f;
    const ReportHost host;
    ReportOutcome outcome = ReportOutcome::Failed;
    if (report == u'B')
        outcome = runReportB(f.inputs, f.fgList, f.document, platform::noFeedback(), host);
    else if (report == u'C')
        outcome = runReportC(f.inputs, f.fgList, f.document, platform::noFeedback(), host);
    else
        outcome = runReportD(f.inputs, f.fgList, f.fgSum, f.document, platform::noFeedback(), host);
    QCOMPARE(outcome, ReportOutcome::Composed);
    QCOMPARE(f.document.vsp().orientation(), 1);
    const int pages = f.document.vsp().pageCount();
    QVERIFY(pages > 1);

    const QString path = f.site.root() + QStringLiteral("/wide.pdf");
    const krv::Outcome saved = f.document.savePdf(path);
    QVERIFY2(saved.ok(), qPrintable(saved.message()));
    const QStringList texts = pdfPages(path, pages);
    for (int p = 1; p <= pages; ++p) {
        const QString &text = texts[p - 1];
        QVERIFY2(text.contains(QStringLiteral("頁次:%1/%2").arg(p).arg(pages)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("程式編號:KRV0402(%1)").arg(report)));
        QVERIFY(text.contains(QStringLiteral("統計日期：2024/05/01 - 2024/05/31")));
    }

    // Each store's total: rice and tea, 1000 + 11 × s; the quantities s + 1.
    long long amount = 0;
    long long quantity = 0;
    QHash<QString, QStringList> expected;
    for (int s = 1; s <= kStores; ++s) {
        amount += 1000 + 11 * s;
        quantity += s + 1;
        expected.insert(storeId(s), report == u'D' ? QStringList{QString::number(s + 1),
                                                                 thousands(1000 + 11 * s)}
                                                   : QStringList{thousands(1000 + 11 * s)});
    }
    expected.insert(QStringLiteral("合計"),
                    report == u'D' ? QStringList{QString::number(quantity), thousands(amount)}
                                   : QStringList{thousands(amount)});
    const QRegularExpression storeCaptions(
        QStringLiteral("^\\s*部門\\s+(品項\\s+)?(S\\d\\d|合計)"));
    if (report == u'D') {
        // The item table, then the department summary (amounts only on its totals row).
        QCOMPARE(differences(
                     totalsByCaption(texts, storeCaptions, 2,
                                     QRegularExpression(QStringLiteral("^\\s*---\\s+總計\\s")), 2),
                     expected),
                 QStringList());
        QHash<QString, QStringList> amounts;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            amounts.insert(it.key(), {it.value().last()});
        QCOMPARE(
            differences(totalsByCaption(
                            texts, QRegularExpression(QStringLiteral("^\\s*(S\\d\\d|合計)(\\s|$)")),
                            0, QRegularExpression(QStringLiteral("^\\s*總計\\s")), 1),
                        amounts),
            QStringList());
    } else {
        QCOMPARE(differences(totalsByCaption(texts, storeCaptions, report == u'B' ? 2 : 1,
                                             QRegularExpression(QStringLiteral("^\\s*總計\\s")), 1),
                             expected)
                     .join(QStringLiteral("; ")),
                 QString());
    }

    // The export lines are not banded: all stores side by side.
    const QStringList lines = test::exportLines(f.document.fgList());
    QCOMPARE(f.document.fgList().cols(), report == u'C'   ? kStores + 2
                                         : report == u'B' ? kStores + 3
                                                          : 2 * kStores + 4);
    if (report != u'D') {
        const QString captions = f.inputs.stores.join(QLatin1Char('|')) + QStringLiteral("|合計");
        QVERIFY(lines.contains(
            (report == u'B' ? QStringLiteral("部門|品項|") : QStringLiteral("部門|")) + captions));
    }
    QVERIFY2(lines.last().endsWith(QLatin1Char('|') + thousands(amount)), qPrintable(lines.last()));
}

QTEST_MAIN(TestWideReports)
#include "tst_widereports.moc"
