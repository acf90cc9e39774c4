#include "platform/CellNumbers.h"

#include <cmath>
#include <cstdint>

namespace krv {

double leadingNumber(const QString &text) {
    // Whitespace and digits are the ASCII ones only, as a pattern without Unicode classes
    // reads them: ^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?). Scanned by hand: reports
    // read every figure of their grids through here.
    const auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isSpace(s[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const qsizetype digits = i;
    while (i < n && isDigit(s[i]))
        ++i;
    if (i > digits) {
        if (i < n && s[i] == u'.')
            for (++i; i < n && isDigit(s[i]);)
                ++i;
    } else if (i + 1 < n && s[i] == u'.' && isDigit(s[i + 1])) {
        for (i += 2; i < n && isDigit(s[i]);)
            ++i;
    } else {
        return 0.0;
    }
    bool exponent = false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        if (j < n && isDigit(s[j])) {
            while (j < n && isDigit(s[j]))
                ++j;
            i = j;
            exponent = true;
        }
    }
    // Up to 15 digits and no exponent: the digits as a whole number and a power of ten are
    // both exact doubles, and one division rounds their quotient correctly, as the text's
    // conversion does. Longer numbers go to the conversion.
    if (!exponent) {
        std::int64_t whole = 0;
        int count = 0;
        int decimals = 0;
        bool point = false;
        for (qsizetype k = digits; k < i; ++k) {
            if (s[k] == u'.') {
                point = true;
                continue;
            }
            if (++count > 15)
                break; // longer numbers go to the conversion, before the digits could overflow
            whole = whole * 10 + (s[k] - u'0');
            if (point)
                ++decimals;
        }
        if (count <= 15) {
            static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double value = static_cast<double>(whole) / kTens[decimals];
            return s[start] == u'-' ? -value : value;
        }
    }
    return text.mid(start, i - start).toDouble();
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
