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
#include <QSet>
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

// What a table's totals row says for each column caption, gathered over the band pieces of
// every page: a caption line (matching captionLine) names the columns after its `labels`
// leading words; the totals line that follows it (the next matching totalLine) gives
// `perColumn` figures per column after its word "總計". A page can hold several pieces, one
// below the other. A caption met twice is a fault, and so is a line whose figures do not match
// its captions.
QHash<QString, QStringList> totalsByCaption(const QStringList &pages,
                                            const QRegularExpression &captionLine, int labels,
                                            const QRegularExpression &totalLine, int perColumn) {
    QHash<QString, QStringList> found;
    for (const QString &page : pages) {
        QStringList captions;
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            if (captionLine.match(line).hasMatch()) {
                captions = tokens(line).mid(labels);
                continue;
            }
            if (captions.isEmpty() || !totalLine.match(line).hasMatch())
                continue;
            const QStringList words = tokens(line);
            const QStringList figures = words.mid(words.indexOf(QStringLiteral("總計")) + 1);
            if (figures.size() != captions.size() * perColumn) {
                found.insert(QStringLiteral("<mismatch>"), captions + figures);
            } else {
                for (qsizetype c = 0; c < captions.size(); ++c) {
                    if (found.contains(captions[c]))
                        found.insert(QStringLiteral("<twice>"), {captions[c]});
                    found.insert(captions[c], figures.mid(c * perColumn, perColumn));
                }
            }
            captions.clear();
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

// A head office of 28 stores (the demo group's size) with 80 items in five departments: store
// s sold s of item i for 100 × s + i in May.
struct ItemsFixture {
    static constexpr int kStores = 28;
    static constexpr int kItems = 80;
    ItemsFixture() : db(QStringLiteral("sqlite"), site.root()) {
        db.createHeadOffice();
        QStringList rows;
        for (int s = 1; s <= kStores; ++s) {
            for (int i = 0; i < kItems; ++i)
                rows << QStringLiteral("INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', '%1', "
                                       "'D%2', '%3', %4, %5)")
                            .arg(storeId(s))
                            .arg(1 + i % 5)
                            .arg(item(i))
                            .arg(s)
                            .arg(100 * s + i);
            inputs.stores << storeId(s);
        }
        db.exec(rows);
        test::openMainConnection(session, db.connectionString());
        inputs.session = &session;
        inputs.dateBText = QStringLiteral("2024/05/01");
        inputs.dateEText = QStringLiteral("2024/05/31");
        inputs.departments = {{"D1", "飯類", true},
                              {"D2", "麵類", true},
                              {"D3", "飲料", true},
                              {"D4", "點心", true},
                              {"D5", "湯品", true}};
    }
    static QString item(int i) { return QStringLiteral("品項%1").arg(i, 2, 10, QLatin1Char('0')); }
    // The pages of the composed document as pdftotext reads them.
    QStringList pdfPages() {
        const QString path = site.root() + QStringLiteral("/report.pdf");
        const krv::Outcome saved = document.savePdf(path);
        if (!saved.ok())
            qFatal("%s", qPrintable(saved.message()));
        return ::pdfPages(path, document.vsp().pageCount());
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

} // namespace

class TestWideReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::installFontSubstitutions(); }
    void everyStoreOnPaper_data();
    void everyStoreOnPaper();
    void reportDItemsNameTheirStoresOnEveryPage();
    void reportCOverManyStoresOnOnePage();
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
        // The heading lines open the report; the band pages of its first page's rows repeat
        // them, pages of later rows do not.
        if (p == 1)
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
                     expected)
                     .join(QStringLiteral("; ")),
                 QString());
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

// Report D over 28 stores and 80 items: four bands, and rows for more than a page. Every page
// of the item section names, above each piece of item rows, the stores of that piece and the
// quantity and amount columns; every item row's figures belong to the stores named above it.
void TestWideReports::reportDItemsNameTheirStoresOnEveryPage() {
    ItemsFixture f;
    QCOMPARE(runReportD(f.inputs, f.fgList, f.fgSum, f.document, platform::noFeedback(), {}),
             ReportOutcome::Composed);
    const QStringList pages = f.pdfPages();
    const QRegularExpression storeLine(QStringLiteral("^\\s*部門\\s+品項\\s+(S\\d\\d|合計)"));
    const QRegularExpression columnLine(QStringLiteral("^\\s*(數量\\s+金額\\s*)+$"));
    const QRegularExpression itemLine(QStringLiteral("^\\s*\\S+\\s+品項\\d\\d\\s"));
    QHash<QString, QSet<QString>> storesOfItem;
    int itemPages = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QStringList stores;
        bool columns = false;
        bool itemsOnPage = false;
        for (const QString &line : pages[p].split(QLatin1Char('\n'))) {
            if (storeLine.match(line).hasMatch()) {
                stores = tokens(line).mid(2);
                columns = false;
                continue;
            }
            if (!stores.isEmpty() && columnLine.match(line).hasMatch()) {
                QCOMPARE(tokens(line).size(), 2 * stores.size());
                columns = true;
                continue;
            }
            if (!itemLine.match(line).hasMatch())
                continue;
            itemsOnPage = true;
            QVERIFY2(
                !stores.isEmpty() && columns,
                qPrintable(QStringLiteral("page %1: %2 without its heading").arg(p + 1).arg(line)));
            const QStringList words = tokens(line);
            QCOMPARE(words.size(), 2 + 2 * stores.size());
            const int i = words[1].mid(2).toInt();
            for (qsizetype k = 0; k < stores.size(); ++k) {
                const int s = stores[k] == u"合計" ? 0 : stores[k].mid(1).toInt();
                const long long quantity = s > 0 ? s : 406; // 1 + 2 + ... + 28
                const long long amount = s > 0 ? 100 * s + i : 40600 + 28 * i;
                QCOMPARE(words[2 + 2 * k], QString::number(quantity));
                QCOMPARE(words[3 + 2 * k], thousands(amount));
                storesOfItem[words[1]].insert(stores[k]);
            }
        }
        if (itemsOnPage)
            ++itemPages;
    }
    // Several pages of items, and each item with all its stores and the total somewhere.
    QVERIFY(itemPages >= 8);
    QCOMPARE(storesOfItem.size(), ItemsFixture::kItems);
    for (auto it = storesOfItem.cbegin(); it != storesOfItem.cend(); ++it)
        QCOMPARE(it.value().size(), ItemsFixture::kStores + 1);
}

// Report C over 28 stores and five departments: its three bands share one page, each band
// with its captions; every store and the total are there once, with their figures.
void TestWideReports::reportCOverManyStoresOnOnePage() {
    ItemsFixture f;
    QCOMPARE(runReportC(f.inputs, f.fgList, f.document, platform::noFeedback(), {}),
             ReportOutcome::Composed);
    QCOMPARE(f.document.vsp().orientation(), 1);
    QCOMPARE(f.document.vsp().pageCount(), 1);
    const QStringList pages = f.pdfPages();
    QHash<QString, QStringList> expected;
    long long all = 0;
    for (int s = 1; s <= ItemsFixture::kStores; ++s) {
        long long store = 0;
        for (int i = 0; i < ItemsFixture::kItems; ++i)
            store += 100 * s + i;
        expected.insert(storeId(s), {thousands(store)});
        all += store;
    }
    expected.insert(QStringLiteral("合計"), {thousands(all)});
    QCOMPARE(differences(totalsByCaption(pages,
                                         QRegularExpression(QStringLiteral("^\\s*部門\\s+S\\d\\d")),
                                         1, QRegularExpression(QStringLiteral("^\\s*總計\\s")), 1),
                         expected)
                 .join(QStringLiteral("; ")),
             QString());
    // The total column has stores beside it.
    const QStringList lines = pages.first().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.contains(QStringLiteral("合計")))
            QVERIFY2(tokens(line).size() > 2, qPrintable(line));
}

QTEST_MAIN(TestWideReports)
#include "tst_widereports.moc"
