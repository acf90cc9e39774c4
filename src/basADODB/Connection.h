#pragma once

#include "basADODB/ConnectionString.h"
#include "basADODB/Dialect.h"
#include "basADODB/SqlText.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace krv {

// A forward-only result: positioned on its first row after the statement ran.
class Recordset {
public:
    Recordset() = default;
    explicit Recordset(QSqlQuery query);

    bool eof() const { return m_eof; }
    void moveNext();
    void close();
    // Runs the same statement again with the values of sql (the same statement text, other
    // values), without preparing it anew: for a look-up repeated once per row of an earlier
    // result. Positioned on the new first row; a failure raises KrvError.
    void requery(const SqlText &sql);

    int fieldCount() const;
    QString fieldName(int index) const;
    // True for date and date-time columns (the suite's type codes 7, 133 and 135).
    bool isDateField(int index) const;
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    // A field as text (NULL gives ""), and as a number by the leading-number rule.
    QString text(const QString &name) const;
    QString text(int index) const;
    double number(const QString &name) const;
    double number(int index) const;

private:
    int indexOf(const QString &name) const;
    // The result's columns, read once: drivers build a new record on every call, and reports
    // look fields up by name on each row.
    const QSqlRecord &record() const;
    QSqlQuery m_query;
    mutable std::optional<QSqlRecord> m_record;
    bool m_eof = true;
};

// One database connection as the suite knows it: an ADO connection string, the provider
// name ADO would give, statements that return forward-only results. Closed when destroyed.
class AdoConnection {
public:
    explicit AdoConnection(QString connectionString);
    ~AdoConnection();
    AdoConnection(const AdoConnection &) = delete;
    AdoConnection &operator=(const AdoConnection &) = delete;

    // Opens with the login timeout; on failure the reason is in lastError().
    bool open(int loginTimeoutSeconds = 9);
    bool isOpen() const;
    void close();

    const QString &connectionString() const { return m_connectionString; }
    QString provider() const { return m_setup.providerName; }
    // Named connection properties ("Data Source").
    QString property(const QString &name) const;
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }
    QString lastError() const { return m_lastError; }
    QString driverName() const { return m_setup.qtDriver; }
    // The database is a file this program opens itself (SQLite), not a server's.
    bool isEmbedded() const { return m_setup.qtDriver == u"QSQLITE"; }
    // The embedded database's file; empty for a server's connection.
    QString embeddedFile() const;
    // The connection's own dialect, detected from its connection string and provider as the
    // dialect table detects it: a store's database need not be of the head office's kind.
    const SqlDialect &dialect() const { return m_dialect; }
    // A date as a literal of this connection's dialect ("NULL" when no date).
    QString quoteDate(const QVariant &value) const;

    // Runs a statement; a failure raises KrvError with the database's message.
    Recordset query(const SqlText &sql);
    void execute(const SqlText &sql);
    // A statement whose failure is only reported as false (existence probes).
    bool tryExecute(const SqlText &sql);
    // Bulk work (the demo generator): the underlying database.
    QSqlDatabase database() const;

private:
    QSqlQuery run(const SqlText &sql);
    QString m_connectionString;
    QString m_name;
    DriverSetup m_setup;
    SqlDialect m_dialect;
    int m_commandTimeout = 0;
    QString m_lastError;
};

// Whether the file lies on a local disk's file system. A file on a network share (or anything
// reached through FUSE) is never mapped: a share that goes away under a map ends the program
// with a signal, where a read call reports an error the program can show.
bool onLocalDisk(const QString &path);

// While it lives, an embedded database's pages are read through a memory map of its file instead
// of a read call each; the connection's own setting comes back after. Worth it for statements
// that fetch scattered rows one by one. It is held only around such reads: a mapped page counts
// toward the program's memory for as long as the map stays, and a long report would map most of
// the file. Nothing changes on a server's connection, for a file that is not on a local disk
// (see onLocalDisk), or where the engine refuses.
class MappedReads {
public:
    explicit MappedReads(AdoConnection &connection);
    ~MappedReads();
    MappedReads(const MappedReads &) = delete;
    MappedReads &operator=(const MappedReads &) = delete;

private:
    AdoConnection &m_connection;
    std::optional<qint64> m_previous; // the setting to restore; none when nothing was changed
};

// Opens a new connection into the variable: up to four attempts with a 9-second login
// timeout, a "Retry count = n" log line and a one-second pause between them.
bool ConnectADO(const QString &connectionString, std::unique_ptr<AdoConnection> &connection,
                std::optional<int> commandTimeout = std::nullopt);

} // namespace krv
