/*
 * Implements the generator's direct Qt SQL access. Database wraps one uniquely named QSqlDatabase
 * connection to a new or existing SQLite file or a PostgreSQL database, and turns each failed
 * statement into a GenerationError with the statement and the driver's message. BulkInsert gathers
 * values through add(), writes a batch whenever enough values have piled up, and writes the rest
 * on flush(). On SQLite a batch is one multi-row VALUES insert; on PostgreSQL it is one text array
 * per column read through unnest(). A BulkInsert holds a reference to its Database, which must
 * outlive it.
 */
#include "Bulk.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlError>

namespace krv::demo {
namespace {
// Qt keeps connections in a registry keyed by name, so each Database takes a fresh one:
// krv-demodata-0, krv-demodata-1 and so on; the atomic counter keeps names apart across threads.
QString nextName() {
    static QAtomicInt counter;
    return QStringLiteral("krv-demodata-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The message puts the failing statement first and the driver's error, trimmed, on an indented
// second line.
[[noreturn]] void fail(const QString &what, const QSqlError &error) {
    throw GenerationError(what + QStringLiteral("\n  -> ") + error.text().trimmed());
}

// SQLite allows 32766 bound values in a statement; its batches stay well below. PostgreSQL
// binds one array per column, whatever the number of rows.
constexpr int kValuesPerStatement = 3000;
// With 7 columns a SQLite batch is 3000 / 7 = 428 rows (2996 values); a PostgreSQL batch is 5000
// rows however many columns.
constexpr int kRowsPerArrayBatch = 5000;

// One element of an array literal: in double quotes, with backslashes and quotes escaped. A
// null text is NULL, as when it is bound on its own.
void appendArrayElement(QString &array, const QVariant &value) {
    // A null QVariant, or a QString variant holding a null string, becomes an unquoted NULL; an
    // empty but non-null string becomes "".
    if (value.isNull() ||
        (value.metaType().id() == QMetaType::QString && value.toString().isNull())) {
        array += QStringLiteral("NULL");
        return;
    }
    QString text = value.toString();
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    array += QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

Database::Database(QString connectionName, bool postgres)
    : m_name(std::move(connectionName)), m_postgres(postgres) {}

// m_db is emptied before removeDatabase so this object no longer holds the connection when its
// name is released.
Database::~Database() {
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Database> Database::createSqlite(const QString &path) {
    // Removing the file first makes create mean start from nothing; a path that does not exist is
    // simply not removed.
    QFile::remove(path);
    std::unique_ptr<Database> db(new Database(nextName(), false));
    db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->m_name);
    db->m_db.setDatabaseName(path);
    if (!db->m_db.open())
        fail(QStringLiteral("cannot create ") + path, db->m_db.lastError());
    // Generation either completes or is run again: no journal, no waiting for the disk.
    db->exec({QStringLiteral("PRAGMA journal_mode=OFF"), QStringLiteral("PRAGMA synchronous=OFF"),
              QStringLiteral("PRAGMA cache_size=-65536"),
              QStringLiteral("PRAGMA temp_store=MEMORY")});
    return db;
}

std::unique_ptr<Database> Database::openSqlite(const QString &path) {
    QFile file(path);
    // A file that cannot be read, or whose first 16 bytes are not the SQLite header, gives nullptr
    // rather than a new empty database.
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3\0", 16))
        return nullptr;
    std::unique_ptr<Database> db(new Database(nextName(), false));
    db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->m_name);
    db->m_db.setDatabaseName(path);
    // Unlike createSqlite, failing to open answers nullptr instead of throwing; the connection
    // name is released when db goes out of scope.
    if (!db->m_db.open())
        return nullptr;
    return db;
}

std::unique_ptr<Database> Database::openPostgres(const PgServer &server, const QString &name) {
    std::unique_ptr<Database> db(new Database(nextName(), true));
    db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), db->m_name);
    db->m_db.setHostName(server.host);
    db->m_db.setPort(server.port);
    db->m_db.setUserName(server.user);
    db->m_db.setPassword(server.password);
    db->m_db.setDatabaseName(name);
    // Waits at most nine seconds for the server before open fails.
    db->m_db.setConnectOptions(QStringLiteral("connect_timeout=9"));
    if (!db->m_db.open())
        fail(QStringLiteral("cannot connect to PostgreSQL database ") + name, db->m_db.lastError());
    // Each connection commits without waiting for the server's disk flush.
    db->exec(QStringLiteral("SET synchronous_commit = off"));
    return db;
}

void Database::exec(const QString &statement) {
    exec(statement, {});
}

void Database::exec(const QStringList &statements) {
    for (const QString &s : statements)
        exec(s);
}

void Database::exec(const QString &statement, const QVariantList &values) {
    QSqlQuery q(m_db);
    // Without values the statement runs as it is; with values it is prepared and bound by
    // position, in list order.
    const bool ok = values.isEmpty() ? q.exec(statement) : [&] {
        if (!q.prepare(statement))
            return false;
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec();
    }();
    if (!ok)
        fail(statement, q.lastError());
}

QVariant Database::scalar(const QString &statement, const QVariantList &values) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        fail(statement, q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(statement, q.lastError());
    // First column of the first row, or an invalid QVariant when the query returns no rows.
    return q.next() ? q.value(0) : QVariant();
}

void Database::begin() {
    if (!m_db.transaction())
        fail(QStringLiteral("BEGIN"), m_db.lastError());
}

void Database::commit() {
    if (!m_db.commit())
        fail(QStringLiteral("COMMIT"), m_db.lastError());
}

BulkInsert::BulkInsert(Database &db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columns(columns) {
    // On PostgreSQL each column's declared type is read once, e.g. "numeric(14,2)"; names are
    // lowercased to match how the server stores unquoted identifiers.
    if (db.isPostgres()) {
        for (const QString &column : columns) {
            const QString type =
                db.scalar(
                      QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                     "WHERE attrelid = ?::regclass AND attname = ?"),
                      {table.toLower(), column.toLower()})
                    .toString();
            // An empty type means scalar found no such column, so the error names column and
            // table.
            if (type.isEmpty())
                throw GenerationError(QStringLiteral("no column %1 in %2").arg(column, table));
            m_arrayTypes << type + QStringLiteral("[]");
        }
        m_batchRows = kRowsPerArrayBatch;
    } else {
        // At least one row per batch, even when the columns outnumber kValuesPerStatement.
        m_batchRows = std::max<int>(1, kValuesPerStatement / static_cast<int>(columns.size()));
    }
    // add() flushes when this many values are pending, so the list never grows past one batch.
    m_batchValues = static_cast<qsizetype>(m_batchRows) * columns.size();
    m_pending.reserve(m_batchValues);
}

// For columns a,b of types integer and text: INSERT INTO T (a,b) SELECT * FROM
// unnest(?::integer[], ?::text[]); its shape does not depend on the row count.
QString BulkInsert::unnestStatement() const {
    QStringList arrays;
    for (const QString &type : m_arrayTypes)
        arrays << QStringLiteral("?::") + type;
    return QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") +
           m_columns.join(QLatin1Char(',')) + QStringLiteral(") SELECT * FROM unnest(") +
           arrays.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void BulkInsert::bindArrays(QSqlQuery &query) const {
    const qsizetype columns = m_columns.size();
    for (qsizetype c = 0; c < columns; ++c) {
        QString array = QStringLiteral("{");
        // m_pending holds rows one after another, so column c takes every columns-th value from
        // index c: with 2 columns, [1,x,2,y] gives {"1","2"} and {"x","y"}.
        for (qsizetype i = c; i < m_pending.size(); i += columns) {
            if (i > c)
                array += QLatin1Char(',');
            appendArrayElement(array, m_pending.at(i));
        }
        array += QLatin1Char('}');
        // Each array is bound as text; the cast in unnestStatement turns it into the column's
        // array type.
        query.bindValue(static_cast<int>(c), array);
    }
}

// For 2 rows of 3 columns: INSERT INTO T (a,b,c) VALUES (?,?,?),(?,?,?).
QString BulkInsert::statementFor(int rowCount) const {
    QString row = QStringLiteral("(?");
    for (qsizetype i = 1; i < m_columns.size(); ++i)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") +
                  m_columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES ");
    sql.reserve(sql.size() + rowCount * (row.size() + 1));
    for (int r = 0; r < rowCount; ++r) {
        if (r > 0)
            sql += QLatin1Char(',');
        sql += row;
    }
    return sql;
}

void BulkInsert::run(QSqlQuery &query, int rowCount) {
    if (!m_arrayTypes.isEmpty())
        bindArrays(query);
    else
        for (qsizetype i = 0; i < m_pending.size(); ++i)
            query.bindValue(static_cast<int>(i), m_pending.at(i));
    // Success counts the rows and empties the pending list; a failure throws and leaves the values
    // pending.
    if (!query.exec())
        fail(QStringLiteral("INSERT INTO ") + m_table, query.lastError());
    m_rows += rowCount;
    m_pending.clear();
}

void BulkInsert::flush() {
    if (m_pending.isEmpty())
        return;
    // A count that is not a whole number of rows means some add() call passed the wrong number of
    // values.
    if (m_pending.size() % m_columns.size() != 0)
        throw GenerationError(QStringLiteral("wrong number of values for ") + m_table);
    const int rowCount = static_cast<int>(m_pending.size() / m_columns.size());
    // The unnest statement fits any row count, so PostgreSQL always reuses m_full; on SQLite it is
    // reused only for full batches, since its placeholder count fixes the rows.
    if (!m_arrayTypes.isEmpty() || rowCount == m_batchRows) {
        if (!m_full) {
            m_full = std::make_unique<QSqlQuery>(m_db.handle());
            if (!m_full->prepare(m_arrayTypes.isEmpty() ? statementFor(rowCount)
                                                        : unnestStatement()))
                fail(QStringLiteral("INSERT INTO ") + m_table, m_full->lastError());
        }
        run(*m_full, rowCount);
        return;
    }
    // A short last SQLite batch gets a statement of its own size: 1000 rows of 7 columns go as
    // 428, 428, then 144 rows here.
    QSqlQuery last(m_db.handle());
    if (!last.prepare(statementFor(rowCount)))
        fail(QStringLiteral("INSERT INTO ") + m_table, last.lastError());
    run(last, rowCount);
}

SplitSchema splitSchema(const QStringList &statements) {
    SplitSchema split;
    // Order is kept within each list; a statement that does not start with "CREATE INDEX", such as
    // CREATE UNIQUE INDEX, stays with the tables.
    for (const QString &s : statements)
        (s.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive) ? split.indexes
                                                                          : split.tables)
            << s;
    return split;
}

} // namespace krv::demo
