/*
 * Tests fmKRV0402_QryData, which fills a grid comparing each picked item's sales per store over a
 * base period and a comparison period, and comparisonPercent, which formats one figure against
 * another. Each test builds a Fixture on a named backend (or on sqlite alone): a temporary site, a
 * head-office database seeded with ordersum rows, a session opened on it, and inputs for May 2024
 * against April 2024 over stores A01, B02 and C03. run() hands the query an item picker that
 * counts its calls and answers with the fixture's items and confirm flag. The grid is then read
 * back as "|"-joined lines, and the recording UI's popups and boxes show which stops and failures
 * were reported.
 */
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "common/TestSupport.h"
#include "fmKRV0402/Comparison.h"
#include "platform/Grid.h"

#include <QTest>

using namespace krv;

namespace {
// Unlike exportLines, trailing empty cells are kept, so a 5-column row with only its first cell
// set reads "text||||" and a blank separator row reads "||||".
QStringList gridRows(const platform::Grid &grid) {
    QStringList rows;
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.cols(); ++c)
            cells << grid.cell(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Sales of two items in three stores: May is the base period, April the comparison.
struct Fixture {
    // db is built from site.root(), which works only because site is declared before db; recorder
    // is likewise declared before session, which is built from it.
    explicit Fixture(const QString &backend) : db(backend, site.root()) {
        db.createHeadOffice();
        // The period end dates are inclusive: the 2024-05-31 and 2024-04-30 rows fall inside May
        // and April, while the 2024-06-01 and 2024-03-31 rows fall outside both. Store Z99 is not
        // among the chosen stores, and 紅茶 is not among the default items.
        db.exec({
            "INSERT INTO ordersum VALUES ('2024-05-01 00:00:00', 'A01', 'D1', '滷肉飯', 100, "
            "1000.25)",
            "INSERT INTO ordersum VALUES ('2024-05-31 00:00:00', 'A01', 'D1', '滷肉飯', 50, "
            "234.25)",
            "INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', 'B02', 'D1', '滷肉飯', 1, 35)",
            "INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', 'C03', 'D1', '滷肉飯', 2, 70)",
            "INSERT INTO ordersum VALUES ('2024-05-15 00:00:00', 'A01', 'D2', 'O''Neil 漢堡', 5, "
            "250)",
            "INSERT INTO ordersum VALUES ('2024-04-01 00:00:00', 'A01', 'D1', '滷肉飯', 100, 1000)",
            "INSERT INTO ordersum VALUES ('2024-04-30 00:00:00', 'B02', 'D1', '滷肉飯', 3, 105)",
            "INSERT INTO ordersum VALUES ('2024-04-15 00:00:00', 'C03', 'D1', '滷肉飯', 3, 105)",
            "INSERT INTO ordersum VALUES ('2024-04-20 00:00:00', 'B02', 'D2', 'O''Neil 漢堡', 4, "
            "200)",
            // Outside both periods, another store, another item, a null sale.
            "INSERT INTO ordersum VALUES ('2024-06-01 00:00:00', 'A01', 'D1', '滷肉飯', 999, 9999)",
            "INSERT INTO ordersum VALUES ('2024-03-31 00:00:00', 'A01', 'D1', '滷肉飯', 999, 9999)",
            "INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', 'Z99', 'D1', '滷肉飯', 999, 9999)",
            "INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', 'A01', 'D3', '紅茶', 999, 9999)",
            "INSERT INTO ordersum VALUES ('2024-05-11 00:00:00', 'C03', 'D3', '紅茶', NULL, NULL)",
        });
        // The inputs and items are set after the database is seeded, so a test can still change
        // any of them before calling run().
        test::openMainConnection(session, db.connectionString());
        inputs.dateB = QStringLiteral("2024/05/01");
        inputs.dateE = QStringLiteral("2024/05/31");
        inputs.dateBB = QStringLiteral("2024/04/01");
        inputs.dateEE = QStringLiteral("2024/04/30");
        inputs.stores = QStringList{"A01", "B02", "C03"};
        items = QStringList{QStringLiteral("滷肉飯"), QStringLiteral("O'Neil 漢堡")};
    }
    bool run() {
        return fmKRV0402_QryData(
            session, inputs,
            [this](QStringList &picked) {
                // Counting calls lets stops() check that the picker was shown exactly once before
                // any stop.
                ++pickerShown;
                // Returning false here makes run() return false without a popup, as
                // pickerCancelled shows.
                picked = items;
                return confirm;
            },
            fgList);
    }
    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase db;
    Session session{recorder};
    ComparisonInputs inputs;
    QStringList items;
    bool confirm = true;
    int pickerShown = 0;
    platform::Grid fgList;
};
} // namespace

class TestComparison : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every row except the zero rows divides base by comparison, rounds to two decimals and drops
    // trailing zeros: 1/8 = 0.125 gives "12.5%" and 150/100 gives "150%". A zero on either side
    // gives "0%" rather than a division by zero, and a negative base keeps its sign.
    void percentages_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("comparison");
        QTest::addColumn<QString>("text");
        QTest::newRow("150 vs 100") << 150.0 << 100.0 << "150%";
        QTest::newRow("1 vs 3") << 1.0 << 3.0 << "33.33%";
        QTest::newRow("2 vs 3") << 2.0 << 3.0 << "66.67%";
        QTest::newRow("1 vs 8") << 1.0 << 8.0 << "12.5%";
        QTest::newRow("0 vs 5") << 0.0 << 5.0 << "0%";
        QTest::newRow("5 vs 0") << 5.0 << 0.0 << "0%";
        QTest::newRow("returns: -1 vs 3") << -1.0 << 3.0 << "-33.33%";
    }
    void percentages() {
        QFETCH(double, base);
        QFETCH(double, comparison);
        QFETCH(QString, text);
        QCOMPARE(comparisonPercent(base, comparison), text);
    }

    void quantities_data() { KRV_ADD_BACKEND_ROWS(); }
    void quantities() {
        QFETCH(QString, backend);
        Fixture f(backend);
        f.inputs.byQuantity = true;
        QVERIFY(f.run());
        // Twelve rows is 1 type row plus 6 rows for each of the two items, minus the blank row
        // after the last item: the item label, the store header, the base row, the comparison row,
        // the 差異數 row and a blank.
        QCOMPARE(f.fgList.rows(), 12);
        QCOMPARE(f.fgList.cols(), 5);
        // Worked numbers: A01 in May is 100 + 50 = 150 and in April 100, giving 150%. The total is
        // 153 against 106, which is 144.34%. For O'Neil, A01 has 5 against 0 and B02 has 0 against
        // 4, and both show 0%, while the total 5/4 shows 125%.
        QCOMPARE(gridRows(f.fgList), (QStringList{
                                         "類型：依數量統計||||",
                                         "單品：滷肉飯||||",
                                         "|A01|B02|C03|合計",
                                         "2024/05/01-2024/05/31|150|1|2|153",
                                         "2024/04/01-2024/04/30|100|3|3|106",
                                         "差異數|150%|33.33%|66.67%|144.34%",
                                         "||||",
                                         "單品：O'Neil 漢堡||||",
                                         "|A01|B02|C03|合計",
                                         "2024/05/01-2024/05/31|5|0|0|5",
                                         "2024/04/01-2024/04/30|0|4|0|4",
                                         "差異數|0%|0%|0%|125%",
                                     }));
        QVERIFY(f.recorder.popups.isEmpty());
        QVERIFY(f.recorder.boxes.isEmpty());
        // Column 0 holds the period labels, which are longer than any store figure.
        QVERIFY(f.fgList.colWidth(0) > f.fgList.colWidth(1)); // sized to the labels
    }

    void amounts_data() { KRV_ADD_BACKEND_ROWS(); }
    void amounts() {
        QFETCH(QString, backend);
        Fixture f(backend);
        // The grid starts in amount mode because byQuantity is left at its default.
        QVERIFY(f.run());
        // Period rows in the amount format; percentages and sums from the unrounded values
        // (1234.5 against 1000 is 123.45%, not 123.5%).
        QCOMPARE(gridRows(f.fgList).mid(0, 6), (QStringList{
                                                   "類型：依金額統計||||",
                                                   "單品：滷肉飯||||",
                                                   "|A01|B02|C03|合計",
                                                   "2024/05/01-2024/05/31|1,235|35|70|1,340",
                                                   "2024/04/01-2024/04/30|1,000|105|105|1,210",
                                                   "差異數|123.45%|33.33%|66.67%|110.7%",
                                               }));
        // Rows 9 to 11 belong to the second item: cell(9,1) is A01's May amount, cell(10,4) is the
        // April total, and cell(11,4) is 250/200 = 125%.
        QCOMPARE(f.fgList.cell(9, 1), QStringLiteral("250"));
        QCOMPARE(f.fgList.cell(10, 4), QStringLiteral("200"));
        QCOMPARE(f.fgList.cell(11, 4), QStringLiteral("125%"));
    }

    // An item whose only sale in a store has NULL figures shows 0 there, beside its sales
    // elsewhere; a store without any row of it shows 0 as well.
    void nullSumsReadAsZero_data() { KRV_ADD_BACKEND_ROWS(); }
    void nullSumsReadAsZero() {
        QFETCH(QString, backend);
        Fixture f(backend);
        // The 紅茶 sale at C03 has NULL quantity and amount, while the one at A01 (999) is the only
        // real figure. With no April sales at all, every comparison cell is 0 and every percentage
        // is 0%.
        f.items = QStringList{QStringLiteral("紅茶")};
        f.inputs.byQuantity = true;
        QVERIFY(f.run());
        QCOMPARE(gridRows(f.fgList).mid(2, 4), (QStringList{
                                                   "|A01|B02|C03|合計",
                                                   "2024/05/01-2024/05/31|999|0|0|999",
                                                   "2024/04/01-2024/04/30|0|0|0|0",
                                                   "差異數|0%|0%|0%|0%",
                                               }));
    }

    // The periods are read each on its own: a sale inside both counts in both, a period
    // without sales shows zeros, and the same period twice shows the same figures twice.
    void periodsReadEachOnTheirOwn_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("dates"); // base from, to, comparison from, to
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("comparison");
        // The add lambda repeats each named case once per configured backend and builds the row
        // names as "<case> <backend>".
        const auto add = [](const QString &name, const QStringList &dates, const char *base,
                            const char *comparison) {
            for (const QString &backend : test::configuredBackends())
                QTest::newRow(qPrintable(name + QLatin1Char(' ') + backend))
                    << backend << dates << QString::fromUtf8(base) << QString::fromUtf8(comparison);
        };
        // Worked numbers for the base 04/15 to 05/10: A01 has only 100 (its 04-01 sale is
        // earlier); B02 has 3 on 04-30 plus 1 on 05-10, giving 4; C03 has 3 + 2 = 5. The
        // comparison 04/30 to 05/31 also counts the shared 04-30 and 05-10 sales.
        add(QStringLiteral("overlapping"), {"2024/04/15", "2024/05/10", "2024/04/30", "2024/05/31"},
            "2024/04/15-2024/05/10|100|4|5|109", "2024/04/30-2024/05/31|150|4|2|156");
        add(QStringLiteral("the same period"),
            {"2024/05/01", "2024/05/31", "2024/05/01", "2024/05/31"},
            "2024/05/01-2024/05/31|150|1|2|153", "2024/05/01-2024/05/31|150|1|2|153");
        // April 2023 has no rows, so every comparison figure is 0.
        add(QStringLiteral("comparison without sales"),
            {"2024/04/01", "2024/04/30", "2023/04/01", "2023/04/30"},
            "2024/04/01-2024/04/30|100|3|3|106", "2023/04/01-2023/04/30|0|0|0|0");
    }
    void periodsReadEachOnTheirOwn() {
        QFETCH(QString, backend);
        QFETCH(QStringList, dates);
        QFETCH(QString, base);
        QFETCH(QString, comparison);
        Fixture f(backend);
        f.inputs.byQuantity = true;
        f.inputs.dateB = dates.at(0);
        f.inputs.dateE = dates.at(1);
        f.inputs.dateBB = dates.at(2);
        f.inputs.dateEE = dates.at(3);
        QVERIFY(f.run());
        // Only the two period rows of the first item are compared: row 3 for the base period and
        // row 4 for the comparison.
        QCOMPARE(gridRows(f.fgList).mid(3, 2), (QStringList{base, comparison}));
    }

    void amountFormatFromConfiguration() {
        Fixture f(QStringLiteral("sqlite"));
        // The amount format comes from session.amtFmt. With two decimals, A01's 1000.25 + 234.25
        // shows as 1,234.50 rather than the rounded 1,235.
        f.session.amtFmt = QStringLiteral("#,##0.00");
        QVERIFY(f.run());
        QCOMPARE(f.fgList.cell(3, 1), QStringLiteral("1,234.50"));
        QCOMPARE(f.fgList.cell(3, 4), QStringLiteral("1,339.50"));
    }

    void pickerCancelled() {
        Fixture f(QStringLiteral("sqlite"));
        f.confirm = false;
        QVERIFY(!f.run());
        QCOMPARE(f.fgList.rows(), 0);
        // The grid is cleared to no rows but already has its 5 columns (three stores plus the
        // label and total columns), so the column count is set before the picker answers.
        QCOMPARE(f.fgList.cols(), 5);
        QVERIFY(f.recorder.popups.isEmpty());
    }

    void stops_data() {
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<bool>("withStores");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<int>("rows");
        QTest::newRow("no item") << false << true << "請選擇一項單品" << 0;
        // With no item, the grid is left with no rows. With no store, the type label and 12 rows
        // are already written when the popup comes.
        QTest::newRow("no store") << true << false << "請選擇分店" << 12;
    }
    void stops() {
        QFETCH(bool, withItems);
        QFETCH(bool, withStores);
        QFETCH(QString, popup);
        QFETCH(int, rows);
        Fixture f(QStringLiteral("sqlite"));
        if (!withItems)
            f.items.clear();
        if (!withStores)
            f.inputs.stores.clear();
        // Any query would fail and show a box.
        f.db.exec("DROP TABLE ordersum");
        // ordersum was dropped, so an empty box list proves that both checks stop the run before
        // any query is made.
        QVERIFY(!f.run());
        QCOMPARE(f.pickerShown, 1);
        QCOMPARE(f.recorder.popups, QStringList{popup});
        QVERIFY(f.recorder.boxes.isEmpty());
        QCOMPARE(f.fgList.rows(), rows);
        if (rows > 0)
            QCOMPARE(f.fgList.cell(0, 0), QStringLiteral("類型：依金額統計"));
    }

    void failureKeepsWhatWasWritten() {
        Fixture f(QStringLiteral("sqlite"));
        // With the table gone, the first query fails: run() returns false, and one box names
        // fmKRV0402_QryData.
        f.db.exec("DROP TABLE ordersum");
        QVERIFY(!f.run());
        QCOMPARE(f.recorder.boxes.size(), 1);
        QVERIFY(f.recorder.boxes.first().text.startsWith(
            QStringLiteral("處理程序: (fmKRV0402_QryData)")));
        // The first item's store header (C03 at row 2, column 3) is already in place, while its
        // base row is still empty, so the grid keeps whatever was written before the failure.
        QCOMPARE(f.fgList.cell(2, 3), QStringLiteral("C03"));
        QCOMPARE(f.fgList.cell(3, 1), QString());
    }
};

QTEST_MAIN(TestComparison)
#include "tst_comparison.moc"
