/*
 * Takes ADO-style connection strings apart into an ordered list of key/value entries, and maps
 * them to the Qt driver settings AdoConnection uses. driverSetupFor picks a branch by the
 * Provider's case-insensitive prefix. SQLite stores, and Jet files that are really SQLite, become
 * read-write file URIs. PostgreSQL gets its host and port split apart, while SQL Server and
 * generic ODBC are rewritten as ODBC connection strings. Unusable cases fill DriverSetup::error
 * instead, and AdoConnection::open reports it without connecting.
 */
#include "basADODB/ConnectionString.h"

#include "basBase/ConnectionText.h"
#include "platform/ProgramInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>

namespace krv {

// Each pass finds the next "=" from i. The text before it, trimmed, is the key, and
// readConnectionValue reads the value after it and reports where the value ends, from which the
// scan resumes. Repeated keys are all kept in order.
ConnectionString::ConnectionString(const QString &text) {
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
        // Trailing text with no "=" is dropped.
        if (eq < 0)
            break;
        // "junk;User=x" skips "junk" and reads only User.
        if (semicolon >= 0 && semicolon < eq) { // a piece without "=" names nothing
            i = semicolon + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        const ConnectionValue value = readConnectionValue(text, eq + 1);
        // A piece such as "=x" has an empty key and is dropped.
        if (!key.isEmpty())
            m_entries.append({key, value.value});
        i = value.end + 1;
    }
}

bool ConnectionString::has(const QString &key) const {
    for (const Entry &e : m_entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ConnectionString::value(const QString &key) const {
    // A later repetition wins: the password the start-up appends comes last.
    QString found;
    for (const Entry &e : m_entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            found = e.value;
    return found;
}

// The first present key wins even when its value is empty: {"Host","Server"} on "Host=;Server=db"
// gives "".
QString ConnectionString::firstOf(std::initializer_list<const char *> keys) const {
    for (const char *key : keys)
        if (has(QLatin1String(key)))
            return value(QLatin1String(key));
    return {};
}

// Every repetition of the key is removed, and each kept pair is followed by ";".
QString ConnectionString::without(const QString &key) const {
    QString out;
    for (const Entry &e : m_entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        out += odbcPair(e.key, e.value) + QLatin1Char(';');
    }
    return out;
}

bool isSqliteFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An unreadable or shorter file fails this comparison and reads as not SQLite.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

namespace {
bool startsWith(const QString &text, const char *prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

QString odbcDriverInstalled(std::initializer_list<const char *> names) {
    // unixODBC lists installed drivers in odbcinst.ini; asking the driver manager would need
    // the ODBC headers, so the list is read the same way the tools do.
    QStringList files;
    // ODBCSYSINI's file is searched before the system one. Within the first readable file that
    // names any of them, the earlier name in the list wins.
    const QString sysIni = qEnvironmentVariable("ODBCSYSINI");
    if (!sysIni.isEmpty())
        files << sysIni + QStringLiteral("/odbcinst.ini");
    files << QStringLiteral("/etc/odbcinst.ini");
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const char *name : names)
            if (text.contains(QLatin1Char('[') + QLatin1String(name) + QLatin1Char(']'),
                              Qt::CaseInsensitive))
                return QLatin1String(name);
    }
    return {};
}

// "file" relative to the current folder, as the file system sees it, with native separators.
QString localFile(const QString &dataSource) {
    return QFileInfo(platform::toNativeSeparators(dataSource)).absoluteFilePath();
}

void setupSqlite(DriverSetup &setup, const QString &file) {
    setup.qtDriver = QStringLiteral("QSQLITE");
    // Read-write without create: a wrong path or a missing store database must read as
    // "cannot connect", never as a new empty database.
    QUrl url = QUrl::fromLocalFile(file);
    url.setQuery(QStringLiteral("mode=rw"));
    setup.databaseName = url.toString(QUrl::FullyEncoded);
    // The URI flag is what makes the "mode=rw" query take effect; the busy timeout is Qt's, in
    // milliseconds.
    setup.connectOptions = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=9000");
}

void setupPostgres(DriverSetup &setup, const ConnectionString &cs) {
    setup.qtDriver = QStringLiteral("QPSQL");
    setup.providerName = QStringLiteral("PostgreSQL");
    QString host = cs.firstOf({"Host", "Server", "Data Source"});
    QString port = cs.value(QStringLiteral("Port"));
    // "db:5433" with no Port key gives host "db" and port "5433". With a Port key the host is left
    // as written.
    if (port.isEmpty() && host.contains(QLatin1Char(':'))) {
        port = host.section(QLatin1Char(':'), 1);
        host = host.section(QLatin1Char(':'), 0, 0);
    }
    setup.host = host;
    // A non-numeric port converts to 0, and AdoConnection::open sets a port only when it is above
    // 0.
    setup.port = port.isEmpty() ? -1 : port.toInt();
    setup.databaseName = cs.firstOf({"Database", "Location", "Initial Catalog"});
    setup.user = cs.firstOf({"User ID", "Username", "User Name", "UID", "User"});
    setup.password = cs.firstOf({"Password", "PWD"});
    // AdoConnection::open replaces this with its own login timeout.
    setup.connectOptions = QStringLiteral("connect_timeout=9");
}
} // namespace

DriverSetup driverSetupFor(const QString &connectionString) {
    const ConnectionString cs(connectionString);
    DriverSetup setup;
    const QString provider = cs.value(QStringLiteral("Provider"));
    // Read before the branches, so every provider reports the raw value except PostgreSQL, which
    // overwrites it with the host.
    setup.dataSource = cs.value(QStringLiteral("Data Source"));

    if (startsWith(provider, "SQLite")) {
        setup.providerName = QStringLiteral("SQLite");
        setupSqlite(setup, localFile(setup.dataSource));
    } else if (startsWith(provider, "PostgreSQL") ||
               (provider.isEmpty() && cs.has(QStringLiteral("Host")))) {
        setupPostgres(setup, cs);
        setup.dataSource = setup.host;
    } else if (startsWith(provider, "Microsoft.Jet.OLEDB")) {
        setup.providerName = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
        const QString file = localFile(setup.dataSource);
        // Jet files that are SQLite files open directly. Otherwise an MDB Tools ODBC driver is
        // needed, and without one setup.error is set.
        if (isSqliteFile(file)) {
            setupSqlite(setup, file);
        } else if (const QString driver = odbcDriverInstalled({"MDBTools", "MDBToolsODBC"});
                   !driver.isEmpty()) {
            setup.qtDriver = QStringLiteral("QODBC");
            setup.databaseName = QStringLiteral("Driver={") + driver + QStringLiteral("};DBQ=") +
                                 file + QLatin1Char(';');
        } else {
            setup.error =
                QStringLiteral("無法開啟 Access 資料庫 (未安裝 MDB Tools ODBC 驅動程式): ") + file;
        }
    } else if (startsWith(provider, "SQLOLEDB")) {
        setup.providerName = QStringLiteral("SQLOLEDB.1");
        setup.qtDriver = QStringLiteral("QODBC");
        QString server = setup.dataSource;
        QString port;
        // "srv,1433" gives server "srv" and port "1433".
        if (server.contains(QLatin1Char(','))) {
            port = server.section(QLatin1Char(','), 1);
            server = server.section(QLatin1Char(','), 0, 0);
        }
        QStringList pairs = {QStringLiteral("Driver={FreeTDS}"),
                             odbcPair(QStringLiteral("Server"), server)};
        if (!port.isEmpty())
            pairs << odbcPair(QStringLiteral("Port"), port);
        pairs << odbcPair(QStringLiteral("Database"), cs.value(QStringLiteral("Initial Catalog")))
              << odbcPair(QStringLiteral("UID"), cs.firstOf({"User ID", "UID"}))
              << odbcPair(QStringLiteral("PWD"), cs.firstOf({"Password", "PWD"}))
              << QStringLiteral("TDS_Version=auto;ClientCharset=UTF-8;");
        // The last piece already ends in ";", so the joined string ends in one too.
        setup.databaseName = pairs.join(QLatin1Char(';'));
        setup.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=9");
    } else if (startsWith(provider, "MSDAORA")) {
        setup.providerName = QStringLiteral("MSDAORA.1");
        if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) {
            setup.qtDriver = QStringLiteral("QOCI");
            setup.databaseName = setup.dataSource;
            setup.user = cs.firstOf({"User ID", "UID"});
            setup.password = cs.firstOf({"Password", "PWD"});
        } else {
            setup.error = QStringLiteral("無法連接 Oracle 資料庫: 未安裝 Oracle 驅動程式 (QOCI)");
        }
    } else if (provider.isEmpty() || startsWith(provider, "MSDASQL")) {
        setup.providerName = QStringLiteral("MSDASQL.1");
        setup.qtDriver = QStringLiteral("QODBC");
        // The caller's string minus Provider goes to the ODBC driver as is.
        setup.databaseName = cs.without(QStringLiteral("Provider"));
        setup.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=9");
    } else {
        setup.providerName = provider;
        setup.error = QStringLiteral("不支援的資料提供者: ") + provider;
    }
    // Checked only when no earlier error was set, so the first reason found is the one kept.
    if (setup.error.isEmpty() && !QSqlDatabase::isDriverAvailable(setup.qtDriver))
        setup.error = QStringLiteral("資料庫驅動程式未安裝: ") + setup.qtDriver;
    return setup;
}

} // namespace krv
