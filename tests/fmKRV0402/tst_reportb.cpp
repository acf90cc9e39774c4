/*
 * Tests the department item report: each test builds a fresh Fixture that seeds a head-office
 * database with menu items and ordersum sales, then changes the inputs and calls runReportB. The
 * results are checked in three places: the on-screen grid as pipe-joined rows, the document's
 * export lines with their heading lines, and the text drawn on the printed pages. The recorder's
 * statuses and boxes show which messages appeared. Tests with backend rows run once for each
 * configured database, so the same expected rows must come out of each engine's SQL and collation.
 */
#include "ReportLines.h"
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "common/TestSupport.h"
#include "fmKRV0402/ReportB.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"

#include <QTest>

using namespace krv;
using test::exportLines;
using test::gridLines;

namespace {
// Holds the session, the inputs, the grid and the document for one test; nothing is shared between
// tests, so extra rows added with db.exec affect only the test that adds them.
struct Fixture : test::HeadOfficeSite {
    explicit Fixture(const QString &backend)
        : HeadOfficeSite(
              backend,
              {
                  "INSERT INTO menuitem (ItemName, KPtype) VALUES ('雞肉飯', 'D1')",
                  "INSERT INTO menuitem (ItemName, KPtype) VALUES ('排骨飯', 'D1')",
                  "INSERT INTO menuitem (ItemName, KPtype) VALUES ('滷肉飯', 'D1')",
                  "INSERT INTO menuitem (ItemName, KPtype) VALUES ('牛肉麵', 'D2')",
                  "INSERT INTO menuitem (ItemName, KPtype) VALUES ('紅茶', 'D3')",
                  // In range. 便當 is sold by D1 but not on its menu; D2 sells nothing.
                  "INSERT INTO ordersum VALUES ('2024-05-01 00:00:00', 'A01', 'D1', '滷肉飯', 10, "
                  "1000.4)",
                  "INSERT INTO ordersum VALUES ('2024-05-15 00:00:00', 'A01', 'D1', '滷肉飯', 2, "
                  "200)",
                  "INSERT INTO ordersum VALUES ('2024-05-03 00:00:00', 'O''K', 'D1', '滷肉飯', 3, "
                  "1234.5)",
                  "INSERT INTO ordersum VALUES ('2024-05-02 00:00:00', 'A01', 'D1', '雞肉飯', 5, "
                  "500.4)",
                  "INSERT INTO ordersum VALUES ('2024-05-31 00:00:00', 'A01', 'D1', '便當', 1, 90)",
                  "INSERT INTO ordersum VALUES ('2024-05-20 00:00:00', 'A01', 'D3', '紅茶', 2.5, "
                  "80)",
                  // Outside the dates, another store, another department.
                  "INSERT INTO ordersum VALUES ('2024-04-30 00:00:00', 'A01', 'D1', '滷肉飯', 99, "
                  "9999)",
                  "INSERT INTO ordersum VALUES ('2024-06-01 00:00:00', 'A01', 'D1', '排骨飯', 99, "
                  "9999)",
                  "INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', 'Z99', 'D1', '排骨飯', 99, "
                  "9999)",
                  "INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', 'A01', 'DX', '滷肉飯', 99, "
                  "9999)",
              }) {
        // The inputs keep a pointer to the fixture's own session, so they must not outlive the
        // Fixture.
        inputs.session = &session;
        // The two dates are inclusive: the rows on 05-01 and 05-31 count, while those on 04-30 and
        // 06-01 are left out.
        inputs.dateBText = QStringLiteral("2024/05/01");
        inputs.dateEText = QStringLiteral("2024/05/31");
        // B02 has no in-range sales in the base data, which is why its column totals 0 rather than
        // being empty; O'K checks a quote inside a store code.
        inputs.stores = QStringList{"A01", "O'K", "B02"};
        // The third field marks a department as chosen: D2 is chosen but sells nothing, and D3's
        // 紅茶 stays out until a test sets selectAllDepts.
        inputs.departments = {{"D1", "飯類", true}, {"D2", "麵類", true}, {"D3", "飲料", false}};
    }
    // The host callback only counts calls, so a test can check that the report signalled its start
    // exactly once.
    ReportOutcome run() {
        return runReportB(inputs, fgList, document, platform::noFeedback(),
                          ReportHost{[this] { ++begun; }});
    }
    // Collects the text of every Text draw operation on every page; pages are numbered from 1
    // through pageCount.
    QStringList printedTexts() const {
        QStringList texts;
        const platform::PrintDocument &vsp = document.vsp();
        for (int p = 1; p <= vsp.pageCount(); ++p)
            for (const platform::DrawOp &op : vsp.page(p).ops)
                if (op.kind == platform::DrawOp::Kind::Text)
                    texts << op.text;
        return texts;
    }
    DeptReportInputs inputs;
    platform::Grid fgList;
    // recorder belongs to the base, which is constructed before this member, so it already exists
    // when the document takes it.
    ReportDocument document{recorder};
    int begun = 0;
};
} // namespace

class TestReportB : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::installFontSubstitutions(); }

    // Sold items only, by name; amounts unrounded in the grid, "#,##0" in the lines.
    void amounts_data() { KRV_ADD_BACKEND_ROWS(); }
    // Worked sums: 滷肉飯 at A01 is 1000.4 + 200 = 1200.4, plus 1234.5 at O'K gives 2434.9; the A01
    // total is 90 + 1200.4 + 500.4 = 1790.8.
    void amounts() {
        QFETCH(QString, backend);
        Fixture f(backend);
        f.inputs.zeroItems = false;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(f.begun, 1);
        QCOMPARE(gridLines(f.fgList), (QStringList{
                                          "部門|品項|A01|O'K|B02|合計",
                                          "飯類|便當|90|||90",
                                          "飯類|滷肉飯|1200.4|1234.5||2434.9",
                                          "飯類|雞肉飯|500.4|||500.4",
                                          "|總計|1790.8|1234.5|0|3025.3",
                                      }));
        // The export rounds to whole numbers with thousands separators (1200.4 becomes 1,200 and
        // 1234.5 becomes 1,235). The store heading is expected to read OK without the quote, while
        // the column header keeps O'K.
        QCOMPARE(exportLines(f.document.fgList()), (QStringList{
                                                       "部門單品統計表",
                                                       "統計日期：2024/05/01 - 2024/05/31",
                                                       "分店別：A01,OK,B02",
                                                       "統計方式：依銷售金額",
                                                       "部門|品項|A01|O'K|B02|合計",
                                                       "飯類|便當|90|||90",
                                                       "飯類|滷肉飯|1,200|1,235||2,435",
                                                       "飯類|雞肉飯|500|||500",
                                                       "  |總計|1,791|1,235|0|3,025",
                                                   }));
        QCOMPARE(f.document.fgList().cols(), 6);
        QCOMPARE(f.document.fvHeader, QStringLiteral("部門單品統計表"));
        QCOMPARE(f.document.fvProgID, QStringLiteral("KRV0402(B)"));
        // Orientation 0 is what this report is expected to leave on the page setup.
        QCOMPARE(f.document.vsp().orientation(), 0);
        // The totals row's first cell is two spaces on the page as well.
        QVERIFY(f.printedTexts().contains(QStringLiteral("  ")));
        QVERIFY(f.printedTexts().contains(QStringLiteral("2,435")));
        // Without the no-data message, the printing status is the only one, and no message box is
        // raised.
        QCOMPARE(f.recorder.statuses, QStringList{QStringLiteral("開始列印...")});
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    // Every menu item of each department first (by name, unsold ones empty with a 0 total),
    // sold items that are not on the menu after them; quantities go out as they are.
    void quantitiesWithZeroItems_data() { KRV_ADD_BACKEND_ROWS(); }
    // With zeroItems set, menu items come first, so unsold 排骨飯 and 牛肉麵 appear with a 0 total, and
    // off-menu 便當 follows the menu items.
    void quantitiesWithZeroItems() {
        QFETCH(QString, backend);
        Fixture f(backend);
        f.inputs.zeroItems = true;
        f.inputs.byAmount = false;
        f.inputs.selectAllDepts = true;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        // Quantities: 滷肉飯 at A01 is 10 + 2 = 12, 紅茶's 2.5 keeps its fraction, and the A01 total is
        // 12 + 5 + 1 + 2.5 = 20.5.
        const QStringList rows = {
            "飯類|排骨飯||||0", "飯類|滷肉飯|12|3||15", "飯類|雞肉飯|5|||5",   "飯類|便當|1|||1",
            "麵類|牛肉麵||||0", "飲料|紅茶|2.5|||2.5",  "|總計|20.5|3|0|23.5",
        };
        // mid(1) drops the header row, so only item rows and the totals row are compared.
        QCOMPARE(gridLines(f.fgList).mid(1), rows);
        QStringList lines = exportLines(f.document.fgList());
        // Index 3 is the fourth heading line, after the title, the dates and the stores.
        QCOMPARE(lines.value(3), QStringLiteral("統計方式：依銷售數量"));
        QStringList printedRows = rows;
        // The printed rows differ from the grid only in the totals row, whose first cell is two
        // spaces.
        printedRows.last() = QStringLiteral("  |總計|20.5|3|0|23.5");
        QCOMPARE(lines.mid(5), printedRows);
    }

    // An item name two departments share: one row per department, each with its own figures,
    // whether or not the menu is listed first.
    void sharedItemName_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("zeroItems");
        QTest::addColumn<QStringList>("rows");
        for (const QString &b : test::configuredBackends()) {
            QTest::addRow("%s, sold items", qPrintable(b))
                << b << false
                << QStringList{"飯類|便當|90|||90", "飯類|滷肉飯|1200.4|1234.5||2434.9",
                               "飯類|雞肉飯|500.4|||500.4", "麵類|滷肉飯|700|||700"};
            QTest::addRow("%s, with the menu", qPrintable(b))
                << b << true
                << QStringList{"飯類|排骨飯||||0",          "飯類|滷肉飯|1200.4|1234.5||2434.9",
                               "飯類|雞肉飯|500.4|||500.4", "飯類|便當|90|||90",
                               "麵類|滷肉飯|700|||700",     "麵類|牛肉麵||||0"};
        }
    }
    void sharedItemName() {
        QFETCH(QString, backend);
        QFETCH(bool, zeroItems);
        QFETCH(QStringList, rows);
        Fixture f(backend);
        // The extra rows give D2 its own 滷肉飯 on the menu and a 700 sale, so the grand total rises
        // from 3025.3 to 3725.3.
        f.db.exec({"INSERT INTO menuitem (ItemName, KPtype) VALUES ('滷肉飯', 'D2')",
                   "INSERT INTO ordersum VALUES ('2024-05-05 00:00:00', 'A01', 'D2', '滷肉飯', 7, "
                   "700)"});
        f.inputs.zeroItems = zeroItems;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        const QStringList lines = gridLines(f.fgList);
        // Drops the header and totals rows, so only item rows are compared with the expected list.
        QCOMPARE(lines.mid(1, lines.size() - 2), rows);
        QCOMPARE(lines.last(), QStringLiteral("|總計|2490.8|1234.5|0|3725.3"));
    }

    // Names that end in a full-width space or a tab are other names than without it: each is
    // looked up as it stands and keeps its own sales, with or without the menu listed first.
    void itemNamesKeepFullWidthSpaceAndTab_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("zeroItems");
        for (const QString &b : test::configuredBackends()) {
            QTest::addRow("%s, sold items", qPrintable(b)) << b << false;
            QTest::addRow("%s, with the menu", qPrintable(b)) << b << true;
        }
    }
    void itemNamesKeepFullWidthSpaceAndTab() {
        QFETCH(QString, backend);
        QFETCH(bool, zeroItems);
        Fixture f(backend);
        f.db.exec({"INSERT INTO menuitem (ItemName, KPtype) VALUES ('豆花\u3000', 'D2')",
                   "INSERT INTO menuitem (ItemName, KPtype) VALUES ('仙草\t', 'D2')",
                   "INSERT INTO ordersum VALUES ('2024-05-05 00:00:00', 'A01', 'D2', '豆花\u3000', "
                   "5, 59)",
                   "INSERT INTO ordersum VALUES ('2024-05-06 00:00:00', 'O''K', 'D2', "
                   "'豆花\u3000', 3, 38)",
                   "INSERT INTO ordersum VALUES ('2024-05-06 00:00:00', 'A01', 'D2', '仙草\t', 1, "
                   "25)",
                   // the same names without the character are other items, sold elsewhere
                   "INSERT INTO ordersum VALUES ('2024-05-07 00:00:00', 'B02', 'D2', '豆花', 1, 7)",
                   "INSERT INTO ordersum VALUES ('2024-05-07 00:00:00', 'B02', 'D2', '仙草', 1, "
                   "8)"});
        f.inputs.zeroItems = zeroItems;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        const QStringList lines = gridLines(f.fgList);
        QVERIFY2(lines.contains(QStringLiteral("麵類|豆花\u3000|59|38||97")),
                 qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains(QStringLiteral("麵類|仙草\t|25|||25")),
                 qPrintable(lines.join('\n')));
        // A01 is 1790.8 + 59 + 25 = 1874.8, O'K is 1234.5 + 38 = 1272.5, and B02 gets 7 + 8 = 15
        // from the plain-named items, which D2 being chosen brings in.
        QCOMPARE(lines.last(), QStringLiteral("|總計|1874.8|1272.5|15|3162.3"));
    }

    // The items of a department stand in the database's order of names (its collation, the
    // one its own ORDER BY uses), in the sold listing as in the menu: a name with a character
    // beyond U+FFFF sorts after a fullwidth letter there, not before it as UTF-16 would.
    void itemsInTheDatabasesOrder_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("zeroItems");
        for (const QString &b : test::configuredBackends()) {
            QTest::addRow("%s, sold items", qPrintable(b)) << b << false;
            QTest::addRow("%s, with the menu", qPrintable(b)) << b << true;
        }
    }
    void itemsInTheDatabasesOrder() {
        QFETCH(QString, backend);
        QFETCH(bool, zeroItems);
        Fixture f(backend);
        const QStringList names{"𠀋飯", "Ａ餐", "zz", "冬瓜茶"};
        for (const QString &name : names)
            f.db.exec({QStringLiteral("INSERT INTO menuitem (ItemName, KPtype) VALUES ('%1', 'D3')")
                           .arg(name),
                       QStringLiteral("INSERT INTO ordersum VALUES ('2024-05-07 00:00:00', 'B02', "
                                      "'D3', '%1', 1, 10)")
                           .arg(name)});
        f.inputs.zeroItems = zeroItems;
        // Only D3 is chosen, so every listed row belongs to the department whose order is being
        // checked.
        f.inputs.departments = {{"D3", "飲料", true}};
        QCOMPARE(f.run(), ReportOutcome::Composed);

        QStringList engineOrder;
        // DISTINCT with ORDER BY asks the engine for its own sort of the D3 names, which becomes
        // the expected order.
        for (Recordset rs =
                 f.session.main().query(SqlText("SELECT DISTINCT ItemName FROM menuitem WHERE "
                                                "KPtype = 'D3' ORDER BY ItemName"));
             !rs.eof(); rs.moveNext())
            engineOrder << rs.text(0);
        QStringList utf16Order = engineOrder;
        utf16Order.sort();
        // If the engine happened to match the UTF-16 sort, the comparison below could not tell the
        // two orders apart.
        QVERIFY(utf16Order != engineOrder); // the fixture tells the two orders apart
        QStringList listed;
        // Rows 1 to rows()-2 skip the header and the totals row; column 1 holds the item name.
        for (int r = 1; r < f.fgList.rows() - 1; ++r)
            listed << f.fgList.cell(r, 1);
        QCOMPARE(listed, engineOrder);
    }

    // A sum over rows whose figures are NULL is 0: the store's cell holds "0", not nothing, and
    // NULL rows beside others leave their sum as it was.
    void nullSumsReadAsZero_data() { KRV_ADD_BACKEND_ROWS(); }
    void nullSumsReadAsZero() {
        QFETCH(QString, backend);
        Fixture f(backend);
        // The NULL row at B02 is the only B02 sale of 雞肉飯, so its cell becomes 0. The NULL row at
        // A01 sits beside real sales of 滷肉飯 and must leave 1200.4 unchanged.
        f.db.exec({"INSERT INTO ordersum VALUES ('2024-05-09 00:00:00', 'B02', 'D1', '雞肉飯', "
                   "NULL, NULL)",
                   "INSERT INTO ordersum VALUES ('2024-05-09 00:00:00', 'A01', 'D1', '滷肉飯', "
                   "NULL, NULL)"});
        f.inputs.zeroItems = false;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(gridLines(f.fgList).mid(1), (QStringList{
                                                 "飯類|便當|90|||90",
                                                 "飯類|滷肉飯|1200.4|1234.5||2434.9",
                                                 "飯類|雞肉飯|500.4||0|500.4",
                                                 "|總計|1790.8|1234.5|0|3025.3",
                                             }));
    }

    // Nothing sold and no menu: the message, then a report of the totals row alone.
    void noItemRowsStillReports_data() {
        QTest::addColumn<bool>("departments");
        QTest::addColumn<QString>("dateB");
        QTest::newRow("no department chosen") << false << "2024/05/01";
        QTest::newRow("nothing sold in the dates") << true << "2024/05/25";
    }
    // Both rows end in the same outcome: 2024/05/25 as both start and end date has no sales, and
    // an unchosen D1 leaves no department to report.
    void noItemRowsStillReports() {
        QFETCH(bool, departments);
        QFETCH(QString, dateB);
        Fixture f(QStringLiteral("sqlite"));
        f.inputs.zeroItems = false;
        f.inputs.dateBText = dateB;
        f.inputs.dateEText = dateB;
        f.inputs.departments = {{"D1", "飯類", departments}};
        QCOMPARE(f.run(), ReportOutcome::Composed);
        // With no item rows the totals row still lists every store, with 0 in each column.
        QCOMPARE(gridLines(f.fgList), (QStringList{"部門|品項|A01|O'K|B02|合計", "|總計|0|0|0|0"}));
        // The no-data message is reported first, and printing still starts afterwards.
        QCOMPARE(f.recorder.statuses,
                 (QStringList{QStringLiteral("在要查詢的部門或分店下,沒有資料"),
                              QStringLiteral("開始列印...")}));
        QCOMPARE(exportLines(f.document.fgList()).last(), QStringLiteral("  |總計|0|0|0|0"));
        // Even a report with only the totals row yields at least one printed page.
        QVERIFY(f.document.vsp().pageCount() >= 1);
    }
};

// Runs the TestReportB slots with a standard Qt test main.
QTEST_MAIN(TestReportB)
#include "tst_reportb.moc"
