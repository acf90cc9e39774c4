/*
 * Implements the generator's two places for data behind Backend: SQLite files in the site's DAT
 * folder, and databases on a PostgreSQL server named from a prefix. Each backend creates or opens
 * Database objects for the head office, the main menu and each store, tells whether a catalog's
 * databases all exist, removes them, and builds the connection strings the program is given, with
 * "[DBNAME]" standing for the store number in the store template. The PostgreSQL backend holds one
 * maintenance connection to the server's postgres database, through which it lists, drops and
 * creates databases. Callers get a backend only from sqliteBackend or postgresBackend.
 */
#include "Backend.h"

#include "basADODB/ConnectionString.h"

#include <QDir>
#include <QSqlQuery>

namespace krv::demo {
namespace {

// Embedded SQLite: files in DAT, named in connection strings relative to the program folder,
// which is the current folder when the program runs.
class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(const SitePaths &site) : m_site(site) {}
    QString describe() const override { return QStringLiteral("sqlite"); }
    SchemaDialect dialect() const override { return SchemaDialect::SQLite; }
    // Deletes every store file plus the two fixed files; a file that is not there is passed over,
    // as the result of remove is not checked.
    void removeData() override {
        QDir dat(m_site.dat);
        QStringList files = dat.entryList({QStringLiteral("STORE*.DB")}, QDir::Files);
        files << QStringLiteral("KRVHQ.DB") << QStringLiteral("YGMENU.DB");
        for (const QString &f : files)
            dat.remove(f);
    }
    // All files must be SQLite files: the head office, the menu and one per store of the catalog;
    // the first one missing answers false.
    bool dataPresent(const Catalog &catalog) override {
        if (!isSqliteFile(file(QStringLiteral("KRVHQ.DB"))) ||
            !isSqliteFile(file(QStringLiteral("YGMENU.DB"))))
            return false;
        for (const Store &s : catalog.stores)
            if (!isSqliteFile(file(storeFile(s.compNo))))
                return false;
        return true;
    }
    std::unique_ptr<Database> createHeadOffice() override {
        return Database::createSqlite(file(QStringLiteral("KRVHQ.DB")));
    }
    std::unique_ptr<Database> openHeadOffice() override {
        return Database::openSqlite(file(QStringLiteral("KRVHQ.DB")));
    }
    std::unique_ptr<Database> createMenu() override {
        return Database::createSqlite(file(QStringLiteral("YGMENU.DB")));
    }
    std::unique_ptr<Database> createStore(const QString &compNo) override {
        return Database::createSqlite(file(storeFile(compNo)));
    }
    QString headOfficeConnection() const override { return source(QStringLiteral("KRVHQ.DB")); }
    QString menuConnection() const override { return source(QStringLiteral("YGMENU.DB")); }
    // The placeholder goes where the store number would: "Provider=SQLite;Data
    // Source=../DAT/STORE[DBNAME].DB".
    QString storeTemplate() const override { return source(storeFile(QStringLiteral("[DBNAME]"))); }
    QString password() const override { return QLatin1String(Identity::kPassword); }

private:
    // Store "001" is kept in STORE001.DB.
    static QString storeFile(const QString &compNo) {
        return QStringLiteral("STORE") + compNo + QStringLiteral(".DB");
    }
    QString file(const QString &name) const { return m_site.dat + QLatin1Char('/') + name; }
    static QString source(const QString &name) {
        return QStringLiteral("Provider=SQLite;Data Source=../DAT/") + name;
    }
    SitePaths m_site;
};

// A PostgreSQL server: one database for the head office, one for the main menu and one per
// store, all named from a prefix.
class PostgresBackend : public Backend {
public:
    PostgresBackend(const QString &server, const QString &prefix, bool odbc)
        : m_prefix(prefix), m_odbc(odbc) {
        QString text = server;
        // A bare "Host=...;Port=..." text gets a PostgreSQL provider so driverSetupFor can read
        // it; an explicit Provider is kept and must still lead to QPSQL.
        if (!ConnectionString(text).has(QStringLiteral("Provider")))
            text.prepend(QStringLiteral("Provider=PostgreSQL;"));
        const DriverSetup setup = driverSetupFor(text);
        // Anything that does not resolve to the QPSQL driver with a host is refused before any
        // connection is tried.
        if (setup.qtDriver != u"QPSQL" || setup.host.isEmpty())
            throw GenerationError(
                QStringLiteral("--pg needs a PostgreSQL server, e.g. "
                               "\"Host=127.0.0.1;Port=5432;Username=postgres\": ") +
                server);
        // A port of zero or less falls back to 5432, an empty user to postgres.
        m_server = {setup.host, setup.port > 0 ? setup.port : 5432, setup.user, setup.password};
        if (m_server.user.isEmpty())
            m_server.user = QStringLiteral("postgres");
        // Connects to the server's postgres database, since the generator's own databases may not
        // exist yet; this connection lists, drops and creates them.
        m_maintenance = Database::openPostgres(m_server, QStringLiteral("postgres"));
        // "database ... does not exist, skipping" is no news here.
        m_maintenance->exec(QStringLiteral("SET client_min_messages = warning"));
    }
    QString describe() const override {
        return QStringLiteral("postgresql %1:%2 %3")
            .arg(m_server.host)
            .arg(m_server.port)
            .arg(m_prefix);
    }
    SchemaDialect dialect() const override { return SchemaDialect::PostgreSQL; }
    // Drops only what existingDatabases reports, so other databases on the server stay; FORCE ends
    // other sessions still using them.
    void removeData() override {
        for (const QString &name : existingDatabases())
            m_maintenance->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name +
                                QStringLiteral(" WITH (FORCE)"));
    }
    bool dataPresent(const Catalog &catalog) override {
        const QStringList existing = existingDatabases();
        if (!existing.contains(headOfficeName()) || !existing.contains(menuName()))
            return false;
        for (const Store &s : catalog.stores)
            if (!existing.contains(storeName(s.compNo)))
                return false;
        return true;
    }
    std::unique_ptr<Database> createHeadOffice() override { return create(headOfficeName()); }
    // Returns nullptr when the database is missing, as the interface asks, instead of letting the
    // connection fail.
    std::unique_ptr<Database> openHeadOffice() override {
        if (!existingDatabases().contains(headOfficeName()))
            return nullptr;
        return Database::openPostgres(m_server, headOfficeName());
    }
    std::unique_ptr<Database> createMenu() override { return create(menuName()); }
    std::unique_ptr<Database> createStore(const QString &compNo) override {
        return create(storeName(compNo));
    }
    QString headOfficeConnection() const override { return connection(headOfficeName(), false); }
    QString menuConnection() const override { return connection(menuName(), true); }
    // Always the native provider form, whatever m_odbc says; with prefix "krv" the database is
    // "krv_store[DBNAME]".
    QString storeTemplate() const override {
        return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
            .arg(m_server.host)
            .arg(m_server.port)
            .arg(storeName(QStringLiteral("[DBNAME]")), m_server.user);
    }
    // Without a server password the program is given Identity::kPassword.
    QString password() const override {
        return m_server.password.isEmpty() ? QLatin1String(Identity::kPassword) : m_server.password;
    }

private:
    QString headOfficeName() const { return m_prefix + QStringLiteral("_hq"); }
    QString menuName() const { return m_prefix + QStringLiteral("_menu"); }
    QString storeName(const QString &compNo) const {
        return m_prefix + QStringLiteral("_store") + compNo;
    }
    // The menu's string carries its password when the server needs one: nothing appends it.
    QString connection(const QString &database, bool withPassword) const {
        // The ODBC form and the native form carry the same host, port, database and user under
        // different key names.
        QString text =
            m_odbc ? QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=%1;"
                                    "Port=%2;Database=%3;UID=%4")
                   : QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4");
        text = text.arg(m_server.host).arg(m_server.port).arg(database, m_server.user);
        // Only the menu string gets the password here; the head office string has it appended
        // elsewhere, as the interface notes.
        if (withPassword && !m_server.password.isEmpty())
            text += QStringLiteral(";Password=") + m_server.password;
        return text;
    }
    // The generator's own databases: the prefix's head office, menu and store databases only.
    QStringList existingDatabases() {
        QSqlQuery q(m_maintenance->handle());
        // Matches the head office and menu names exactly, and store names as the store prefix
        // followed by digits only.
        q.prepare(QStringLiteral(
            "SELECT datname FROM pg_database WHERE datname IN (?, ?) "
            "OR (left(datname, ?) = ? AND substr(datname, ?) ~ '^[0-9]+$') ORDER BY datname"));
        // An empty store number gives the bare store prefix, e.g. "krv_store" (9 characters);
        // left(datname, 9) must equal it and substr(datname, 10) must be all digits, so
        // "krv_store001" matches and "krv_storeX" does not.
        const QString storePrefix = storeName(QString());
        // The order of these values follows the five placeholders: two names, prefix length,
        // prefix, then the position just after the prefix.
        for (const QVariant &v :
             QVariantList{headOfficeName(), menuName(), static_cast<int>(storePrefix.size()),
                          storePrefix, static_cast<int>(storePrefix.size()) + 1})
            q.addBindValue(v);
        if (!q.exec())
            throw GenerationError(QStringLiteral("cannot list the databases of ") + describe());
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    // Any existing database of that name is dropped first, so its data is lost; the new one is
    // created as UTF8, then opened on a connection of its own.
    std::unique_ptr<Database> create(const QString &name) {
        m_maintenance->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name +
                            QStringLiteral(" WITH (FORCE)"));
        m_maintenance->exec(QStringLiteral("CREATE DATABASE ") + name +
                            QStringLiteral(" ENCODING 'UTF8'"));
        return Database::openPostgres(m_server, name);
    }
    PgServer m_server;
    QString m_prefix;
    bool m_odbc = false;
    std::unique_ptr<Database> m_maintenance;
};

} // namespace

// The only ways to obtain a backend; the concrete classes stay local to this file.
std::unique_ptr<Backend> sqliteBackend(const SitePaths &site) {
    return std::make_unique<SqliteBackend>(site);
}

std::unique_ptr<Backend> postgresBackend(const QString &server, const QString &prefix, bool odbc) {
    return std::make_unique<PostgresBackend>(server, prefix, odbc);
}

} // namespace krv::demo
