#pragma once

#include <QString>

namespace krv {

// The number at the start of a text ("12.5kg" is 12.5, "" and "abc" are 0): how numbers are
// read back from grid cells and database texts throughout the program.
double leadingNumber(const QString &text);
// A number as plain text, the way the suite writes a computed number into a cell: no
// thousands separators, no trailing zeros ("1234.5", "0", "-3").
QString numberText(double value);

} // namespace krv
