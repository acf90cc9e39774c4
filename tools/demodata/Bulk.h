#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace krv::demo {

// A failed statement or connection of the generator: the message says which and why.
class GenerationError : public std::runtime_error {
public:
    explicit GenerationError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Where PostgreSQL databases are created: server, user and password.
struct PgServer {
    QString host;
    int port = 5432;
    QString user;
    QString password;
};

// One database written by the generator, opened straight through Qt: the program's own
// connection class opens existing databases only, and the generator makes new ones.
class Database {
public:
    // A new SQLite file (an existing one is replaced), set up for fast bulk writing.
    static std::unique_ptr<Database> createSqlite(const QString &path);
    // An existing SQLite file, or nullptr when there is none.
    static std::unique_ptr<Database> openSqlite(const QString &path);
    // An existing PostgreSQL database.
    static std::unique_ptr<Database> openPostgres(const PgServer &server, const QString &name);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool isPostgres() const { return m_postgres; }
    void exec(const QString &statement);
    void exec(const QStringList &statements);
    // A statement with values bound in order.
    void exec(const QString &statement, const QVariantList &values);
    QVariant scalar(const QString &statement, const QVariantList &values = {});
    void begin();
    void commit();
    QSqlDatabase &handle() { return m_db; }

private:
    Database(QString connectionName, bool postgres);
    QString m_name;
    QSqlDatabase m_db;
    bool m_postgres = false;
};

// Rows gathered into batches, each written by one statement that is prepared once and bound for
// every batch: a multi-row INSERT ... VALUES on SQLite; on PostgreSQL an INSERT ... SELECT from
// unnest() of one array per column, which the server reads far faster than thousands of
// separate values.
class BulkInsert {
public:
    BulkInsert(Database &db, const QString &table, const QStringList &columns);
    ~BulkInsert() = default; // call flush() before: a failing flush must not throw from here
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // One row: exactly as many values as columns.
    template <typename... V> void add(V &&...values) {
        (m_pending.append(QVariant(std::forward<V>(values))), ...);
        if (m_pending.size() >= m_batchValues)
            flush();
    }
    void flush();
    qint64 rows() const { return m_rows; }

private:
    QString statementFor(int rowCount) const;
    QString unnestStatement() const;
    void run(QSqlQuery &query, int rowCount);
    void bindArrays(QSqlQuery &query) const;
    Database &m_db;
    QString m_table;
    QStringList m_columns;
    QStringList m_arrayTypes; // PostgreSQL: the array type of each column ("numeric(14,2)[]")
    int m_batchRows = 0;
    qsizetype m_batchValues = 0;
    QVariantList m_pending;
    std::unique_ptr<QSqlQuery> m_full;
    qint64 m_rows = 0;
};

// The DDL of a schema split in two: tables first, indexes after the bulk load.
struct SplitSchema {
    QStringList tables;
    QStringList indexes;
};
SplitSchema splitSchema(const QStringList &statements);

} // namespace krv::demo
