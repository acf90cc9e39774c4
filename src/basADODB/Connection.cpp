/*
 * Connects to a database from an ADO-style connection string through Qt SQL, and runs statements
 * on it. The constructor works out the driver setup and dialect from the string. open() registers
 * or reuses a Qt connection under a process-unique name, and all later calls find it through Qt's
 * registry by that name. run() executes a statement, and Recordset wraps the result already
 * positioned on its first row. MappedReads raises SQLite's mmap_size for its lifetime and restores
 * it afterwards. ConnectADO builds and opens a fresh connection with retries.
 */
#include "basADODB/Connection.h"

#include "basADODB/LibPq.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"

#include <QAtomicInt>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QUrl>
#include <QVariant>

#include <cmath>
#include <mutex>

namespace krv {

Recordset::Recordset(QSqlQuery query) : m_query(std::move(query)) {
    // Stepping to the first row here makes eof() true at once for an empty result, so a caller's
    // while (!eof()) loop does not run.
    m_eof = !m_query.next();
}

void Recordset::moveNext() {
    if (!m_eof)
        m_eof = !m_query.next();
}

void Recordset::close() {
    m_query.finish();
    m_eof = true;
}

// Demanding bound values ensures the query was prepared: run() executes a statement without values
// directly, so there is nothing to bind again.
void Recordset::requery(const SqlText &sql) {
    if (sql.values().isEmpty() || sql.statement() != m_query.lastQuery())
        raiseError(errnum::kGeneral, QStringLiteral("Invalid procedure call: the statement to run "
                                                    "again differs from the prepared one"));
    // finish() releases the old result before rebinding, and the cached columns are dropped
    // because they describe the previous execution.
    m_query.finish();
    m_record.reset();
    for (qsizetype i = 0; i < sql.values().size(); ++i)
        m_query.bindValue(static_cast<int>(i), sql.values().at(i));
    if (!m_query.exec())
        raiseError(errnum::kStatementFailure, m_query.lastError().text().trimmed());
    m_eof = !m_query.next();
}

const QSqlRecord &Recordset::record() const {
    // Filled on first use and kept, which is why the field is mutable in a const method.
    if (!m_record)
        m_record = m_query.record();
    return *m_record;
}

int Recordset::fieldCount() const {
    return record().count();
}

QString Recordset::fieldName(int index) const {
    return record().fieldName(index);
}

bool Recordset::isDateField(int index) const {
    const int type = record().field(index).metaType().id();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

int Recordset::indexOf(const QString &name) const {
    const int index = record().indexOf(name);
    // An unknown name raises instead of returning -1, so a misspelled column surfaces as an error
    // with the name appended, not as an empty value.
    if (index < 0)
        raiseError(3265, QStringLiteral("Item cannot be found in the collection corresponding to "
                                        "the requested name or ordinal: ") +
                             name);
    return index;
}

QVariant Recordset::value(int index) const {
    // Reading past the last row raises instead of returning an invalid QVariant.
    if (m_eof)
        raiseError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has "
                                        "been deleted."));
    return m_query.value(index);
}

QVariant Recordset::value(const QString &name) const {
    return value(indexOf(name));
}

QString Recordset::text(int index) const {
    const QVariant v = value(index);
    // NULL and an empty string both read as "" here.
    return v.isNull() ? QString() : v.toString();
}

QString Recordset::text(const QString &name) const {
    return text(indexOf(name));
}

double Recordset::number(const QString &name) const {
    return number(indexOf(name));
}

double Recordset::number(int index) const {
    // A value the driver already gives as a number is that number; its text would read back
    // the same.
    const QVariant v = value(index);
    // Integer and double values convert directly. Everything else (text, decimals, NULL) goes
    // through the leading-number rule, and NULL gives 0.
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double number = v.toDouble();
        return std::isfinite(number) ? number : 0.0; // "inf" has no leading number
    }
    default:
        return v.isNull() ? 0.0 : leadingNumber(v.toString());
    }
}

namespace {
QString nextConnectionName() {
    // The counter is atomic, so connections built on different threads still get distinct names
    // such as "krv-0" and "krv-1". Qt keys its connection registry by these names.
    static QAtomicInt counter;
    return QStringLiteral("krv-%1").arg(counter.fetchAndAddRelaxed(1));
}

// libpq prints the server's notices (a warning before the server ends the connection, ...)
// on standard error itself; they go through the program's message handler instead.
void noticeToHandler(void *, const char *message) {
    // trimmed() drops the line break libpq ends its message with.
    qWarning().noquote() << QString::fromUtf8(message).trimmed();
}

void routeServerNotices(const QSqlDatabase &db) {
    // Only a PostgreSQL connection looks libpq up: loading it costs another engine's start-up.
    void *connection = libpqConnection(db);
    if (!connection)
        return;
    // The processor is installed only when LibPq resolved all it needs; otherwise notices stay as
    // libpq prints them.
    if (const LibPq &pq = LibPq::get(); pq.complete)
        pq.setNoticeProcessor(connection, &noticeToHandler, nullptr);
}
} // namespace

// Initialization order matters: m_setup reads m_connectionString and m_dialect reads m_setup,
// matching their declaration order.
AdoConnection::AdoConnection(QString connectionString)
    : m_connectionString(std::move(connectionString)), m_name(nextConnectionName()),
      m_setup(driverSetupFor(m_connectionString)),
      m_dialect(dialectForKey(providerKey(m_connectionString, m_setup.providerName))) {}

QString AdoConnection::quoteDate(const QVariant &value) const {
    return quoteDateIn(value, m_dialect.dbType, m_dialect.dateQuote);
}

AdoConnection::~AdoConnection() {
    // close() keeps the Qt registration; only here is it removed, after the handle that close()
    // took has left scope.
    close();
    QSqlDatabase::removeDatabase(m_name);
}

namespace {
// ODBC drivers set the process's locale while they connect (psqlODBC and FreeTDS call
// setlocale), and setlocale is not safe beside another thread's call: stores read side by side
// would free the locale name one driver is still reading. Only the connecting is one at a
// time; the connections then run side by side.
bool openSerialized(QSqlDatabase &db) {
    // Only ODBC opens take the process-wide lock; other drivers open concurrently.
    if (db.driverName() != u"QODBC")
        return db.open();
    static std::mutex connecting;
    const std::lock_guard<std::mutex> lock(connecting);
    return db.open();
}
} // namespace

bool AdoConnection::open(int loginTimeoutSeconds) {
    m_lastError.clear();
    // A setup error (missing driver, unknown provider) fails before anything is registered with
    // Qt.
    if (!m_setup.error.isEmpty()) {
        m_lastError = m_setup.error;
        return false;
    }
    // Reopening reuses the existing registration rather than adding a duplicate name.
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? QSqlDatabase::database(m_name, false)
                          : QSqlDatabase::addDatabase(m_setup.qtDriver, m_name);
    db.setDatabaseName(m_setup.databaseName);
    if (!m_setup.host.isEmpty())
        db.setHostName(m_setup.host);
    if (m_setup.port > 0)
        db.setPort(m_setup.port);
    db.setUserName(m_setup.user);
    db.setPassword(m_setup.password);
    QString options = m_setup.connectOptions;
    // For PostgreSQL and ODBC the argument replaces the setup's options entirely; open(9) on
    // PostgreSQL gives "connect_timeout=9". SQLite keeps its URI and busy-timeout options.
    if (m_setup.qtDriver == u"QPSQL")
        options = QStringLiteral("connect_timeout=%1").arg(loginTimeoutSeconds);
    else if (m_setup.qtDriver == u"QODBC")
        options = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginTimeoutSeconds);
    db.setConnectOptions(options);
    if (!openSerialized(db)) {
        m_lastError = db.lastError().text();
        return false;
    }
    routeServerNotices(db);
    return true;
}

bool AdoConnection::isOpen() const {
    // The registry is checked first so that a connection never opened reads as closed.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void AdoConnection::close() {
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
}

QString AdoConnection::embeddedFile() const {
    // databaseName is a file URL carrying "?mode=rw"; toLocalFile() yields the plain path without
    // that query.
    return isEmbedded() ? QUrl(m_setup.databaseName).toLocalFile() : QString();
}

QString AdoConnection::property(const QString &name) const {
    // For PostgreSQL this is the host chosen by driverSetupFor, not the raw key's text.
    if (name.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
        return m_setup.dataSource;
    return ConnectionString(m_connectionString).value(name);
}

QSqlDatabase AdoConnection::database() const {
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery AdoConnection::run(const SqlText &sql) {
    if (!isOpen())
        raiseError(3709, QStringLiteral("The connection cannot be used to perform this operation. "
                                        "It is either closed or invalid in this context."));
    QSqlQuery query(database());
    query.setForwardOnly(true);
    bool ok = false;
    // Without values the statement runs directly. With values it is prepared and bound by
    // position, and a failed prepare skips exec through ok && exec().
    if (sql.values().isEmpty()) {
        ok = query.exec(sql.statement());
    } else {
        ok = query.prepare(sql.statement());
        for (const QVariant &v : sql.values())
            query.addBindValue(v);
        ok = ok && query.exec();
    }
    if (!ok) {
        // The trimmed message is kept for lastError() before raising, so callers that catch the
        // error can still read it.
        m_lastError = query.lastError().text().trimmed();
        raiseError(errnum::kStatementFailure, m_lastError);
    }
    return query;
}

Recordset AdoConnection::query(const SqlText &sql) {
    return Recordset(run(sql));
}

void AdoConnection::execute(const SqlText &sql) {
    // The result is released at once, since execute returns nothing.
    run(sql).finish();
}

bool AdoConnection::tryExecute(const SqlText &sql) {
    try {
        execute(sql);
        return true;
    } catch (const KrvError &) {
        return false;
    }
}

namespace {
// The engine caps the map at its own limit (2 GB in common builds); past that the file is read
// as before.
constexpr qint64 kMapAsMuchAsAllowed = Q_INT64_C(1) << 40;

SqlText mapSizeSql(qint64 bytes) {
    return SqlText() << "PRAGMA mmap_size=" << QString::number(bytes);
}
} // namespace

bool onLocalDisk(const QString &path) {
    static const QSet<QByteArray> localDisks{"ext2", "ext3",  "ext4",  "xfs",    "btrfs",
                                             "f2fs", "zfs",   "jfs",   "tmpfs",  "overlay",
                                             "vfat", "exfat", "ntfs3", "hfsplus"};
    const QStorageInfo storage(path);
    // An invalid storage or any type outside the list (network shares, FUSE) gives false.
    return storage.isValid() && localDisks.contains(storage.fileSystemType());
}

MappedReads::MappedReads(AdoConnection &connection) : m_connection(connection) {
    if (!connection.isEmbedded() || !onLocalDisk(connection.embeddedFile()))
        return;
    try {
        const auto previous =
            static_cast<qint64>(connection.query(SqlText("PRAGMA mmap_size")).number(0));
        connection.execute(mapSizeSql(kMapAsMuchAsAllowed));
        // m_previous is set only after the new size was accepted, so the destructor restores only
        // a setting this object changed.
        m_previous = previous;
    } catch (const KrvError &) {
        // A closed connection or an engine that refuses: read as before.
    }
}

MappedReads::~MappedReads() {
    if (m_previous)
        m_connection.tryExecute(mapSizeSql(*m_previous));
}

bool ConnectADO(const QString &connectionString, std::unique_ptr<AdoConnection> &connection,
                std::optional<int> commandTimeout) {
    constexpr int kRetries = 3;
    // retry runs 0 to 3, giving four attempts. A failure at retry 3 breaks before logging or
    // waiting, so there are three log lines ("Retry count = 1" to "3") and three one-second
    // pauses.
    for (int retry = 0;; ++retry) {
        // Each attempt replaces the previous object, destroying and unregistering it. After the
        // last failure the variable holds the unopened connection whose lastError() is logged.
        connection = std::make_unique<AdoConnection>(connectionString);
        connection->setCommandTimeout(commandTimeout.value_or(0));
        if (connection->open(9))
            return true;
        if (retry >= kRetries)
            break;
        WriteLog(QStringLiteral("Retry count = ") + QString::number(retry + 1));
        Wait(1);
    }
    WriteErrLogSilent(QStringLiteral("ConnectADO:") + connectionString,
                      ErrInfo{errnum::kProviderFailure, connection->lastError()});
    return false;
}

} // namespace krv
