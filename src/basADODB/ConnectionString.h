#pragma once

#include <QMap>
#include <QString>

namespace krv {

// An ADO-style connection string taken apart: keys without regard to case, values read by the
// rules of basBase/ConnectionText (quoted or in braces they may hold ";", quotes and braces).
class ConnectionString {
public:
    explicit ConnectionString(const QString &text);
    bool has(const QString &key) const;
    QString value(const QString &key) const;
    // The first key of the list that is present.
    QString firstOf(std::initializer_list<const char *> keys) const;
    // The string without the given key, written for an ODBC driver: keys in their original
    // order and spelling, values in braces where they need them.
    QString without(const QString &key) const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    QList<Entry> m_entries;
};

// How a connection string reaches the database through Qt: the driver, its settings, and the
// provider name that ADO would report for the same string.
struct DriverSetup {
    QString qtDriver;     // "QSQLITE", "QPSQL", "QODBC", "QOCI"; empty when unusable
    QString databaseName; // file, database or ODBC connection string
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString connectOptions;
    QString providerName; // "SQLite", "PostgreSQL", "MSDASQL.1", ...
    QString dataSource;   // the "Data Source" property
    QString error;        // why the string cannot be used (driver missing, unknown provider)
};

DriverSetup driverSetupFor(const QString &connectionString);

// True when the file starts with the SQLite header (our stand-in for Jet files).
bool isSqliteFile(const QString &path);

} // namespace krv
