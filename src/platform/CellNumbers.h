#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace krv {

// The number at the start of a text ("12.5kg" is 12.5, "" and "abc" are 0): how numbers are
// read back from grid cells and database texts throughout the program.
double leadingNumber(const QString &text);
// A number as plain text, the way the suite writes a computed number into a cell: no
// thousands separators, no trailing zeros ("1234.5", "0", "-3").
QString numberText(double value);
// numberText of the number a plain decimal text stands for ("-12.50", "300"), appended in
// UTF-8 straight from the digits, where that provably gives the same text as going through
// the double; false, with nothing appended, for other texts (exponents, NaN, more digits than
// the shortcut is sure of), which the caller takes through the double. For the long runs of
// database figures where the conversion both ways is most of the cost.
bool appendDecimalNumberText(QByteArray &utf8, QByteArrayView decimal);

} // namespace krv
