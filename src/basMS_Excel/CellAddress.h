#pragma once

#include <QString>

#include <optional>

namespace krv::xls {

// A rectangle of cells, zero-based and inclusive on both ends.
struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    static CellRange single(int row, int column) { return {row, column, row, column}; }
    bool contains(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool intersects(const CellRange &other) const {
        return firstRow <= other.lastRow && other.firstRow <= lastRow &&
               firstColumn <= other.lastColumn && other.firstColumn <= lastColumn;
    }
    bool operator==(const CellRange &) const = default;
};

// The spreadsheet's column name of a one-based column number: 1 "A", 26 "Z", 27 "AA",
// 702 "ZZ", 703 "AAA"; empty for 0 or less.
QString columnName(long long column);
// "B3" for one-based row 3, column 2; empty when either is 0 or less.
QString cellAddress(long long row, long long column);

// A one-based row and column read from an A1 address ("B3", "$B$3", "b3"); nothing when the
// text is no address or lies outside the sheet.
struct CellRef {
    int row = 0;    // one-based
    int column = 0; // one-based
};
std::optional<CellRef> parseCellAddress(const QString &text);

// The range "first" or "first:last" (either order), or "A1:B2" given as first alone.
// Nothing when an address is unreadable or outside the sheet.
std::optional<CellRange> parseRange(const QString &first, const QString &last = {});

// "A1" / "A1:C3" of a range.
QString rangeAddress(const CellRange &range);

} // namespace krv::xls
