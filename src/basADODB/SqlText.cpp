/*
 * Builds each statement twice as it is appended: a literal text with values quoted in place, and a
 * statement with ? markers whose values are kept, trimmed of spaces, in marker order.
 */
#include "basADODB/SqlText.h"

#include "basADODB/Dialect.h"

#include <algorithm>

namespace krv {

// Only the space character is trimmed, not tabs or line breaks: '  a b  ' gives 'a b'.
QString trimSpaces(const QString &text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString boundText(const QVariant &value) {
    return value.isNull() ? QString() : trimSpaces(value.toString());
}

// True only for 1 to 400 texts, each non-empty with no leading or trailing space, so binding them
// changes nothing.
bool boundUnchanged(const QStringList &texts) {
    // Well below SQLite's limit of bound values in one statement.
    constexpr qsizetype kMostValues = 400;
    if (texts.isEmpty() || texts.size() > kMostValues)
        return false;
    return std::all_of(texts.begin(), texts.end(), [](const QString &text) {
        return !text.isEmpty() && boundText(text) == text;
    });
}

SqlText &SqlText::operator<<(const QString &fixed) {
    m_text += fixed;
    m_statement += fixed;
    return *this;
}

SqlText &SqlText::operator<<(const SqlValue &value) {
    const QString literal = QuotStr(value.value);
    const QString bound = boundText(value.value);
    m_text += value.upperCase ? literal.toUpper() : literal;
    m_statement += QLatin1Char('?');
    // upperCase applies to both forms, so the literal and the bound value agree.
    m_values.append(value.upperCase ? bound.toUpper() : bound);
    return *this;
}

SqlText &SqlText::operator<<(const SqlValueList &list) {
    for (qsizetype i = 0; i < list.values.size(); ++i) {
        if (i > 0)
            *this << QStringLiteral(",");
        *this << quoted(list.values.at(i));
    }
    return *this;
}

SqlText &SqlText::operator<<(const SqlText &other) {
    m_text += other.m_text;
    m_statement += other.m_statement;
    m_values += other.m_values;
    return *this;
}

} // namespace krv
