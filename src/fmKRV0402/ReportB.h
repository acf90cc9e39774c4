#pragma once

#include "fmKRV0402/DeptReports.h"

namespace krv {

// Report B, "部門單品統計表": per chosen department the items sold (or, with zero items, every
// menu item of the department) with one column per store and a row total, as quantities or
// amounts, and a totals row; computed into fgList and composed into the document.
ReportOutcome runReportB(const DeptReportInputs &inputs, platform::Grid &fgList,
                         ReportDocument &document, platform::Feedback &feedback,
                         const ReportHost &host = {});

} // namespace krv
