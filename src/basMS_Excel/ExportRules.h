#pragma once

// Rules shared by the two report workbook exports.

#include "basMS_Excel/XlsExport.h"

#include <optional>

namespace krv {

// The number of columns written: the report's column count, or the widest line.
int exportColumnCount(const ExportRows &lines);
// A cell as it goes into the workbook: trimmed as the SQL text literal trims it, and cut to
// the longest text a cell holds.
QString exportCellText(const QString &cell);
// The refusal for lines that do not fit below firstRow (zero-based) of a sheet.
xls::XlsResult tooManyRows(const ExportRows &lines, int firstRow);
// The refusal for more columns than a sheet has, if so.
std::optional<xls::XlsResult> columnLimitRefusal(const ExportRows &lines);

} // namespace krv
