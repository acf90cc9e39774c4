/*
 * Formats numbers with the suite's patterns. parse splits a pattern into a literal prefix and
 * suffix around the span from the first to the last of "0", "#", ",", ".", and counts the digits
 * that span asks for. parsed caches the last pattern for each thread. formatNumber rounds, trims,
 * pads and groups the digits by those counts. formatCell applies this to the leading number of a
 * cell text.
 */
#include "basBase/NumberFormat.h"

#include "basBase/Dates.h"

#include <cmath>

namespace krv {
namespace {
struct Pattern {
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool percent = false;
};

Pattern parse(const QString &pattern) {
    Pattern p;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'0' || c == u'#' || c == u',' || c == u'.') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // With no digit characters, the whole pattern is a prefix and the number is rounded to a whole
    // number: "No." with 5 gives "No.5".
    if (first < 0) {
        p.prefix = pattern;
        p.percent = pattern.contains(QLatin1Char('%'));
        return p;
    }
    p.prefix = pattern.left(first);
    p.suffix = pattern.mid(last + 1);
    p.percent = pattern.contains(QLatin1Char('%'));
    const QString body = pattern.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString integer = dot < 0 ? body : body.left(dot);
    const QString decimals = dot < 0 ? QString() : body.mid(dot + 1);
    // Grouping and whole digits count only what lies before the point. "#,##0.0#" gives grouping,
    // 1 whole digit, 1 to 2 decimals.
    p.grouping = integer.contains(QLatin1Char(','));
    p.minIntegerDigits = static_cast<int>(integer.count(QLatin1Char('0')));
    p.minDecimals = static_cast<int>(decimals.count(QLatin1Char('0')));
    p.maxDecimals =
        static_cast<int>(decimals.count(QLatin1Char('0')) + decimals.count(QLatin1Char('#')));
    return p;
}

} // namespace

QString groupThousands(const QString &digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // For "1234567" (n = 7), commas go before i = 1 and i = 4.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

namespace {

// The pattern read once: a report formats all its figures in the same one or two patterns.
const Pattern &parsed(const QString &pattern) {
    thread_local QString lastText;
    // thread_local keeps threads from sharing the cache; the first call parses the empty pattern.
    thread_local Pattern last = parse(lastText);
    if (pattern != lastText) {
        last = parse(pattern);
        lastText = pattern;
    }
    return last;
}
} // namespace

QString formatNumber(double value, const QString &pattern) {
    const Pattern &p = parsed(pattern);
    double v = p.percent ? value * 100.0 : value;
    const double scale = std::pow(10.0, p.maxDecimals);
    // Away from zero at the half, with a little slack for binary fractions such as 2.675.
    double rounded = std::round(std::fabs(v) * scale * (1.0 + 1e-12)) / scale;
    // A value that rounds to zero loses its sign: -0.004 with "0.00" gives "0.00", not "-0.00".
    const bool negative = v < 0 && rounded != 0.0;
    QString text = QString::number(rounded, 'f', p.maxDecimals);
    // The fixed-point text has at most one point: the whole part before it, the decimals after.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? text : text.left(point);
    QString decimals = point < 0 ? QString() : text.mid(point + 1);
    // Trailing zeros are trimmed only down to the minimum: "0.0#" makes 1.5 into "1.5" and 1 into
    // "1.0".
    while (decimals.size() > p.minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // A pattern with no "0" before the point drops a lone zero: "#.##" of 0.5 gives ".5".
    if (integer == u"0" && p.minIntegerDigits == 0)
        integer.clear();
    while (integer.size() < p.minIntegerDigits)
        integer.prepend(QLatin1Char('0'));
    if (p.grouping)
        integer = groupThousands(integer);
    QString number = integer;
    // A point in the pattern is always written, even with no decimals after it: "#,##0." of 12
    // gives "12.".
    if (!decimals.isEmpty() || pattern.contains(QLatin1Char('.')))
        number += QLatin1Char('.') + decimals;
    // "#" of 0 would otherwise be empty.
    if (number.isEmpty() || number == u".")
        number = QStringLiteral("0");
    // The minus sign goes before the prefix: "$#,##0" of -5 gives "-$5".
    return (negative ? QStringLiteral("-") : QString()) + p.prefix + number + p.suffix;
}

QString formatCell(const QString &text, const QString &pattern) {
    if (text.isEmpty())
        return text;
    // Only the number that leadingNumber reads from the start of the text is formatted; any text
    // after it is dropped.
    return formatNumber(leadingNumber(text), pattern);
}

} // namespace krv
