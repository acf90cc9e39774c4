/*
 * Lists the four department reports, B to E, each tied to a small adapter that hands the matching
 * runReport function the parts of ReportTargets it fills. B and C fill the list grid and the
 * document, D also the sum grid, and E only the document, collecting the stores it passed over
 * into the targets. findReportKind looks a kind up by its letter in this list.
 */
#include "fmKRV0402/ReportKinds.h"

#include "fmKRV0402/ReportB.h"
#include "fmKRV0402/ReportC.h"
#include "fmKRV0402/ReportD.h"

#include <array>

namespace krv {
namespace {
ReportOutcome runB(const DeptReportInputs &inputs, ReportTargets &targets,
                   platform::Feedback &feedback, const ReportHost &host) {
    return runReportB(inputs, targets.fgList, targets.document, feedback, host);
}

ReportOutcome runC(const DeptReportInputs &inputs, ReportTargets &targets,
                   platform::Feedback &feedback, const ReportHost &host) {
    return runReportC(inputs, targets.fgList, targets.document, feedback, host);
}

ReportOutcome runD(const DeptReportInputs &inputs, ReportTargets &targets,
                   platform::Feedback &feedback, const ReportHost &host) {
    return runReportD(inputs, targets.fgList, targets.fgSum, targets.document, feedback, host);
}

ReportOutcome runE(const DeptReportInputs &inputs, ReportTargets &targets,
                   platform::Feedback &feedback, const ReportHost &host) {
    return runReportE(inputs, targets.document, feedback, host, &targets.passedOver);
}
} // namespace

std::span<const ReportKind> reportKinds() {
    // Built once, on the first call. The span and the pointers findReportKind returns point into
    // this static array, so they stay valid for the rest of the run. The entries' order is the
    // order of the window's buttons.
    static const std::array<ReportKind, 4> kinds = {{
        {QLatin1Char('B'), QStringLiteral("cmdPrintRptB"), QStringLiteral("部門單品統計表(B)"),
         QStringLiteral("部門單品統計表"), QStringLiteral("fmKRV0402_cmdPrintRptB_Click"),
         StoreCheck::InWork, 10, &runB},
        {QLatin1Char('C'), QStringLiteral("cmdPrintRptC"), QStringLiteral("部門銷售金額統計表(C)"),
         QStringLiteral("部門銷售金額統計表"), QStringLiteral("fmKRV0402_cmdPrintRptC_Click"),
         StoreCheck::InWork, 10, &runC},
        // The analysis prints under the item report's title.
        {QLatin1Char('D'), QStringLiteral("cmdPrintD"), QStringLiteral("部門統計分析表(D)"),
         QStringLiteral("部門單品統計表"), QStringLiteral("fmKRV0402_cmdPrintD_Click"),
         StoreCheck::InWork, 12, &runD},
        // Nine columns of order lines always fit across the paper upright.
        {QLatin1Char('E'), QStringLiteral("cmdPrintRptE"), QStringLiteral("單品明細表(E)"),
         QStringLiteral("單品明細表"), QStringLiteral("fmKRV0402_cmdPrintRptE_Click"),
         StoreCheck::BeforeWork, 9, &runE},
    }};
    return kinds;
}

const ReportKind *findReportKind(QChar letter) {
    // The stored letters are all upper case, so raising the argument to upper case lets 'e' find
    // report E. A letter outside B to E falls through to nullptr.
    for (const ReportKind &kind : reportKinds())
        if (kind.letter == letter.toUpper())
            return &kind;
    return nullptr;
}

} // namespace krv
