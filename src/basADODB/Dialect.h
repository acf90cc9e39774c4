#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace krv {

class AdoConnection;
struct Session;

// A row of the dialect table: the database type, its current-time function and how a date
// literal is quoted, for a provider key.
struct SqlDialect {
    QString dbType;
    QString nowFunc;
    QString dateQuote;
};

// Builds the main connection string and opens the session's main connection, whose dialect
// then follows from it; also sets the application ID. A failure that stops the program shows
// its message and ends the program (ProgramEnd with status 3).
bool basADODB_InitGCNT(Session &session, const QString &applicationId = {},
                       const QVariant &commandTimeout = {});
// The dialect of a connection, or of the given provider key instead.
SqlDialect basADODB_SetDBType(const AdoConnection &connection, const QString &key = {});
// The row for a provider key ("SQL_DB" with the SQL Server functions for a key not listed).
SqlDialect dialectForKey(const QString &key);
// The provider key of the dialect table for a connection string and its provider name.
QString providerKey(const QString &connectionString, const QString &providerName);

// The main connection string with the password appended the way the suite does it: nothing
// when it already names "Password=", the Jet form when ".Jet." stands after its first
// character, ";Password=...;" otherwise (even for an empty password); a password with ";",
// quotes or braces in quotes, so that it stays one value.
QString withPassword(const QString &connectionString, const QString &password);

// XOR scrambling with a repeating key; the same call unscrambles.
QString Encrypt(const QString &text, const QString &key);
// SQL text literal: single quotes doubled, trimmed of spaces, enclosed in single quotes.
QString QuotStr(const QVariant &value);
QVariant QuotStrVar(const QVariant &value);

} // namespace krv
