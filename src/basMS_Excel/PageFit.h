#pragma once

// The printed size of a sheet, reckoned the way the spreadsheet programs print it: what a page
// holds at a scale, and the fewest pages wide that keep the columns readable.

#include "basMS_Excel/Workbook.h"

#include <QSizeF>

namespace krv::xls {

// A column's printed width in points at full size: its width in digits of the default font
// (8 pixels a digit), a little padding, at 96 pixels an inch. A column without a width of its
// own has the default 8.43 digits.
double printedColumnWidth(const Worksheet &sheet, int column);

// The room between the margins of the setup's paper (A4 unless it names US Letter), turned as
// it says, in points.
QSizeF printableSize(const PageSetup &setup);

// Fits the sheet's first `columns` columns to as few pages wide as print them at no less than
// readablePercent of their size, the repeated title columns counted on every page, and as
// many pages tall as the rows take. Returns the scale that fitting is expected to come to
// (at most 1: a fit never enlarges).
double fitToPagesWide(Worksheet &sheet, int columns, int readablePercent);

} // namespace krv::xls
