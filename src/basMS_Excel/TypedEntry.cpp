#include "basMS_Excel/TypedEntry.h"

#include "basBase/NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace krv::xls {
namespace {
// The parts of a typed number: sign, integer part (plain, or 1 to 3 digits then groups of
// ",ddd"), fraction after the point, percent sign; the whole text and nothing else. False when
// the text is not of that form.
struct NumberParts {
    QStringView sign;
    QStringView whole;
    QStringView fraction;
    bool percent = false;
};

bool splitNumber(QStringView t, NumberParts &parts) {
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    parts.sign = t.first(i);
    const qsizetype wholeStart = i;
    while (i < n && isDigit(t[i]))
        ++i;
    if (i < n && t[i] == u',') {
        const qsizetype lead = i - wholeStart;
        if (lead < 1 || lead > 3)
            return false;
        bool grouped = false;
        while (i + 3 < n && t[i] == u',' && isDigit(t[i + 1]) && isDigit(t[i + 2]) &&
               isDigit(t[i + 3])) {
            i += 4;
            grouped = true;
        }
        if (!grouped)
            return false;
    }
    parts.whole = t.sliced(wholeStart, i - wholeStart);
    if (i < n && t[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && isDigit(t[j]))
            ++j;
        if (j == i + 1)
            return false;
        parts.fraction = t.sliced(i + 1, j - i - 1);
        i = j;
    }
    if (i < n && t[i] == u'%') {
        parts.percent = true;
        ++i;
    }
    return i == n;
}

// The value of a typed number of at most fifteen digits: its digits make a whole number a
// double holds exactly, and one division by an exact power of ten rounds it once, to the
// double nearest the decimal value: what the text's conversion gives, without building the
// text. Longer numbers are left to the conversion.
constexpr int kExactDigits = 15;
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

std::optional<double> exactValue(const NumberParts &parts) {
    long long digits = 0;
    int count = 0;
    for (const QStringView part : {parts.whole, parts.fraction}) {
        for (const QChar c : part) {
            if (c == u',')
                continue;
            if (++count > kExactDigits)
                return std::nullopt;
            digits = digits * 10 + (c.unicode() - u'0');
        }
    }
    const qsizetype scale = parts.fraction.size() + (parts.percent ? 2 : 0);
    const double value = static_cast<double>(digits) / kPowersOfTen[scale];
    return parts.sign == u"-" ? -value : value;
}

// The value as the C locale's conversion reads the digits, the fraction and the percent as
// an exact decimal shift.
std::optional<double> converted(const NumberParts &parts) {
    QString digits =
        parts.sign.toString() +
        (parts.whole.isEmpty() ? QStringLiteral("0") : parts.whole.toString().remove(u','));
    if (!parts.fraction.isEmpty())
        digits += u'.' + parts.fraction.toString();
    if (parts.percent)
        digits += QStringLiteral("e-2"); // exact decimal shift, one rounding
    bool ok = false;
    const double value = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The C locale's fixed-point text with its group separators: the plain fixed-point text with a
// comma before every third digit of the whole part, counted from the point.
QString grouped(double value, int decimals) {
    if (!std::isfinite(value)) {
        static const QLocale locale = [] {
            QLocale c = QLocale::c();
            c.setNumberOptions(QLocale::DefaultNumberOptions);
            return c;
        }();
        return locale.toString(value, 'f', decimals);
    }
    const QString text = QString::number(value, 'f', decimals);
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.size();
    return text.left(start) + groupThousands(text.mid(start, point - start)) + text.mid(point);
}

QString general(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e11)
        return QString::number(static_cast<long long>(value));
    QString text = QString::number(value, 'g', 10);
    return text;
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}
} // namespace

TypedEntry readAsTyped(const QString &text) {
    NumberParts parts;
    if (!splitNumber(QStringView(text).trimmed(), parts))
        return {};
    if (parts.whole.isEmpty() && parts.fraction.isEmpty())
        return {};
    // "001", "0123": codes, not amounts
    if (parts.whole.size() > 1 && parts.whole.startsWith(u'0'))
        return {};
    std::optional<double> value = exactValue(parts);
    if (!value)
        value = converted(parts);
    if (!value)
        return {};
    TypedEntry entry{true, *value, QStringLiteral("General")};
    const bool thousands = parts.whole.contains(u',');
    if (parts.percent)
        entry.numberFormat =
            parts.fraction.isEmpty() ? QStringLiteral("0%") : QStringLiteral("0.00%");
    else if (thousands)
        entry.numberFormat =
            parts.fraction.isEmpty() ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
    return entry;
}

QString formatNumber(double value, const QString &numberFormat) {
    if (numberFormat == u"0")
        return QString::number(value, 'f', 0);
    if (numberFormat == u"0.00")
        return QString::number(value, 'f', 2);
    if (numberFormat == u"#,##0")
        return grouped(value, 0);
    if (numberFormat == u"#,##0.00")
        return grouped(value, 2);
    if (numberFormat == u"0%")
        return QString::number(value * 100.0, 'f', 0) + u'%';
    if (numberFormat == u"0.00%")
        return QString::number(value * 100.0, 'f', 2) + u'%';
    return general(value);
}

int displayUnits(const QString &text) {
    // Code points read in place: a pair of surrogates is one character, a lone surrogate one.
    int units = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        units += isWide(c) ? 2 : 1;
    }
    return units;
}

} // namespace krv::xls
