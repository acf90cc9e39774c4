#pragma once

#include <QString>
#include <QStringView>

namespace krv {

// The value rules of connection strings, as ADO and ODBC write them: "key=value" pairs joined
// by ";". A value may stand in double or single quotes (the enclosing quote doubled inside)
// or, the ODBC way, in braces ("}" doubled inside), and then holds ";", quotes and braces
// freely; a value without them ends at the next ";" (or line end) and loses its surrounding
// spaces. The connection string class reads by these rules, the password mask skips a whole
// value by them, and every string the program composes quotes its values by them.
struct ConnectionValue {
    QString value;     // without its quotes or braces
    qsizetype end = 0; // just past the value's text: at the ";" that ends it, or the end
};

// The value that starts at `from` (just past its "=").
ConnectionValue readConnectionValue(QStringView text, qsizetype from);

// "key=value" with the value quoted the ADO way when it needs it: as it is when it holds no
// ";", quote or brace and has no surrounding spaces; else in double quotes, or in single
// quotes when it holds a double quote, the enclosing quote doubled inside.
QString connectionPair(const QString &key, const QString &value);
// The same for an ODBC driver's own connection string: the value in braces when it needs
// them, "}" doubled inside.
QString odbcPair(const QString &key, const QString &value);

} // namespace krv
