#include "fmKRV0402/ReportTables.h"
#include "platform/CellNumbers.h"

#include <QTest>

using namespace krv;

namespace {
// The readings are written by hand, one line per thing read:
//   departments  "code|name"
//   menus        "code|item,item,..."
//   item sales   "code|item|store|qty|amt", in the order the statement answers them
// and a result is compared as lines of cells, a figure as its number text and no figure as "".
QList<Department> departmentsOf(const QStringList &lines) {
    QList<Department> departments;
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char('|'));
        departments.append({cells.at(0), cells.at(1), true});
    }
    return departments;
}

DepartmentMenus menusOf(const QStringList &lines) {
    DepartmentMenus menus;
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char('|'));
        menus.insert(cells.at(0), cells.at(1).split(QLatin1Char(',')));
    }
    return menus;
}

DepartmentItemSales itemSalesOf(const QStringList &lines) {
    DepartmentItemSales sales;
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char('|'));
        sales.add(cells.at(0), cells.at(1),
                  StoreFigures{cells.at(2), cells.at(3).toDouble(), cells.at(4).toDouble()});
    }
    return sales;
}

QString text(double figure) {
    return numberText(figure);
}
QString text(const std::optional<double> &figure) {
    return figure ? numberText(*figure) : QString();
}

// An item's quantity and amount as "qty/amt".
QString text(const ItemFigures &figures) {
    return numberText(figures.qty) + QLatin1Char('/') + numberText(figures.amt);
}
QString text(const std::optional<ItemFigures> &figures) {
    return figures ? text(*figures) : QString();
}
// An amount and its share as "amt:share", no share as "-".
QString text(double amount, const std::optional<double> &share) {
    return numberText(amount) + QLatin1Char(':') +
           (share ? numberText(*share) : QStringLiteral("-"));
}

template <typename Figures> QStringList texts(const Figures &figures) {
    QStringList cells;
    for (const auto &figure : figures)
        cells << text(figure);
    return cells;
}

// A store matrix as lines: each row's labels, its figures and its total, then the totals row.
template <typename Result, typename Labels>
QStringList matrixLines(const QList<Result> &rows, const Labels &labels, const auto &storeTotals,
                        const auto &total) {
    QStringList out;
    for (const Result &row : rows)
        out << (labels(row) + texts(row.stores) + QStringList{text(row.total)})
                   .join(QLatin1Char('|'));
    out << (QStringList{QStringLiteral("總計")} + texts(storeTotals) + QStringList{text(total)})
               .join(QLatin1Char('|'));
    return out;
}

QStringList lines(const ReportBResult &result) {
    return matrixLines(
        result.rows,
        [](const ReportBRow &row) {
            return QStringList{row.department, row.item};
        },
        result.storeTotals, result.total);
}
QStringList lines(const ReportCResult &result) {
    return matrixLines(
        result.rows, [](const ReportCRow &row) { return QStringList{row.department}; },
        result.storeTotals, result.total);
}

DepartmentAmounts amountsOf(const QStringList &lines) {
    DepartmentAmounts amounts;
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char('|'));
        amounts[cells.at(0)].append(StoreFigures{cells.at(1), 0, cells.at(2).toDouble()});
    }
    return amounts;
}

QStringList itemLines(const ReportDResult &result) {
    return matrixLines(
        result.items,
        [](const ReportDItemRow &row) {
            return QStringList{row.department, row.item};
        },
        result.storeTotals, result.total);
}

QStringList summaryLines(const ReportDResult &result) {
    QStringList out;
    for (const ReportDDepartmentRow &row : result.departments) {
        QStringList cells{row.code, row.name};
        for (qsizetype k = 0; k < row.amounts.size(); ++k)
            cells << text(row.amounts.at(k), row.shares.at(k));
        cells << text(row.amount, row.share);
        out << cells.join(QLatin1Char('|'));
    }
    out << (QStringList{QStringLiteral("總計")} + texts(result.storeAmounts) +
            QStringList{text(result.amount)})
               .join(QLatin1Char('|'));
    return out;
}

// Period sales as "item|store|qty|amt", the item and store as the statement selected them.
PeriodSales periodSalesOf(const QStringList &lines) {
    PeriodSales sales;
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char('|'));
        sales.add(cells.at(0), cells.at(1),
                  StoreFigures{cells.at(1), cells.at(2).toDouble(), cells.at(3).toDouble()});
    }
    return sales;
}

// Per store and for the total "base/comparison/percent".
QStringList lines(const ComparisonResult &result) {
    QStringList out;
    for (const ComparisonItem &item : result.items) {
        QStringList cells{item.item};
        for (qsizetype k = 0; k < item.base.size(); ++k)
            cells << numberText(item.base.at(k)) + QLatin1Char('/') +
                         numberText(item.comparison.at(k)) + QLatin1Char('/') +
                         numberText(item.percents.at(k));
        cells << numberText(item.baseTotal) + QLatin1Char('/') + numberText(item.comparisonTotal) +
                     QLatin1Char('/') + numberText(item.percent);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
} // namespace

class TestReportTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Report B: the rows department by department with a figure per store column, the row
    // totals and the totals row.
    void reportB_data() {
        QTest::addColumn<QStringList>("stores");
        QTest::addColumn<bool>("byAmount");
        QTest::addColumn<bool>("zeroItems");
        QTest::addColumn<QStringList>("departments");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QStringList>("expected");

        const QStringList stores{"A01", "O'K", "B02"};
        const QStringList depts{"D1|飯類", "D2|麵類"};
        const QStringList menus{"D1|排骨飯,滷肉飯,雞肉飯", "D2|牛肉麵,滷肉飯"};
        const QStringList sales{
            "D1|便當|A01|1|90",    "D1|滷肉飯|A01|12|1200.4", "D1|滷肉飯|O'K|3|1234.5",
            "D2|滷肉飯|B02|2|150", "D1|雞肉飯|A01|5|500.4",
        };
        QTest::newRow("by quantity, the items sold")
            << stores << false << false << depts << menus << sales
            << QStringList{"飯類|便當|1|||1", "飯類|滷肉飯|12|3||15", "飯類|雞肉飯|5|||5",
                           "麵類|滷肉飯|||2|2", "總計|18|3|2|23"};
        QTest::newRow("by amount, unrounded sums")
            << stores << true << false << depts << menus << sales
            << QStringList{"飯類|便當|90|||90", "飯類|滷肉飯|1200.4|1234.5||2434.9",
                           "飯類|雞肉飯|500.4|||500.4", "麵類|滷肉飯|||150|150",
                           "總計|1790.8|1234.5|150|3175.3"};
        // The menu first, each department's sold items in their own rows of that name; an
        // item sold outside the menu follows the department's menu.
        QTest::newRow("zero items, a name two departments share")
            << stores << false << true << depts << menus << sales
            << QStringList{"飯類|排骨飯||||0", "飯類|滷肉飯|12|3||15", "飯類|雞肉飯|5|||5",
                           "飯類|便當|1|||1",  "麵類|牛肉麵||||0",     "麵類|滷肉飯|||2|2",
                           "總計|18|3|2|23"};
        QTest::newRow("zero items, a department without a menu or sales")
            << stores << false << true << QStringList{"D1|飯類", "D9|其他"}
            << QStringList{"D1|滷肉飯"} << QStringList{"D1|滷肉飯|A01|1|10"}
            << QStringList{"飯類|滷肉飯|1|||1", "總計|1|0|0|1"};
        // A store answered in another case takes the column of its caption; one that is no
        // column, and a department not chosen, count nowhere.
        QTest::newRow("stores not chosen, departments not chosen")
            << stores << false << false << QStringList{"D2|麵類"} << menus
            << QStringList{"D1|滷肉飯|A01|9|9", "D2|牛肉麵|b02|4|40", "D2|牛肉麵|Z99|7|70"}
            << QStringList{"麵類|牛肉麵|||4|4", "總計|0|0|4|4"};
        QTest::newRow("a department code bound without its spaces")
            << QStringList{"A01"} << true << true << QStringList{" D1 |飯類"}
            << QStringList{"D1|雞肉飯"} << QStringList{"D1|雞肉飯|A01|2|-30.5"}
            << QStringList{"飯類|雞肉飯|-30.5|-30.5", "總計|-30.5|-30.5"};
        QTest::newRow("nothing sold") << stores << true << false << depts << menus << QStringList{}
                                      << QStringList{"總計|0|0|0|0"};
        QTest::newRow("no departments") << stores << true << true << QStringList{} << menus << sales
                                        << QStringList{"總計|0|0|0|0"};
        // Two captions equal in upper case: the first column takes the figures.
        QTest::newRow("captions equal in upper case")
            << QStringList{"a01", "A01"} << false << false << QStringList{"D1|飯類"}
            << QStringList{} << QStringList{"D1|滷肉飯|A01|3|0", "D1|雞肉飯|a01|4|0"}
            << QStringList{"飯類|滷肉飯|3||3", "飯類|雞肉飯|4||4", "總計|7|0|7"};
    }
    void reportB() {
        QFETCH(QStringList, stores);
        QFETCH(bool, byAmount);
        QFETCH(bool, zeroItems);
        QFETCH(QStringList, departments);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, sales);
        QFETCH(QStringList, expected);
        const ReportBResult result =
            computeReportB(ReportBInputs{stores, byAmount, zeroItems}, departmentsOf(departments),
                           menusOf(menus), itemSalesOf(sales));
        QCOMPARE(lines(result), expected);
    }

    // The totals add the figures as the table shows them, in the order it shows them: 0.1 and
    // 0.2 make the 0.3 that is shown, not the sum of the unshown binary fractions.
    void totalsOfShownFigures() {
        const ReportBResult result = computeReportB(
            ReportBInputs{{"A01", "B02"}, true, false}, departmentsOf({"D1|飯類"}), {},
            itemSalesOf({"D1|甲|A01|0|0.1", "D1|甲|B02|0|0.2", "D1|乙|A01|0|0.2"}));
        // Exact comparisons: a fuzzy one would not tell the two apart.
        QVERIFY(result.rows.at(0).total == 0.3);
        QVERIFY(result.storeTotals.at(0) == 0.3);
        QVERIFY(result.total == 0.5);
    }
    // Report C: a row per department, with or without sales, and the totals.
    void reportC_data() {
        QTest::addColumn<QStringList>("stores");
        QTest::addColumn<QStringList>("departments");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("expected");
        const QStringList stores{"A01", "B02", "C03"};
        QTest::newRow("amounts and totals")
            << stores << QStringList{"D1|飯類", "D2|麵類", "D3|飲料"}
            << QStringList{"D1|A01|1000.4", "D1|C03|200", "D3|B02|80.25", "D3|A01|0"}
            << QStringList{"飯類|1000.4||200|1200.4", "麵類||||0", "飲料|0|80.25||80.25",
                           "總計|1000.4|80.25|200|1280.65"};
        // A store answered in another case takes its column; one not chosen counts nowhere,
        // nor does a department not chosen.
        QTest::newRow("stores and departments not chosen")
            << stores << QStringList{"D2|麵類"} << QStringList{"D2|b02|40", "D2|Z99|70", "D1|A01|5"}
            << QStringList{"麵類||40||40", "總計|0|40|0|40"};
        QTest::newRow("a department code bound without its spaces")
            << QStringList{"A01"} << QStringList{"D1  |飯類"} << QStringList{"D1|A01|-12.5"}
            << QStringList{"飯類|-12.5|-12.5", "總計|-12.5|-12.5"};
        QTest::newRow("no departments")
            << stores << QStringList{} << QStringList{"D1|A01|5"} << QStringList{"總計|0|0|0|0"};
    }
    void reportC() {
        QFETCH(QStringList, stores);
        QFETCH(QStringList, departments);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, expected);
        QCOMPARE(lines(computeReportC(stores, departmentsOf(departments), amountsOf(amounts))),
                 expected);
    }

    // Report D: the items largest first with their totals row, and the department summary with
    // its shares of the column totals.
    void reportD_data() {
        QTest::addColumn<bool>("byAmount");
        QTest::addColumn<bool>("zeroItems");
        QTest::addColumn<QStringList>("departments");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("summary");

        const QStringList depts{"D1|飯類", "D2|麵類"};
        const QStringList sales{"D1|雞肉飯|A01|5|500", "D1|滷肉飯|A01|12|1200",
                                "D1|滷肉飯|B02|3|300", "D2|牛肉麵|B02|20|1000",
                                "D2|牛肉麵|Z99|99|9999"};
        const QStringList summary{"D1|飯類|1700:100|300:23.08|2000:66.67",
                                  "D2|麵類|0:0|1000:76.92|1000:33.33", "總計|1700|1300|3000"};
        QTest::newRow("by amount")
            << true << false << depts << QStringList{} << sales
            << QStringList{"飯類|滷肉飯|12/1200|3/300|15/1500", "麵類|牛肉麵||20/1000|20/1000",
                           "飯類|雞肉飯|5/500||5/500", "總計|17/1700|23/1300|40/3000"}
            << summary;
        QTest::newRow("by quantity")
            << false << false << depts << QStringList{} << sales
            << QStringList{"麵類|牛肉麵||20/1000|20/1000", "飯類|滷肉飯|12/1200|3/300|15/1500",
                           "飯類|雞肉飯|5/500||5/500", "總計|17/1700|23/1300|40/3000"}
            << summary;
        // Equals keep their order; an unsold menu item counts as 0, above a return; each
        // department's sales fill its own row of a name two departments share.
        QTest::newRow("zero items, ties, a shared name")
            << true << true << depts << QStringList{"D1|排骨飯,滷肉飯", "D2|滷肉飯,牛肉麵"}
            << QStringList{"D1|便當|A01|-1|-90", "D1|滷肉飯|A01|1|100", "D2|滷肉飯|B02|2|100",
                           "D2|牛肉麵|A01|0|0"}
            << QStringList{"飯類|滷肉飯|1/100||1/100", "麵類|滷肉飯||2/100|2/100",
                           "飯類|排骨飯|||",           "麵類|牛肉麵|0/0||0/0",
                           "飯類|便當|-1/-90||-1/-90", "總計|0/10|2/100|2/110"}
            << QStringList{"D1|飯類|10:100|0:0|10:9.09", "D2|麵類|0:0|100:100|100:90.91",
                           "總計|10|100|110"};
        // Without sales in a store its column total is 0 and no share can be taken of it.
        QTest::newRow("a store without sales")
            << true << false << QStringList{"D1|飯類"} << QStringList{}
            << QStringList{"D1|滷肉飯|A01|1|30"}
            << QStringList{"飯類|滷肉飯|1/30||1/30", "總計|1/30|0/0|1/30"}
            << QStringList{"D1|飯類|30:100|0:-|30:100", "總計|30|0|30"};
        QTest::newRow("nothing sold")
            << true << false << depts << QStringList{} << QStringList{}
            << QStringList{"總計|0/0|0/0|0/0"}
            << QStringList{"D1|飯類|0:-|0:-|0:-", "D2|麵類|0:-|0:-|0:-", "總計|0|0|0"};
    }
    void reportD() {
        QFETCH(bool, byAmount);
        QFETCH(bool, zeroItems);
        QFETCH(QStringList, departments);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, sales);
        QFETCH(QStringList, items);
        QFETCH(QStringList, summary);
        const ReportDResult result =
            computeReportD(ReportDInputs{{"A01", "B02"}, byAmount, zeroItems},
                           departmentsOf(departments), menusOf(menus), itemSalesOf(sales));
        QCOMPARE(itemLines(result), items);
        QCOMPARE(summaryLines(result), summary);
    }

    // The summary keeps each amount as a cell keeps it, added sale by sale: three sales of 0.1
    // make the 0.3 shown, and that is all of the column's total.
    void reportDRunningAmounts() {
        const ReportDResult result =
            computeReportD(ReportDInputs{{"A01"}, true, false}, departmentsOf({"D1|飯類"}), {},
                           itemSalesOf({"D1|甲|A01|1|0.1", "D1|乙|A01|1|0.1", "D1|丙|A01|1|0.1"}));
        QVERIFY(result.departments.at(0).amounts.at(0) == 0.3);
        QVERIFY(result.storeAmounts.at(0) == 0.3);
        QVERIFY(result.departments.at(0).shares.at(0) == 100.0);
    }

    // The comparison: per item and store both periods' figures and the percentage, then the
    // totals and theirs.
    void comparison_data() {
        QTest::addColumn<bool>("byQuantity");
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("comparison");
        QTest::addColumn<QStringList>("expected");
        const QStringList base{"紅茶|A01|10|100", "紅茶|B02|5|50", "紅茶|Z99|7|70",
                               "綠茶|A01|1|30"};
        const QStringList comparison{"紅茶|A01|8|300", "綠茶|A01|3|90", "綠茶|B02|0|0"};
        QTest::newRow("by amount")
            << false << base << comparison
            << QStringList{"紅茶|100/300/33.33|50/0/0|150/300/50",
                           "綠茶|30/90/33.33|0/0/0|30/90/33.33", "奶茶|0/0/0|0/0/0|0/0/0"};
        QTest::newRow("by quantity")
            << true << base << comparison
            << QStringList{"紅茶|10/8/125|5/0/0|15/8/187.5", "綠茶|1/3/33.33|0/0/0|1/3/33.33",
                           "奶茶|0/0/0|0/0/0|0/0/0"};
        QTest::newRow("two thirds rounds up")
            << false << QStringList{"紅茶|B02|0|2"} << QStringList{"紅茶|B02|0|3"}
            << QStringList{"紅茶|0/0/0|2/3/66.67|2/3/66.67", "綠茶|0/0/0|0/0/0|0/0/0",
                           "奶茶|0/0/0|0/0/0|0/0/0"};
    }
    void comparison() {
        QFETCH(bool, byQuantity);
        QFETCH(QStringList, base);
        QFETCH(QStringList, comparison);
        QFETCH(QStringList, expected);
        const ComparisonResult result =
            computeComparison({"紅茶", "綠茶", "奶茶"}, {"A01", "B02"}, byQuantity,
                              periodSalesOf(base), periodSalesOf(comparison));
        QCOMPARE(lines(result), expected);
    }

    // The totals run as cells keep them, while each store's percentage is of the figures as
    // read.
    void comparisonRunningTotals() {
        const ComparisonResult result = computeComparison(
            {"紅茶"}, {"A01", "B02"}, false, periodSalesOf({"紅茶|A01|0|0.1", "紅茶|B02|0|0.2"}),
            periodSalesOf({"紅茶|A01|0|0.3", "紅茶|B02|0|0.6"}));
        const ComparisonItem &item = result.items.at(0);
        QVERIFY(item.baseTotal == 0.3);
        QVERIFY(item.comparisonTotal == 0.9);
        QCOMPARE(numberText(item.percent), QStringLiteral("33.33"));
    }
};

QTEST_GUILESS_MAIN(TestReportTables)
#include "tst_reporttables.moc"
