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

} // namespace krv
