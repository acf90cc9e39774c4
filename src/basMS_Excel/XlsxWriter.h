#pragma once

// The workbook model saved as an .xlsx file: the same cells, number formats, fonts, palette
// fills, borders, alignment, merges and column widths as the classic file, plus optional
// native column charts over ranges of its sheets.

#include "basMS_Excel/XlsFile.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace krv::xls {

class Workbook;

// Digits of the .xlsx default font (7 pixels at 11-point Calibri) per digit of the classic
// default font (8 pixels at 12-point 新細明體).
inline constexpr double kXlsxWidthPerClassicWidth = 8.0 / 7.0;

// One series of a column chart: its values are a row or a column of cells of the chart's
// sheet ("B5:K5"); it is named by a cell of that sheet ("A5") or, when nameCell is empty, by
// nameText.
struct ChartSeries {
    QString values;
    QString nameCell;
    QString nameText;
};

// A clustered column chart beside a block of cells of one sheet, e.g. for an item block of
// the comparison: categories "B4:K4" (the store IDs), series base "B5:K5" named by "A5" and
// series comparison "B6:K6" named by "A6", beside "A3:L7". The chart's top-left corner lies in
// the block's first row, with one empty column between the block and the chart. Ranges are
// A1 texts of the sheet; categories and values are one row or one column each.
//
// With ownSheet named, the chart is a chart sheet of that name instead, after the workbook's
// sheets: it fills the window and prints as one landscape page; beside, width and height do
// not apply then.
struct ColumnChart {
    QString title;
    QString categories;
    QList<ChartSeries> series;
    QString beside;
    int sheet = 0;    // index of the sheet in the workbook
    int width = 480;  // pixels
    int height = 288; // pixels
    QString ownSheet;
    // The number format of the value axis ("#,##0"); empty: the library's own.
    QString valueFormat;
};

// Writes the workbook as an .xlsx file at path, with the charts and each sheet's print settings.
// Texts that read as numbers were made numbers when they were entered (Worksheet::enterAsTyped), so
// the file holds the same cell types and number formats as the classic one. Column widths keep
// their on-screen size: the classic file measures them in digits of its 12-point 新細明體 default
// font, the .xlsx file in digits of its 11-point Calibri. Failed, with nothing written, for a chart
// that names no series or an unreadable range; CannotOpen when the target cannot be created; Failed
// when writing it fails.
XlsResult saveWorkbookXlsx(const Workbook &book, const QString &path,
                           const QList<ColumnChart> &charts = {});

// The same workbook as the output for target of a set of outputs, put in place by the set's
// commit together with the set's other files. The workbook is made in a private temporary
// file first and then copied into the set's output; after a failure the set's commit fails.
// With nextName the workbook never replaces a file: it takes target when that name is free,
// else the first free name nextName gives (OutputFiles::openNew).
XlsResult writeWorkbookXlsx(const Workbook &book, platform::OutputFiles &outputs,
                            const QString &target, const QList<ColumnChart> &charts = {},
                            const std::function<std::optional<QString>()> &nextName = {});

} // namespace krv::xls
