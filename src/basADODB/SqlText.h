#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace krv {

// A value that comes from outside the program, bound as a statement parameter. In the text
// shown in logs and error tags it stands as the QuotStr literal ('O''Neil').
struct SqlValue {
    QVariant value;
    bool upperCase = false;
};
// A list of such values, written 'A01','A02' in the shown text and ?,? in the statement.
struct SqlValueList {
    QStringList values;
};

inline SqlValue quoted(const QVariant &value) {
    return {value, false};
}
inline SqlValue quotedUpper(const QVariant &value) {
    return {value, true};
}
inline SqlValueList quotedList(const QStringList &values) {
    return {values};
}

// A statement built from fixed pieces joined without separators, as the suite writes its SQL.
// text() is that SQL with the values quoted in; statement() and values() are what runs.
class SqlText {
public:
    SqlText() = default;
    SqlText(const QString &fixed) { *this << fixed; } // NOLINT: pieces read as SQL text
    SqlText(const char *fixed) { *this << QString::fromUtf8(fixed); } // NOLINT

    SqlText &operator<<(const QString &fixed);
    SqlText &operator<<(const char *fixed) { return *this << QString::fromUtf8(fixed); }
    SqlText &operator<<(const SqlValue &value);
    SqlText &operator<<(const SqlValueList &list);
    SqlText &operator<<(const SqlText &other);

    const QString &text() const { return m_text; }
    const QString &statement() const { return m_statement; }
    const QVariantList &values() const { return m_values; }

private:
    QString m_text;
    QString m_statement;
    QVariantList m_values;
};

// The text without leading and trailing space characters (U+0020). Only spaces: a tab, a line
// end or a full-width space (U+3000) belongs to the value, as in the names the suite stores.
QString trimSpaces(const QString &text);
// The value a bound parameter takes: trimmed as QuotStr trims it.
QString boundText(const QVariant &value);
// Whether every text goes to the database as itself when bound, and there are some, not too
// many for one statement.
bool boundUnchanged(const QStringList &texts);

} // namespace krv
