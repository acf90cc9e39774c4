/*
 * Checks runReportD, which fills a per-department summary grid and an item grid of quantity and
 * amount per store, then composes a print document from both. The fixture seeds menu items and
 * sales for three stores, plus rows outside the dates or in an unchosen store, and runs the report
 * on each configured backend. Tests trace sorting by amount or quantity, menu items without sales
 * and an item name shared by two departments. They also cover ties, unchosen stores, the share
 * text, the table layouts and the cases that stop before any document exists.
 */
#include "ReportLines.h"
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "common/TestSupport.h"
#include "fmKRV0402/ReportD.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"

#include <QTest>

using namespace krv;
using test::exportLines;
using test::gridLines;

namespace {
// Three stores: A01 sells in D1 and D2, B02 only in D1, C03 nothing; D3 sells nothing.
struct Fixture : test::HeadOfficeSite {
    // 排骨飯 and 紅茶 are on the menu but sell nothing in range, so they become rows only when
    // zeroItems is on.
    explicit Fixture(const QString &backend)
        : HeadOfficeSite(backend,
                         {
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('雞肉飯', 'D1')",
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('排骨飯', 'D1')",
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('滷肉飯', 'D1')",
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('牛肉麵', 'D2')",
                             "INSERT INTO menuitem (ItemName, KPtype) VALUES ('紅茶', 'D3')",
                             "INSERT INTO ordersum VALUES ('2024-05-01 00:00:00', 'A01', 'D1', "
                             "'滷肉飯', 6, 600)",
                             "INSERT INTO ordersum VALUES ('2024-05-31 00:00:00', 'A01', 'D1', "
                             "'滷肉飯', 4, 400)",
                             "INSERT INTO ordersum VALUES ('2024-05-02 00:00:00', 'B02', 'D1', "
                             "'滷肉飯', 4, 400)",
                             "INSERT INTO ordersum VALUES ('2024-05-03 00:00:00', 'A01', 'D1', "
                             "'雞肉飯', 5, 200)",
                             "INSERT INTO ordersum VALUES ('2024-05-04 00:00:00', 'A01', 'D2', "
                             "'牛肉麵', 3, 600)",
                             // Outside the dates, another store.
                             "INSERT INTO ordersum VALUES ('2024-04-30 00:00:00', 'C03', 'D1', "
                             "'滷肉飯', 9, 900)",
                             "INSERT INTO ordersum VALUES ('2024-06-01 00:00:00', 'C03', 'D3', "
                             "'紅茶', 9, 900)",
                             "INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', 'Z99', 'D2', "
                             "'牛肉麵', 9, 900)",
                         }) {
        inputs.session = &session;
        inputs.dateBText = QStringLiteral("2024/05/01");
        inputs.dateEText = QStringLiteral("2024/05/31");
        // C03's only sales fall outside the dates. Its columns therefore hold empty quantities, 0
        // amounts and empty shares.
        inputs.stores = QStringList{"A01", "B02", "C03"};
        // All three departments are ticked, so D3 gets a summary row of zeros even though it sold
        // nothing in range.
        inputs.departments = {{"D1", "飯類", true}, {"D2", "麵類", true}, {"D3", "飲料", true}};
        // Starting with zeroItems off means only sold items become rows; the tests that need menu
        // items turn it on.
        inputs.zeroItems = false;
    }
    ReportOutcome run() {
        return runReportD(inputs, fgList, fgSum, document, platform::noFeedback(),
                          ReportHost{[this] { ++begun; }});
    }
    // The item rows (without the total row) as "department|item|...".
    QStringList itemRows() const {
        const QStringList lines = gridLines(fgList);
        // The last grid line is the total row, so dropping it leaves just the item rows to
        // compare.
        return lines.mid(0, lines.size() - 1);
    }
    DeptReportInputs inputs;
    platform::Grid fgList;
    platform::Grid fgSum;
    ReportDocument document{recorder};
    int begun = 0;
};
} // namespace

class TestReportD : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::installFontSubstitutions(); }

    // Shares per store and overall: 66.7/33.3 in A01, 100.0/0% in B02, empty in C03 where
    // nothing was sold; items by amount, an item sold in one store of three with empty
    // quantities and 0 amounts elsewhere.
    void summaryAndItems_data() { KRV_ADD_BACKEND_ROWS(); }
    void summaryAndItems() {
        QFETCH(QString, backend);
        Fixture f(backend);
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(f.begun, 1);
        // A01 sells 600 + 400 + 200 = 1,200 in D1 and 600 in D2, giving shares of 1200/1800 =
        // 66.7% and 33.3%. Overall, D1 takes 1600/2200 = 72.7%. C03 sold nothing, so its shares
        // are empty rather than 0%.
        QCOMPARE(gridLines(f.fgSum), (QStringList{
                                         "D1|D1 - 飯類|1,200|66.7%|400|100.0%|0||1,600|72.7%",
                                         "D2|D2 - 麵類|600|33.3%|0|0%|0||600|27.3%",
                                         "D3|D3 - 飲料|0|0%|0|0%|0||0|0%",
                                         "|總計|1,800||400||0||2,200|",
                                     }));
        // Items rank by total amount: 1,400, then 600, then 200. A store that did not sell an item
        // leaves the quantity empty but shows a 0 amount, while the total row writes 0 for both.
        QCOMPARE(gridLines(f.fgList), (QStringList{
                                          "飯類|滷肉飯|10|1,000|4|400||0|14|1,400",
                                          "麵類|牛肉麵|3|600||0||0|3|600",
                                          "飯類|雞肉飯|5|200||0||0|5|200",
                                          "---|總計|18|1,800|4|400|0|0|22|2,200",
                                      }));
        // The export puts title, date range, store list and sort method lines above the summary,
        // then a blank line and two heading lines above the items. The summary's leading code
        // column is left out of print.
        QCOMPARE(exportLines(f.document.fgList()),
                 (QStringList{
                     "部門單品統計表",
                     "統計日期：2024/05/01 - 2024/05/31",
                     "分店別：A01,B02,C03",
                     "統計方式：依銷售金額",
                     "|A01||B02||C03||合計",
                     "D1 - 飯類|1,200|66.7%|400|100.0%|0||1,600|72.7%",
                     "D2 - 麵類|600|33.3%|0|0%|0||600|27.3%",
                     "D3 - 飲料|0|0%|0|0%|0||0|0%",
                     "總計|1,800||400||0||2,200",
                     "",
                     "部門|品項|A01||B02||C03||合計",
                     "||數量|金額|數量|金額|數量|金額|數量|金額",
                     "飯類|滷肉飯|10|1,000|4|400||0|14|1,400",
                     "麵類|牛肉麵|3|600||0||0|3|600",
                     "飯類|雞肉飯|5|200||0||0|5|200",
                     "---|總計|18|1,800|4|400|0|0|22|2,200",
                 }));
        // Ten columns: department, item, and a quantity–amount pair for each of the three stores
        // and for the total.
        QCOMPARE(f.document.fgList().cols(), 10);
        QCOMPARE(f.document.fvHeader, QStringLiteral("部門單品統計表"));
        QCOMPARE(f.document.fvProgID, QStringLiteral("KRV0402(D)"));
        QCOMPARE(f.recorder.statuses, QStringList{QStringLiteral("開始列印...")});
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    void sortedByQuantity() {
        Fixture f(QStringLiteral("sqlite"));
        // By quantity, the totals 14, 5 and 3 order the items, which moves 雞肉飯 ahead of 牛肉麵.
        f.inputs.byAmount = false;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(f.itemRows(), (QStringList{
                                   "飯類|滷肉飯|10|1,000|4|400||0|14|1,400",
                                   "飯類|雞肉飯|5|200||0||0|5|200",
                                   "麵類|牛肉麵|3|600||0||0|3|600",
                               }));
        // Grid row 3 is the total row, marked "---" in the department column.
        QCOMPARE(f.fgList.cell(3, 0), QStringLiteral("---"));
        QCOMPARE(exportLines(f.document.fgList()).value(3), QStringLiteral("統計方式：依銷售數量"));
    }

    // Menu items without sales: empty quantities, 0 amounts, sorted as 0 after the sold ones
    // (in department and name order among themselves); sold menu items filled in place.
    void zeroItems_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("byAmount");
        QTest::addColumn<QStringList>("rows");
        // Both rows end with the unsold 排骨飯 (D1) and 紅茶 (D3); only the order of the three sold
        // items differs between the sort methods.
        for (const QString &b : test::configuredBackends()) {
            QTest::addRow("%s, by amount", qPrintable(b))
                << b << true
                << QStringList{"飯類|滷肉飯|10|1,000|4|400||0|14|1,400",
                               "麵類|牛肉麵|3|600||0||0|3|600", "飯類|雞肉飯|5|200||0||0|5|200",
                               "飯類|排骨飯||0||0||0||0", "飲料|紅茶||0||0||0||0"};
            QTest::addRow("%s, by quantity", qPrintable(b))
                << b << false
                << QStringList{"飯類|滷肉飯|10|1,000|4|400||0|14|1,400",
                               "飯類|雞肉飯|5|200||0||0|5|200", "麵類|牛肉麵|3|600||0||0|3|600",
                               "飯類|排骨飯||0||0||0||0", "飲料|紅茶||0||0||0||0"};
        }
    }
    void zeroItems() {
        QFETCH(QString, backend);
        QFETCH(bool, byAmount);
        QFETCH(QStringList, rows);
        Fixture f(backend);
        f.inputs.zeroItems = true;
        f.inputs.byAmount = byAmount;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(f.itemRows(), rows);
        // Five item rows put the total row at index 5. The unsold items add nothing, so the grand
        // amount stays 2,200.
        QCOMPARE(f.fgList.cell(5, 9), QStringLiteral("2,200"));
    }

    // An item name two departments share keeps each department's figures in its own row,
    // with or without the menu listed first; the summary agrees with the rows.
    void sharedItemName_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("zeroItems");
        for (const QString &b : test::configuredBackends()) {
            QTest::addRow("%s, sold items", qPrintable(b)) << b << false;
            QTest::addRow("%s, with the menu", qPrintable(b)) << b << true;
        }
    }
    void sharedItemName() {
        QFETCH(QString, backend);
        QFETCH(bool, zeroItems);
        Fixture f(backend);
        // The extra D2 sale of 滷肉飯, 7 for 700 at B02, has to land in a 麵類 row apart from the 飯類
        // row. It raises the grand amount from 2,200 to 2,900.
        f.db.exec({"INSERT INTO menuitem (ItemName, KPtype) VALUES ('滷肉飯', 'D2')",
                   "INSERT INTO ordersum VALUES ('2024-05-05 00:00:00', 'B02', 'D2', '滷肉飯', 7, "
                   "700)"});
        f.inputs.zeroItems = zeroItems;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        const QStringList rows = f.itemRows();
        QVERIFY(rows.contains(QStringLiteral("飯類|滷肉飯|10|1,000|4|400||0|14|1,400")));
        QVERIFY(rows.contains(QStringLiteral("麵類|滷肉飯||0|7|700||0|7|700")));
        // When the menu also lists 滷肉飯 under D2, the sold row must not gain an empty duplicate
        // from the menu.
        QCOMPARE(rows.count(QStringLiteral("麵類|滷肉飯||0||0||0||0")), 0);
        // Summary row 1 is D2 and column 4 is B02's amount, so this cell holds the 700 just added.
        QCOMPARE(f.fgSum.cell(1, 4), QStringLiteral("700"));
        QCOMPARE(f.fgList.cell(f.fgList.rows() - 1, 9), QStringLiteral("2,900"));
    }

    // Items with equal totals keep the order they had before sorting: department by department
    // as the department list gives them (not as the statement orders its codes), by name within.
    void tiesKeepTheDepartmentListsOrder_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("noodlesFirst");
        QTest::addColumn<QStringList>("rows");
        for (const QString &b : test::configuredBackends()) {
            QTest::addRow("%s, D1 listed first", qPrintable(b))
                << b << false
                << QStringList{"飯類|滷肉飯|10|1,000|4|400||0|14|1,400",
                               "飯類|排骨飯|3|600||0||0|3|600", "麵類|牛肉麵|3|600||0||0|3|600",
                               "飯類|雞肉飯|5|200||0||0|5|200"};
            QTest::addRow("%s, D2 listed first", qPrintable(b))
                << b << true
                << QStringList{"飯類|滷肉飯|10|1,000|4|400||0|14|1,400",
                               "麵類|牛肉麵|3|600||0||0|3|600", "飯類|排骨飯|3|600||0||0|3|600",
                               "飯類|雞肉飯|5|200||0||0|5|200"};
        }
    }
    void tiesKeepTheDepartmentListsOrder() {
        QFETCH(QString, backend);
        QFETCH(bool, noodlesFirst);
        QFETCH(QStringList, rows);
        Fixture f(backend);
        // 排骨飯 sells 3 for 600, tying 牛肉麵 at 600 on amount.
        f.db.exec("INSERT INTO ordersum VALUES ('2024-05-08 00:00:00', 'A01', 'D1', '排骨飯', 3, "
                  "600)");
        if (noodlesFirst)
            f.inputs.departments.swapItemsAt(0, 1);
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(f.itemRows(), rows);
    }

    // A result row whose store is not among the chosen ones (the store list binds IDs
    // trimmed) is left out of the rows, the summary and the totals.
    void storeNotChosenIgnored() {
        Fixture f(QStringLiteral("sqlite"));
        // Worked through: 滷肉飯 keeps only A01's 10 for 1,000, B02's column shows an empty quantity
        // and a 0 amount, and D1's summary total is A01's 1,200, a share of 1200/1800 = 66.7%.
        f.inputs.stores = QStringList{"A01", "B02 "};
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(f.fgList.cell(0, 1), QStringLiteral("滷肉飯"));
        QCOMPARE(gridLines(f.fgList).first(), QStringLiteral("飯類|滷肉飯|10|1,000||0|10|1,000"));
        QCOMPARE(gridLines(f.fgSum).first(),
                 QStringLiteral("D1|D1 - 飯類|1,200|66.7%|0||1,200|66.7%"));
    }

    void shares_data() {
        // shareText gives amount/total as a percentage with one decimal. A zero result prints as
        // "0%" without a decimal, the whole prints as "100.0%", and a zero total gives an empty
        // string. For example, 0.4/10000 = 0.004% prints "0%", and 1/800 = 0.125% prints "0.1%".
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("share");
        QTest::newRow("one third") << 1.0 << 3.0 << "33.3%";
        QTest::newRow("two thirds") << 2.0 << 3.0 << "66.7%";
        QTest::newRow("the whole") << 5.0 << 5.0 << "100.0%";
        QTest::newRow("nothing of something") << 0.0 << 5.0 << "0%";
        QTest::newRow("rounds to nothing") << 0.4 << 10000.0 << "0%";
        QTest::newRow("half of a hundredth rounds up") << 1.0 << 800.0 << "0.1%";
        QTest::newRow("no total") << 0.0 << 0.0 << "";
    }
    void shares() {
        QFETCH(double, amount);
        QFETCH(double, total);
        QFETCH(QString, share);
        QCOMPARE(shareText(amount, total), share);
    }

    void tablesForTwoStores() {
        // Two stores give three column pairs: one per store plus the total. Each store heading
        // spans its pair's widths, 800 + 700 = 1500 in the summary and 600 + 800 = 1400 for items.
        // These come after the 1200-wide label column, or after the 800 and 1700 wide department
        // and item columns.
        const ReportDTables t = reportDTables({"A01", "B02"});
        QCOMPARE(t.summaryLayout, QStringLiteral("<1200|>800|>700|>800|>700|>800|>700;"));
        QCOMPARE(t.summaryHeader, QStringLiteral("部門別|金額|比例|金額|比例|金額|比例;"));
        QCOMPARE(t.summaryStoreLayout, QStringLiteral("<1200|^1500|^1500|^1500;"));
        QCOMPARE(t.summaryStoreLine, QStringLiteral("|A01|B02|合計;"));
        QCOMPARE(t.itemLayout, QStringLiteral("<800|<1700|>600|>800|>600|>800|>600|>800;"));
        QCOMPARE(t.itemStoreLayout, QStringLiteral("<800|<1700|^1400|^1400|^1400;"));
        QCOMPARE(t.itemStoreLine, QStringLiteral("部門|品項|A01|B02|合計;"));
        QCOMPARE(t.itemColumnLine, QStringLiteral("||數量|金額|數量|金額|數量|金額;"));
    }

    void linesForTwoStores() {
        Fixture f(QStringLiteral("sqlite"));
        f.inputs.stores = QStringList{"A01", "B02"};
        QCOMPARE(f.run(), ReportOutcome::Composed);
        const QStringList lines = exportLines(f.document.fgList());
        QCOMPARE(lines.value(4), QStringLiteral("|A01||B02||合計"));
        QCOMPARE(lines.value(10), QStringLiteral("部門|品項|A01||B02||合計"));
        QCOMPARE(lines.value(11), QStringLiteral("||數量|金額|數量|金額|數量|金額"));
        // Eight columns: department, item and three quantity–amount pairs.
        QCOMPARE(f.document.fgList().cols(), 8);
        // The store IDs stand over their pairs of columns on the page.
        QStringList texts;
        const platform::PrintDocument &vsp = f.document.vsp();
        // Page 1 draws each store ID and 合計 once over the summary and once over the item table,
        // hence two of each.
        for (const platform::DrawOp &op : vsp.page(1).ops)
            if (op.kind == platform::DrawOp::Kind::Text)
                texts << op.text;
        QCOMPARE(texts.count(QStringLiteral("B02")), 2);
        QCOMPARE(texts.count(QStringLiteral("合計")), 2);
    }

    // Stops after the queries when no item row comes out. No document. (The checks before
    // any query are those of every report.)
    void stops_data() {
        QTest::addColumn<QString>("dateB");
        QTest::addColumn<QString>("dateE");
        QTest::addColumn<QStringList>("stores");
        QTest::addColumn<bool>("departments");
        QTest::addColumn<bool>("tables");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("begun");
        const QStringList stores{"A01"};
        // Both cases stop on the same no-data message after the begin callback has run once.
        // Unticking every department leaves no item row, and so does the range 05/20 to 05/30,
        // which holds no seeded sale.
        QTest::newRow("no department")
            << "2024/05/01"
            << "2024/05/31" << stores << false << true << "在要查詢的部門或分店下,沒有資料" << 1;
        QTest::newRow("nothing sold")
            << "2024/05/20"
            << "2024/05/30" << stores << true << true << "在要查詢的部門或分店下,沒有資料" << 1;
    }
    void stops() {
        QFETCH(QString, dateB);
        QFETCH(QString, dateE);
        QFETCH(QStringList, stores);
        QFETCH(bool, departments);
        QFETCH(bool, tables);
        QFETCH(QString, message);
        QFETCH(int, begun);
        Fixture f(QStringLiteral("sqlite"));
        if (!tables)
            f.db.exec({"DROP TABLE ordersum", "DROP TABLE menuitem"});
        f.inputs.dateBText = dateB;
        f.inputs.dateEText = dateE;
        f.inputs.stores = stores;
        if (!departments)
            for (Department &d : f.inputs.departments)
                d.selected = false;
        // A stop leaves the document with no pages and posts the message only as a status, never
        // as a box.
        QCOMPARE(f.run(), ReportOutcome::Stopped);
        QCOMPARE(f.recorder.statuses, QStringList{message});
        QVERIFY(f.recorder.boxes.isEmpty());
        QCOMPARE(f.begun, begun);
        QCOMPARE(f.document.vsp().pageCount(), 0);
    }
};

QTEST_MAIN(TestReportD)
#include "tst_reportd.moc"
