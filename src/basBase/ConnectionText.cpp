/*
 * Reads and writes single values of connection strings. readConnectionValue skips blanks, then
 * reads either an enclosed value up to its matching closer or a plain value up to ";" or a line
 * end. It reports where it stopped, so the caller can go on at the next pair. connectionPair and
 * odbcPair write values in a form this reader gets back unchanged.
 */
#include "basBase/ConnectionText.h"

namespace krv {
namespace {
bool isSpace(QChar c) {
    // Only space and tab count as blanks here, unlike the trim of plain values.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool endsUnquotedValue(QChar c) {
    return c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QChar closerOf(QChar opener) {
    if (opener == QLatin1Char('"') || opener == QLatin1Char('\''))
        return opener;
    if (opener == QLatin1Char('{'))
        return QLatin1Char('}');
    return QChar();
}

bool hasSurroundingSpace(const QString &value) {
    return !value.isEmpty() && (isSpace(value.front()) || isSpace(value.back()));
}
} // namespace

ConnectionValue readConnectionValue(QStringView text, qsizetype from) {
    ConnectionValue result;
    qsizetype i = from;
    while (i < text.size() && isSpace(text.at(i)))
        ++i;
    // Any other first character gives a null closer, which selects the plain-value branch below.
    const QChar closer = i < text.size() ? closerOf(text.at(i)) : QChar();
    if (!closer.isNull()) {
        // An enclosed value runs to its closer; a doubled closer stands for itself. An
        // unclosed one runs to the end.
        for (++i; i < text.size(); ++i) {
            if (text.at(i) != closer) {
                result.value += text.at(i);
            } else if (i + 1 < text.size() && text.at(i + 1) == closer) {
                result.value += closer;
                ++i;
            } else {
                ++i;
                break;
            }
        }
        // Anything between the closer and the ";" belongs to no value.
        while (i < text.size() && !endsUnquotedValue(text.at(i)))
            ++i;
        result.end = i;
        return result;
    }
    const qsizetype start = i;
    while (i < text.size() && !endsUnquotedValue(text.at(i)))
        ++i;
    // QStringView::trimmed also drops line breaks and other whitespace around a plain value.
    result.value = text.mid(start, i - start).trimmed().toString();
    result.end = i;
    return result;
}

QString connectionPair(const QString &key, const QString &value) {
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
                       !value.contains(QLatin1Char('\'')) && !value.startsWith(QLatin1Char('{')) &&
                       !hasSurroundingSpace(value) && !value.contains(QLatin1Char('\r')) &&
                       !value.contains(QLatin1Char('\n'));
    if (plain)
        return key + QLatin1Char('=') + value;
    // Single quotes are chosen only when the value has a double quote but no single quote, so
    // nothing needs doubling. For example, a"b gives 'a"b', while a"b'c gives "a""b'c".
    const QChar quote = value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\''))
                            ? QLatin1Char('\'')
                            : QLatin1Char('"');
    QString enclosed = value;
    enclosed.replace(quote, QString(2, quote));
    return key + QLatin1Char('=') + quote + enclosed + quote;
}

QString odbcPair(const QString &key, const QString &value) {
    // Any one of these characters, including a space, makes the value go in braces.
    static const QString special = QStringLiteral("[]{}(),;?*=!@'\" \t\r\n");
    bool plain = true;
    for (const QChar c : value)
        plain = plain && !special.contains(c);
    if (plain)
        return key + QLatin1Char('=') + value;
    QString enclosed = value;
    // Only "}" is doubled inside braces: a}b gives {a}}b}.
    enclosed.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return key + QStringLiteral("={") + enclosed + QLatin1Char('}');
}

} // namespace krv
