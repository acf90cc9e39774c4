#pragma once

#include "fmKRV0402/DeptReports.h"

namespace krv {

// Report E, "單品明細表": every order line of every check of the date range, store by store,
// read from each store's own database (gStoreCn) and composed into the document. A store
// whose database cannot be reached is left out without a word.
ReportOutcome runReportE(const DeptReportInputs &inputs, ReportDocument &document,
                         platform::Feedback &feedback, const ReportHost &host = {});

} // namespace krv
