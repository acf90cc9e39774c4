/*
 * Converts between one-based row and column numbers and A1 text, and between that text and
 * zero-based CellRange values. Parsing trims and uppercases the text, accepts optional $ signs,
 * and checks the result against the sheet limits kMaxRows and kMaxColumns.
 */
#include "basMS_Excel/CellAddress.h"

#include "basMS_Excel/XlsStyle.h"

#include <algorithm>

namespace krv::xls {

QString columnName(long long column) {
    QString letters;
    // This is bijective base 26: for 28, 27 % 26 gives "B", then 27 / 26 = 1 gives "A", so the
    // result is "AB".
    while (column > 0) {
        --column;
        letters.prepend(QChar(u'A' + static_cast<char16_t>(column % 26)));
        column /= 26;
    }
    return letters;
}

QString cellAddress(long long row, long long column) {
    if (row <= 0 || column <= 0)
        return {};
    return columnName(column) + QString::number(row);
}

std::optional<CellRef> parseCellAddress(const QString &text) {
    const QString s = text.trimmed().toUpper();
    qsizetype i = 0;
    if (i < s.size() && s.at(i) == u'$')
        ++i;
    long long column = 0;
    const qsizetype lettersStart = i;
    // At most 4 letters are read; a fifth letter lands among the digits, and the address is then
    // rejected.
    while (i < s.size() && s.at(i) >= u'A' && s.at(i) <= u'Z' && i - lettersStart < 4) {
        column = column * 26 + (s.at(i).unicode() - u'A' + 1);
        ++i;
    }
    if (i == lettersStart)
        return std::nullopt;
    if (i < s.size() && s.at(i) == u'$')
        ++i;
    const QString digits = s.mid(i);
    if (digits.isEmpty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const long long row = digits.toLongLong();
    if (row < 1 || row > kMaxRows || column > kMaxColumns)
        return std::nullopt;
    return CellRef{static_cast<int>(row), static_cast<int>(column)};
}

std::optional<CellRange> parseRange(const QString &first, const QString &last) {
    QString a = first.trimmed();
    QString b = last.trimmed();
    // When the first argument is given alone, it is split at its first colon, so "A1:B2" gives the
    // same range as passing "A1" and "B2".
    if (b.isEmpty() && a.contains(u':')) {
        b = a.section(u':', 1);
        a = a.section(u':', 0, 0);
    }
    const auto from = parseCellAddress(a);
    const auto to = b.isEmpty() ? from : parseCellAddress(b);
    if (!from || !to)
        return std::nullopt;
    // Corners are sorted and made zero-based, so "C3" and "A1" give rows 0..2 and columns 0..2.
    return CellRange{std::min(from->row, to->row) - 1, std::min(from->column, to->column) - 1,
                     std::max(from->row, to->row) - 1, std::max(from->column, to->column) - 1};
}

QString rangeAddress(const CellRange &range) {
    const QString first = cellAddress(range.firstRow + 1, range.firstColumn + 1);
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn)
        return first;
    return first + u':' + cellAddress(range.lastRow + 1, range.lastColumn + 1);
}

} // namespace krv::xls
