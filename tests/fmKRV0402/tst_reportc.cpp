/*
 * Checks runReportC, the department-by-store sales amount matrix, against seeded sales on each
 * configured database backend. The fixture seeds department codes and sales rows, chooses three
 * stores and ticks departments. It then runs the report into a grid and a print document whose
 * recorder captures status lines and message boxes. Each test compares the grid, the exported
 * print lines and the document's header, program ID and orientation with figures traced from the
 * seed rows.
 */
#include "ReportLines.h"
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "common/TestSupport.h"
#include "fmKRV0402/ReportC.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"

#include <QTest>

using namespace krv;

namespace {
struct Fixture : test::HeadOfficeSite {
    // Each sales row holds a date, store, department code, item name, quantity and amount. The
    // last four fall outside the dates, in the unchosen store Z99 or in department DX, and the
    // expected figures leave all of them out.
    explicit Fixture(const QString &backend)
        : HeadOfficeSite(
              backend,
              {"INSERT INTO xxCode VALUES ('KPTYPE', 'D1', '飯類')",
               "INSERT INTO xxCode VALUES ('KPTYPE', 'D2', '麵類')",
               "INSERT INTO xxCode VALUES ('KPTYPE', 'D3', '飲料')",
               // In range: D1 in A01 and O'K, D2 nowhere, D3 in A01 only.
               "INSERT INTO ordersum VALUES ('2024-05-01 00:00:00', 'A01', 'D1', '滷肉飯', 10, "
               "1000.4)",
               "INSERT INTO ordersum VALUES ('2024-05-02 00:00:00', 'A01', 'D1', '雞肉飯', 5, "
               "500.4)",
               "INSERT INTO ordersum VALUES ('2024-05-03 00:00:00', 'O''K', 'D1', '滷肉飯', 3, "
               "1234.5)",
               "INSERT INTO ordersum VALUES ('2024-05-31 00:00:00', 'A01', 'D3', '紅茶', 4, 80)",
               // Outside the range, other stores, a department not in the code table.
               "INSERT INTO ordersum VALUES ('2024-04-30 00:00:00', 'A01', 'D1', '滷肉飯', 99, "
               "9999)",
               "INSERT INTO ordersum VALUES ('2024-06-01 00:00:00', 'A01', 'D1', '滷肉飯', 99, "
               "9999)",
               "INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', 'Z99', 'D1', '滷肉飯', 99, "
               "9999)",
               "INSERT INTO ordersum VALUES ('2024-05-10 00:00:00', 'A01', 'DX', '便當', 1, 77)"}) {
        inputs.session = &session;
        inputs.dateBText = QStringLiteral("2024/05/01");
        inputs.dateEText = QStringLiteral("2024/05/31");
        // B02 has no sales, so its cells stay empty in department rows and show 0 only in the
        // total row. O'K puts a quote character into a store ID.
        inputs.stores = QStringList{"A01", "O'K", "B02"};
        // D3 is unticked, so its drink sale of 80 stays out of the matrix. D2 is ticked but sold
        // nothing in range, yet still gets a row with a 0 total.
        inputs.departments = {{"D1", "飯類", true}, {"D2", "麵類", true}, {"D3", "飲料", false}};
    }
    ReportOutcome run() {
        // The host callback counts how often the report signals that it has begun; a composed run
        // is expected to call it exactly once.
        return runReportC(inputs, fgList, document, platform::noFeedback(),
                          ReportHost{[this] { ++begun; }});
    }
    DeptReportInputs inputs;
    platform::Grid fgList;
    ReportDocument document{recorder};
    int begun = 0;
};
} // namespace

class TestReportC : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::installFontSubstitutions(); }

    void matrix_data() { KRV_ADD_BACKEND_ROWS(); }
    void matrix() {
        QFETCH(QString, backend);
        Fixture f(backend);
        // A01's D1 amount is 1000.4 + 500.4 = 1500.8, and the total is 1500.8 + 1234.5 = 2735.3.
        // Printed, these round to 1,501 and 2,735, so the printed total is not the sum of the
        // printed cells (1,501 + 1,235 = 2,736).
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(f.begun, 1);
        // The grid keeps the unrounded amounts; totals add them unrounded.
        QCOMPARE(test::gridLines(f.fgList), (QStringList{
                                                "部門|A01|O'K|B02|合計",
                                                "飯類|1500.8|1234.5||2735.3",
                                                "麵類||||0",
                                                "總計|1500.8|1234.5|0|2735.3",
                                            }));
        // The printed and exported lines are rounded with thousands separators.
        QCOMPARE(test::exportLines(f.document.fgList()), (QStringList{
                                                             "部門銷售金額統計表",
                                                             "統計日期：2024/05/01 - 2024/05/31",
                                                             "分店別：A01,OK,B02",
                                                             "部門|A01|O'K|B02|合計",
                                                             "飯類|1,501|1,235||2,735",
                                                             "麵類||||0",
                                                             "總計|1,501|1,235|0|2,735",
                                                         }));
        // Five columns: the department label, the three stores and the total.
        QCOMPARE(f.document.fgList().cols(), 5);
        QCOMPARE(f.document.fvHeader, QStringLiteral("部門銷售金額統計表"));
        QCOMPARE(f.document.fvProgID, QStringLiteral("KRV0402(C)"));
        QCOMPARE(f.document.vsp().orientation(), 0);
        QVERIFY(f.document.vsp().pageCount() >= 1);
        // A full run posts only the print status and opens no message box.
        QCOMPARE(f.recorder.statuses, QStringList{QStringLiteral("開始列印...")});
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    void allDepartmentsTicked() {
        Fixture f(QStringLiteral("sqlite"));
        // selectAllDepts overrides the individual ticks. With D1 unticked, all three departments
        // still appear: a header, three department rows and the total row.
        f.inputs.selectAllDepts = true;
        f.inputs.departments[0].selected = false;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(f.fgList.rows(), 5);
        QCOMPARE(f.fgList.cell(3, 0), QStringLiteral("飲料"));
        // 飲料 now counts its A01 sale of 80, so the grand total becomes 2735.3 + 80 = 2815.3.
        QCOMPARE(f.fgList.cell(3, 1), QStringLiteral("80"));
        QCOMPARE(f.fgList.cell(4, 4), QStringLiteral("2815.3"));
    }

    void noDepartmentStillReports() {
        Fixture f(QStringLiteral("sqlite"));
        // With nothing ticked, the run posts a status asking for a department, yet still composes
        // a document holding only the header and a zero total row.
        for (Department &d : f.inputs.departments)
            d.selected = false;
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(test::gridLines(f.fgList), (QStringList{"部門|A01|O'K|B02|合計", "總計|0|0|0|0"}));
        QCOMPARE(f.recorder.statuses, (QStringList{QStringLiteral("請選擇要統計的部門"),
                                                   QStringLiteral("開始列印...")}));
        QCOMPARE(test::exportLines(f.document.fgList()).last(), QStringLiteral("總計|0|0|0|0"));
    }
};

QTEST_MAIN(TestReportC)
#include "tst_reportc.moc"
