#include "basMS_Excel/TypedEntry.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace krv::xls {
namespace {
// sign, integer part (plain or grouped by thousands), fraction, percent sign
const QRegularExpression &numberPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?)([0-9]{1,3}(?:,[0-9]{3})+|[0-9]*)(?:\.([0-9]+))?(%?)$)"));
    return pattern;
}

QString grouped(double value, int decimals) {
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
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
    const QRegularExpressionMatch m = numberPattern().match(t);
    if (!m.hasMatch())
        return {};
    const QString sign = m.captured(1);
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    const bool percent = !m.captured(4).isEmpty();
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
    int units = 0;
    for (const char32_t c : text.toUcs4())
        units += isWide(c) ? 2 : 1;
    return units;
}

} // namespace krv::xls
