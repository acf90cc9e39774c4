#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace krv {

class AdoConnection;

// Builds the main connection string, opens gCn and fixes the dialect. A failure that stops
// the program shows its message and ends the program (ProgramEnd with status 3).
bool basADODB_InitGCNT(const QString &applicationId = {}, const QVariant &commandTimeout = {});
// Sets gDBType, gNowFunc and gDateQuote from the connection (default gCn) or the given key.
void basADODB_SetDBType(const AdoConnection *connection = nullptr, const QString &key = {});
// A row of the dialect table: what gDBType, gNowFunc and gDateQuote hold for a provider key.
struct SqlDialect {
    QString dbType;
    QString nowFunc;
    QString dateQuote;
};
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
