#pragma once

#include "fmKRV0402/DeptReports.h"

namespace krv {

// Report C, "部門銷售金額統計表": one row per chosen department, one column per store, row
// totals and a grand-total row, computed into fgList and composed into the document.
ReportOutcome runReportC(const DeptReportInputs &inputs, platform::Grid &fgList,
                         ReportDocument &document, platform::Feedback &feedback,
                         const ReportHost &host = {});

} // namespace krv
