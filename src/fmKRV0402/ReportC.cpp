/*
 * Builds report C, each chosen department's amounts per store, in the same frame as the other
 * department reports. computeMatrix lays out a row per department in fgList, reads all amounts in
 * one call, then writes the figures and a totals row. composeDocument prints the grid under two
 * heading lines, and runReportC attaches charts drawn from the same grid.
 */
#include "fmKRV0402/ReportC.h"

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
const ReportKind &kind() {
    return *findReportKind(QLatin1Char('C'));
}

// The matrix of amounts in fgList, with its totals.
void computeMatrix(const DeptReportInputs &inputs, const QString &dateB, const QString &dateE,
                   platform::Grid &fgList, platform::Feedback &feedback) {
    // With 4 stores the grid gets 6 columns: department, four stores, total.
    const int k = static_cast<int>(inputs.stores.size());
    fgList.setCols(k + 2);
    fgList.setFormatString(QStringLiteral("部門|") + inputs.stores.join(QLatin1Char('|')) +
                           QStringLiteral("|合計"));
    // The captions are read back from the header cells, so the amounts are read per store as the
    // grid names them.
    QStringList captions;
    for (int c = 1; c <= k; ++c)
        captions << fgList.cell(0, c);

    // Every chosen department has its row before the one statement reads the amounts of all.
    const QList<Department> departments = chosenDepartments(inputs);
    // Department rows start after whatever rows the reset grid already holds.
    const int firstRow = fgList.rows();
    fgList.setRows(firstRow + static_cast<int>(departments.size()));
    QStringList deptCodes;
    for (qsizetype i = 0; i < departments.size(); ++i) {
        fgList.setTextMatrix(firstRow + static_cast<int>(i), 0, departments.at(i).name);
        deptCodes << departments.at(i).code;
    }
    // With no departments the read is skipped and computeReportC gets default-constructed amounts.
    DepartmentAmounts amounts;
    if (!departments.isEmpty())
        amounts = readDepartmentAmounts(sessionOf(inputs).main(), deptCodes, dateB, dateE, captions,
                                        feedback);
    const ReportCResult result = computeReportC(captions, departments, amounts);
    // Result row i goes to grid row firstRow + i, the row that already holds department i's name.
    for (qsizetype i = 0; i < result.rows.size(); ++i) {
        const ReportCRow &line = result.rows.at(i);
        setMatrixFigures(fgList, firstRow + static_cast<int>(i), 1, line.stores, line.total);
        sessionOf(inputs).ui().processEvents();
    }
    // Only the header row means no department was chosen; the totals row is still added after the
    // message.
    if (fgList.rows() == 1)
        DispElaMsg(sessionOf(inputs).ui(), QStringLiteral("請選擇要統計的部門"));

    // The totals row is added last.
    fgList.setRows(fgList.rows() + 1);
    fgList.setTextMatrix(fgList.rows() - 1, 0, QStringLiteral("總計"));
    setMatrixFigures(fgList, fgList.rows() - 1, 1, result.storeTotals, result.total);
    fgList.autoSize(0, fgList.cols() - 1);
    DispElaMsg(sessionOf(inputs).ui(), QStringLiteral("開始列印..."));
}

// The document, up to its end.
void composeDocument(const DeptReportInputs &inputs, const platform::Grid &fgList,
                     ReportDocument &document) {
    const int cols = fgList.cols();
    // The reverse of the k + 2 used in computeMatrix.
    const int k = cols - 2;
    beginReportDocument(document, cols, kind());
    platform::PrintDocument &vsp = document.vsp();
    vsp.setFontSize(12);
    vsp.setTextAlign(platform::kAlignLeft);
    printHeadingLine(document, dateRangeLine(inputs));
    printHeadingLine(document, storesLine(inputs.stores));
    vsp.setCurrentY(vsp.currentY() + 200);

    const QString layout = storeColumnLayout(QStringLiteral("<1200"), QStringLiteral(">900"), k,
                                             QStringLiteral(">1100"));
    // The department names every row.
    printMatrixTable(sessionOf(inputs).ui(), document, fgList, layout, 1, 10, [&](int r) {
        QStringList cells{fgList.cell(r, 0)};
        // Every figure, the total included, passes through wholeAmount whatever byAmount says.
        for (int c = 1; c < cols; ++c)
            cells << wholeAmount(fgList.cell(r, c));
        return cells;
    });
    vsp.endDoc();
}
} // namespace

ReportOutcome runReportC(const DeptReportInputs &inputs, platform::Grid &fgList,
                         ReportDocument &document, platform::Feedback &feedback,
                         const ReportHost &host) {
    const auto work = [&](const QString &dateB, const QString &dateE) {
        resetWorkGrid(fgList);
        // A failed store check returns Stopped before any reading.
        if (!checkReportStores(inputs))
            return ReportOutcome::Stopped;
        computeMatrix(inputs, dateB, dateE, fgList, feedback);
        feedback.setStage(layoutStage());
        // The guard covers composing and attaching the charts.
        const platform::ComposingFeedback composing(document.vsp(), feedback);
        composeDocument(inputs, fgList, document);
        document.setCharts(reportCCharts(fgList), reportBodyFont());
        return ReportOutcome::Composed;
    };
    return runReportFrame(kind(), inputs, feedback, host, work);
}

} // namespace krv
