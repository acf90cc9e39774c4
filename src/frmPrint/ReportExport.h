#pragma once

#include "basMS_Excel/XlsExport.h"

namespace krv {

namespace platform {
class Grid;
}

// The lines of a report's export grid as the workbook writer takes them.
ExportRows exportRowsOf(const platform::Grid &exportGrid);

// "存檔XLS" of a report: a new workbook, or, when the template "Report.xls" stands in the
// program folder, a copy of it with the lines appended. A failure is told to the user; the
// working directory is the program folder again afterwards.
xls::XlsResult saveReportXls(const platform::Grid &exportGrid, const QString &fileName);

} // namespace krv
