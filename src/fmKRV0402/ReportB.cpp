/*
 * Builds report B in two steps inside the frame that runReportFrame runs. computeItems reads the
 * chosen departments' item sales for the date range into fgList: one row per department item, one
 * column per store, a total column, and a last totals row. composeDocument prints that grid as a
 * table under three heading lines. The grid is the only state the steps share, so composing and
 * the charts see exactly what computeItems left in it.
 */
#include "fmKRV0402/ReportB.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "fmKRV0402/DeptCharts.h"
#include "fmKRV0402/ReportKinds.h"
#include "fmKRV0402/ReportTables.h"
#include "fmKRV0402/SalesReading.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Feedback.h"
#include "platform/Grid.h"
#include "platform/PrintDocument.h"
#include "platform/UserInterface.h"

namespace krv {
namespace {
// The kind is looked up by its letter and dereferenced unchecked, so the kind list must contain
// 'B'.
const ReportKind &kind() {
    return *findReportKind(QLatin1Char('B'));
}
// Columns 0 and 1 hold department and item, so with k stores the store figures fill columns 2 to
// k+1 and the total sits at k+2.
constexpr int kFirstStoreCol = 2;

// Grows the grid by one row, fills its first two cells and returns its index; a grid holding only
// its header row returns 1.
int appendItemRow(platform::Grid &fgList, const QString &deptName, const QString &item) {
    fgList.setRows(fgList.rows() + 1);
    const int row = fgList.rows() - 1;
    fgList.setTextMatrix(row, 0, deptName);
    fgList.setTextMatrix(row, 1, item);
    return row;
}

// The item table in fgList, with its totals row.
void computeItems(const DeptReportInputs &inputs, const QString &dateB, const QString &dateE,
                  platform::Grid &fgList, platform::Feedback &feedback) {
    // With 3 stores the grid gets 6 columns: department, item, three stores, total.
    const int k = static_cast<int>(inputs.stores.size());
    fgList.setCols(k + 3);
    fgList.setFormatString(QStringLiteral("部門|品項|") + inputs.stores.join(QLatin1Char('|')) +
                           QStringLiteral("|合計"));
    // The store list is read back from the header cells that setFormatString produced, so it
    // matches the captions as the grid holds them.
    QStringList stores;
    for (int c = kFirstStoreCol; c < kFirstStoreCol + k; ++c)
        stores << fgList.cell(0, c);

    const QList<Department> departments = chosenDepartments(inputs);
    // The callback lists the first department's menu items as rows as soon as they are read; the
    // resize below keeps only as many rows as the result has and overwrites them.
    const ItemReadings readings =
        readItemReport(sessionOf(inputs).main(), departments, dateB, dateE, stores,
                       inputs.zeroItems, feedback, [&](const QStringList &firstMenu) {
                           for (const QString &item : firstMenu)
                               appendItemRow(fgList, departments.first().name, item);
                       });
    const ReportBResult result =
        computeReportB(ReportBInputs{stores, inputs.byAmount, inputs.zeroItems}, departments,
                       readings.menus, readings.sales);
    // Keeps the header row and sizes the grid to exactly one row per result line.
    fgList.setRows(1 + static_cast<int>(result.rows.size()));
    for (qsizetype i = 0; i < result.rows.size(); ++i) {
        const ReportBRow &line = result.rows.at(i);
        const int row = 1 + static_cast<int>(i);
        fgList.setTextMatrix(row, 0, line.department);
        fgList.setTextMatrix(row, 1, line.item);
        setMatrixFigures(fgList, row, kFirstStoreCol, line.stores, line.total);
        sessionOf(inputs).ui().processEvents();
    }
    // Only the header row is left when there are no items; the message is shown, but the totals
    // row is still added and composing goes on.
    if (fgList.rows() == 1)
        DispElaMsg(sessionOf(inputs).ui(), QStringLiteral("在要查詢的部門或分店下,沒有資料"));

    // The totals row is appended last, and composeDocument finds it as the grid's final row.
    const int totalRow = appendItemRow(fgList, QString(), QStringLiteral("總計"));
    setMatrixFigures(fgList, totalRow, kFirstStoreCol, result.storeTotals, result.total);
    fgList.autoSize(0, fgList.cols() - 1);
    DispElaMsg(sessionOf(inputs).ui(), QStringLiteral("開始列印..."));
}

// The document, up to its end.
void composeDocument(const DeptReportInputs &inputs, const platform::Grid &fgList,
                     ReportDocument &document) {
    const int cols = fgList.cols();
    // Recovers the store count from the grid's width, the reverse of the k + 3 used in
    // computeItems.
    const int k = cols - 3;
    beginReportDocument(document, cols, kind());
    platform::PrintDocument &vsp = document.vsp();
    vsp.setFontSize(12);
    vsp.setTextAlign(platform::kAlignLeft);
    printHeadingLine(document, dateRangeLine(inputs));
    printHeadingLine(document, storesLine(inputs.stores));
    printHeadingLine(document, measureLine(inputs));
    vsp.setCurrentY(vsp.currentY() + 200);

    const QString layout = storeColumnLayout(QStringLiteral("<900|<2200"), QStringLiteral(">800"),
                                             k, QStringLiteral(">1000"));
    const int totalRow = fgList.rows() - 1;
    // Department and item name every row.
    printMatrixTable(sessionOf(inputs).ui(), document, fgList, layout, 2, 9, [&](int r) {
        // The totals row's empty department cell goes out as two spaces.
        QStringList cells{r == totalRow ? QStringLiteral("  ") : fgList.cell(r, 0),
                          fgList.cell(r, 1)};
        // Only in amount mode does each figure pass through wholeAmount; quantities print as the
        // grid holds them.
        for (int c = kFirstStoreCol; c < cols; ++c)
            cells << (inputs.byAmount ? wholeAmount(fgList.cell(r, c)) : fgList.cell(r, c));
        return cells;
    });
    // The document is ended here, before runReportB attaches the charts.
    vsp.endDoc();
}
} // namespace

ReportOutcome runReportB(const DeptReportInputs &inputs, platform::Grid &fgList,
                         ReportDocument &document, platform::Feedback &feedback,
                         const ReportHost &host) {
    // runReportFrame decides whether and with which dates this runs.
    const auto work = [&](const QString &dateB, const QString &dateE) {
        resetWorkGrid(fgList);
        // A failed store check returns Stopped with fgList already reset, so nothing is computed
        // or composed.
        if (!checkReportStores(inputs))
            return ReportOutcome::Stopped;
        computeItems(inputs, dateB, dateE, fgList, feedback);
        feedback.setStage(layoutStage());
        // The guard lives to the end of the lambda, so composing and attaching the charts both
        // report through feedback.
        const platform::ComposingFeedback composing(document.vsp(), feedback);
        composeDocument(inputs, fgList, document);
        document.setCharts(reportBCharts(fgList, inputs.byAmount), reportBodyFont());
        return ReportOutcome::Composed;
    };
    return runReportFrame(kind(), inputs, feedback, host, work);
}

} // namespace krv
