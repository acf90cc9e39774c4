#include "platform/CellNumbers.h"

#include <QRegularExpression>

#include <cmath>

namespace krv {

double leadingNumber(const QString &text) {
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

QString numberText(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Whole amounts are the common case of a report's millions of figures: written as an
    // integer they read the same as the trimmed fixed-point text, at a fraction of its cost.
    constexpr double kExactIntegers = 9007199254740992.0; // 2^53
    if (std::abs(value) < kExactIntegers && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'f', 10);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

// A whole number of up to 15 digits is exact in a double and written as an integer. With a
// fraction, the double is written with 10 decimals and trimmed: when the whole part has at
// most 5 digits and the fraction at most 10, the double lies within 7.3e-12 of the decimal
// (half a unit in the last place below 1e5), less than half of the 1e-10 step, so rounding
// it to 10 decimals gives the decimal back.
bool appendDecimalNumberText(QByteArray &utf8, QByteArrayView decimal) {
    const char *p = decimal.data();
    const char *const end = p + decimal.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char *const wholeStart = p;
    while (p < end && isDigit(*p))
        ++p;
    const char *const wholeEnd = p;
    const char *fractionStart = end;
    const char *fractionEnd = end;
    if (p < end) {
        if (*p != '.')
            return false;
        fractionStart = ++p;
        while (p < end && isDigit(*p))
            ++p;
        if (p != end)
            return false;
        fractionEnd = p;
        while (fractionEnd > fractionStart && fractionEnd[-1] == '0')
            --fractionEnd;
    }
    // A whole part as the server writes it: present, without leading zeros.
    const qsizetype wholeDigits = wholeEnd - wholeStart;
    if (wholeDigits == 0 || (wholeDigits > 1 && *wholeStart == '0'))
        return false;
    const bool zeroWhole = wholeDigits == 1 && *wholeStart == '0';
    if (fractionEnd == fractionStart) {
        if (wholeDigits > 15)
            return false;
        if (negative && !zeroWhole)
            utf8.append('-');
        utf8.append(wholeStart, wholeDigits); // "-0" and "0.00" are "0"
        return true;
    }
    if (wholeDigits > 5 || fractionEnd - fractionStart > 10)
        return false;
    if (negative)
        utf8.append('-');
    utf8.append(wholeStart, wholeDigits);
    utf8.append('.');
    utf8.append(fractionStart, fractionEnd - fractionStart);
    return true;
}

} // namespace krv
