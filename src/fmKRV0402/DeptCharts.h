#pragma once

#include "frmPrint/ReportCharts.h"

#include <QStringList>

#include <vector>

namespace krv {

namespace platform {
class Grid;
}

// The charts of the department reports, read from the grids the reports computed (and left
// as they are). A report without department rows has nothing to chart.

// Report B: per department, its amount (or quantity) in each store, the sum of its item rows;
// fgList holds the captions in row 0, the item rows department after department and the
// totals row last.
std::vector<charts::ColumnChart> reportBCharts(const platform::Grid &fgList, bool byAmount);

// Report C: each department's amount per store, stacked into a column per store.
std::vector<charts::ColumnChart> reportCCharts(const platform::Grid &fgList);

// Report D: each store's department shares as a whole column per store, and the overall
// shares last, from the summary fgSum (a row per department, the total row last).
std::vector<charts::ColumnChart> reportDCharts(const platform::Grid &fgSum,
                                               const QStringList &stores);

} // namespace krv
