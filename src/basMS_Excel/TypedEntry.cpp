#include "basMS_Excel/TypedEntry.h"

#include <QLocale>

#include <cmath>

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

QString grouped(double value, int decimals) {
    // Made once: a column fit formats every figure of its range.
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c;
    }();
    return locale.toString(value, 'f', decimals);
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
    const QString t = text.trimmed();
    NumberParts parts;
    if (!splitNumber(t, parts))
        return {};
    const QString sign = parts.sign.toString();
    const QString whole = parts.whole.toString();
    const QString fraction = parts.fraction.toString();
    const bool percent = parts.percent;
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    // "001", "0123": codes, not amounts
    if (whole.size() > 1 && whole.startsWith(u'0'))
        return {};
    const bool thousands = whole.contains(u',');
    QString digits = sign + (whole.isEmpty() ? QStringLiteral("0") : QString(whole).remove(u','));
    if (!fraction.isEmpty())
        digits += u'.' + fraction;
    if (percent)
        digits += QStringLiteral("e-2"); // exact decimal shift, one rounding
    bool ok = false;
    const double value = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(value))
        return {};
    TypedEntry entry{true, value, QStringLiteral("General")};
    if (percent)
        entry.numberFormat = fraction.isEmpty() ? QStringLiteral("0%") : QStringLiteral("0.00%");
    else if (thousands)
        entry.numberFormat =
            fraction.isEmpty() ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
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
