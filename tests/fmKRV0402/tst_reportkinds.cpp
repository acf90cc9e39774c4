// What every department report shares, driven by the table of report kinds: the checks that
// stop a report before it reads anything, the tag a failure is reported with, and the paper's
// orientation by the number of columns.

#include "basADODB/Connection.h"
#include "basADODB/ConnectionString.h"
#include "basBase/Config.h"
#include "common/TestSupport.h"
#include "fmKRV0402/ReportKinds.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Feedback.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"

#include <QTest>

using namespace krv;

namespace {
// A head office with a menu, department codes and sales of store A01, whose own database
// holds one check for Report E.
struct Fixture : test::HeadOfficeSite {
    // One SQLite head office whose ordersum and menu data feed Reports B, C and D, and one store
    // database, A01, with one check for Report E.
    Fixture()
        : HeadOfficeSite(QStringLiteral("sqlite"),
                         {
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('雞肉飯', 'D1')",
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('排骨飯', 'D1')",
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('滷肉飯', 'D1')",
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('牛肉麵', 'D2')",
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('紅茶', 'D3')",
                             "INSERT INTO xxCode VALUES ('KPTYPE', 'D1', '飯類')",
                             "INSERT INTO xxCode VALUES ('KPTYPE', 'D2', '麵類')",
                             "INSERT INTO xxCode VALUES ('KPTYPE', 'D3', '飲料')",
                             "INSERT INTO ordersum VALUES ('2024-05-01 00:00:00', 'A01', 'D1', "
                             "'滷肉飯', 10, 1000)",
                             "INSERT INTO ordersum VALUES ('2024-05-02 00:00:00', 'A01', 'D3', "
                             "'紅茶', 4, 80)",
                         }),
          store(QStringLiteral("sqlite"), site.root()) {
        InitGlobal(session);
        store.createStore();
        store.exec({"INSERT INTO ocheck VALUES ('0001', '1', 35, '', '2024-05-01 00:00:00')",
                    "INSERT INTO orderi VALUES ('0001', 1, '滷肉飯', 'R1', 1, 35, 35, '外送')"});
        const QString file =
            ConnectionString(store.connectionString()).value(QStringLiteral("Data Source"));
        QString storeTemplate = store.connectionString();
        // The store's file path is replaced by "[DBNAME]" in the template, and that same path is
        // A01's CompNo, so the report finds the file again.
        storeTemplate.replace(file, QStringLiteral("[DBNAME]"));
        db.exec(
            {QStringLiteral("INSERT INTO store VALUES ('A01', '01', 1, '%1')").arg(file),
             QStringLiteral("INSERT INTO yg_apsys VALUES ('AP01', '%1', '')").arg(storeTemplate)});
        inputs.session = &session;
        inputs.dateBText = QStringLiteral("2024/05/01");
        inputs.dateEText = QStringLiteral("2024/05/31");
        inputs.stores = QStringList{"A01"};
        // Three chosen departments, matching the KPTYPE codes inserted above.
        inputs.departments = {{"D1", "飯類", true}, {"D2", "麵類", true}, {"D3", "飲料", true}};
    }
    ReportOutcome run(const ReportKind &kind) {
        // begun counts the report's callback for the moment the window turns busy.
        return kind.run(inputs, targets, platform::noFeedback(), ReportHost{[this] { ++begun; }});
    }
    test::TestDatabase store;
    DeptReportInputs inputs;
    platform::Grid fgList;
    platform::Grid fgSum;
    ReportDocument document{recorder};
    // The report fills fgList, fgSum and document through these targets.
    ReportTargets targets{fgList, fgSum, document, {}};
    int begun = 0;
};

const ReportKind &kindOf(const QString &letter) {
    // Only the first character is looked up. An unknown letter aborts the test run.
    const ReportKind *kind = findReportKind(letter.at(0));
    if (!kind)
        qFatal("no report %s", qPrintable(letter));
    return *kind;
}
} // namespace

class TestReportKinds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::installFontSubstitutions(); }

    void table() {
        QString letters;
        QStringList captions;
        for (const ReportKind &kind : reportKinds()) {
            letters += kind.letter;
            captions << kind.caption;
        }
        // The kinds come in table order B, C, D, E. The lookup below finds 'c' as C, so case is
        // ignored, and A is not a kind.
        QCOMPARE(letters, QStringLiteral("BCDE"));
        QCOMPARE(captions, (QStringList{"部門單品統計表(B)", "部門銷售金額統計表(C)",
                                        "部門統計分析表(D)", "單品明細表(E)"}));
        QCOMPARE(findReportKind(QLatin1Char('c')), &reportKinds()[1]);
        QVERIFY(!findReportKind(QLatin1Char('A')));
    }

    // The checks stop the report before any query: the sales and menu tables are gone, and no
    // failure is reported. Where the window turns busy before the store check, it counts as
    // begun.
    void checks_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("dateB");
        QTest::addColumn<QString>("dateE");
        QTest::addColumn<bool>("stores");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("begun");
        for (const char *kind : {"B", "C", "D", "E"}) {
            const QString letter = QLatin1String(kind);
            // Report E checks the stores before the window turns busy.
            const int begunForStores = letter == u"E" ? 0 : 1;
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(
                           qPrintable(letter + QStringLiteral(": ") + QLatin1String(name)))
                       << letter;
            };
            row("empty begin") << ""
                               << "2024/05/31" << true << "請輸入統計日期" << 0;
            row("empty end") << "2024/05/01"
                             << "" << true << "請輸入統計日期" << 0;
            // An impossible day or month counts as a missing date, just like an empty field. Only
            // a valid but reversed range gets the second message.
            row("no such day") << "2024/05/01"
                               << "2024/02/30" << true << "請輸入統計日期" << 0;
            row("no such month") << "2024/05/01"
                                 << "2024/13/01" << true << "請輸入統計日期" << 0;
            row("begin after end") << "2024/06/01"
                                   << "2024/05/31" << true << "統計日期輸入錯誤" << 0;
            row("no store") << "2024/05/01"
                            << "2024/05/31" << false << "請選擇要統計的分店" << begunForStores;
        }
    }
    void checks() {
        QFETCH(QString, letter);
        QFETCH(QString, dateB);
        QFETCH(QString, dateE);
        QFETCH(bool, stores);
        QFETCH(QString, message);
        QFETCH(int, begun);
        Fixture f;
        // Both tables are dropped, so any query would fail. A Stopped outcome with no box
        // therefore shows that the checks ran first.
        f.db.exec({"DROP TABLE ordersum", "DROP TABLE menuitem"});
        f.inputs.dateBText = dateB;
        f.inputs.dateEText = dateE;
        if (!stores)
            f.inputs.stores.clear();
        QCOMPARE(f.run(kindOf(letter)), ReportOutcome::Stopped);
        // The reason appears only on the status line, as its one entry.
        QCOMPARE(f.recorder.statuses, QStringList{message});
        QVERIFY(f.recorder.boxes.isEmpty());
        QCOMPARE(f.begun, begun);
        QCOMPARE(f.document.vsp().pageCount(), 0);
    }

    // A failure on the way is reported once with the report's tag; what was filled before it
    // stays and the window is no longer busy. Reports B, C and D fail before their first page
    // (Report E lays its pages out as it reads).
    void failureIsReportedWithTag_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("inStore");
        QTest::addColumn<QString>("drop");
        QTest::addColumn<bool>("zeroItems");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("kept"); // "list|row|col|text" or "sum rows|n"
        QTest::addColumn<bool>("noPage");
        // Each report's source table is dropped after the report has already filled part of its
        // target. B with zero items keeps its menu row 1 (排骨飯), C its department names, and D
        // three summary rows. E drops orderi in the store, and pages are expected, since it lays
        // them out as it reads.
        QTest::newRow("B") << "B" << false << "ordersum" << true << "fmKRV0402_cmdPrintRptB_Click"
                           << QStringList{"list", "1", "1", "排骨飯"} << true;
        QTest::newRow("C") << "C" << false << "ordersum" << false << "fmKRV0402_cmdPrintRptC_Click"
                           << QStringList{"list", "1", "0", "飯類"} << true;
        QTest::newRow("D") << "D" << false << "ordersum" << false << "fmKRV0402_cmdPrintD_Click"
                           << QStringList{"sum rows", "3"} << true;
        QTest::newRow("E") << "E" << true << "orderi" << false << "fmKRV0402_cmdPrintRptE_Click"
                           << QStringList() << false;
    }
    void failureIsReportedWithTag() {
        QFETCH(QString, letter);
        QFETCH(bool, inStore);
        QFETCH(QString, drop);
        QFETCH(bool, zeroItems);
        QFETCH(QString, tag);
        QFETCH(QStringList, kept);
        QFETCH(bool, noPage);
        Fixture f;
        f.inputs.zeroItems = zeroItems;
        (inStore ? f.store : f.db).exec(QStringLiteral("DROP TABLE ") + drop);
        const ReportKind &kind = kindOf(letter);
        QCOMPARE(kind.failureTag, tag);
        QCOMPARE(f.run(kind), ReportOutcome::Failed);
        QCOMPARE(f.recorder.boxes.size(), 1);
        QVERIFY2(f.recorder.boxes.first().text.startsWith(QStringLiteral("處理程序: (") + tag +
                                                          QLatin1Char(')')),
                 qPrintable(f.recorder.boxes.first().text));
        // kept either names a list cell and its expected text, or the expected row count of fgSum.
        if (kept.value(0) == u"list")
            QCOMPARE(f.fgList.cell(kept.at(1).toInt(), kept.at(2).toInt()), kept.at(3));
        else if (kept.value(0) == u"sum rows")
            QCOMPARE(f.fgSum.rows(), kept.at(1).toInt());
        if (noPage)
            QCOMPARE(f.document.vsp().pageCount(), 0);
        // After a failure the window must not be left busy.
        QVERIFY(!f.recorder.busyNow);
    }

    // Portrait up to the kind's number of columns, landscape beyond: the page is then wider
    // than high.
    void orientationByColumns_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("stores");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("orientation");
        // These rows show the column counts: B has stores+3 columns, C has stores+2 and D has
        // 2×stores+4. Each switches to landscape just past its limit (10, 10 and 12).
        QTest::newRow("B, 7 stores: 10 columns, portrait") << "B" << 7 << 10 << 0;
        QTest::newRow("B, 8 stores: 11 columns, landscape") << "B" << 8 << 11 << 1;
        QTest::newRow("C, 8 stores: 10 columns, portrait") << "C" << 8 << 10 << 0;
        QTest::newRow("C, 9 stores: 11 columns, landscape") << "C" << 9 << 11 << 1;
        QTest::newRow("D, 4 stores: 12 columns, portrait") << "D" << 4 << 12 << 0;
        QTest::newRow("D, 5 stores: 14 columns, landscape") << "D" << 5 << 14 << 1;
    }
    void orientationByColumns() {
        QFETCH(QString, letter);
        QFETCH(int, stores);
        QFETCH(int, columns);
        QFETCH(int, orientation);
        Fixture f;
        // Extra stores S02, S03, … are added after A01. Reports B, C and D read their figures from
        // the head office, so they add columns without needing store databases.
        for (int i = 2; i <= stores; ++i)
            f.inputs.stores << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        const ReportKind &kind = kindOf(letter);
        QCOMPARE(f.run(kind), ReportOutcome::Composed);
        QCOMPARE(f.fgList.cols(), columns);
        const platform::PrintDocument &vsp = f.document.vsp();
        QCOMPARE(vsp.orientation(), orientation);
        // Landscape must make the page wider than high, and portrait higher than wide.
        QVERIFY(orientation == 1 ? vsp.pageWidth() > vsp.pageHeight()
                                 : vsp.pageWidth() < vsp.pageHeight());
    }
};

QTEST_MAIN(TestReportKinds)
#include "tst_reportkinds.moc"
