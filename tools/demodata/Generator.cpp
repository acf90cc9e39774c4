#include "Generator.h"

#include "Bulk.h"
#include "Catalog.h"
#include "Sales.h"
#include "Site.h"
#include "basADODB/ConnectionString.h"
#include "basADODB/Schema.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <memory>

namespace krv::demo {
namespace {

QString sqlDate(const QDate &day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// Where the generated databases live and how the program is told to reach them.
class Backend {
public:
    virtual ~Backend() = default;
    virtual QString describe() const = 0;
    virtual SchemaDialect dialect() const = 0;
    virtual void removeData() = 0;
    virtual bool dataPresent(const Catalog &catalog) = 0;
    virtual std::unique_ptr<Database> createHeadOffice() = 0;
    virtual std::unique_ptr<Database> openHeadOffice() = 0; // nullptr when there is none
    virtual std::unique_ptr<Database> createMenu() = 0;
    virtual std::unique_ptr<Database> createStore(const QString &compNo) = 0;
    virtual QString headOfficeConnection() const = 0; // without password: it is appended
    virtual QString menuConnection() const = 0;
    virtual QString storeTemplate() const = 0; // holds "[DBNAME]"
    virtual QString password() const = 0;
};

// Embedded SQLite: files in DAT, named in connection strings relative to the program folder,
// which is the current folder when the program runs.
class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(const SitePaths &site) : m_site(site) {}
    QString describe() const override { return QStringLiteral("sqlite"); }
    SchemaDialect dialect() const override { return SchemaDialect::SQLite; }
    void removeData() override {
        QDir dat(m_site.dat);
        QStringList files = dat.entryList({QStringLiteral("STORE*.DB")}, QDir::Files);
        files << QStringLiteral("KRVHQ.DB") << QStringLiteral("YGMENU.DB");
        for (const QString &f : files)
            dat.remove(f);
    }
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
    QString storeTemplate() const override { return source(storeFile(QStringLiteral("[DBNAME]"))); }
    QString password() const override { return QLatin1String(Identity::kPassword); }

private:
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
        if (!ConnectionString(text).has(QStringLiteral("Provider")))
            text.prepend(QStringLiteral("Provider=PostgreSQL;"));
        const DriverSetup setup = driverSetupFor(text);
        if (setup.qtDriver != u"QPSQL" || setup.host.isEmpty())
            throw GenerationError(
                QStringLiteral("--pg needs a PostgreSQL server, e.g. "
                               "\"Host=127.0.0.1;Port=5432;Username=postgres\": ") +
                server);
        m_server = {setup.host, setup.port > 0 ? setup.port : 5432, setup.user, setup.password};
        if (m_server.user.isEmpty())
            m_server.user = QStringLiteral("postgres");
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
    QString storeTemplate() const override {
        return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
            .arg(m_server.host)
            .arg(m_server.port)
            .arg(storeName(QStringLiteral("[DBNAME]")), m_server.user);
    }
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
        QString text =
            m_odbc ? QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=%1;"
                                    "Port=%2;Database=%3;UID=%4")
                   : QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4");
        text = text.arg(m_server.host).arg(m_server.port).arg(database, m_server.user);
        if (withPassword && !m_server.password.isEmpty())
            text += QStringLiteral(";Password=") + m_server.password;
        return text;
    }
    // The generator's own databases: the prefix's head office, menu and store databases only.
    QStringList existingDatabases() {
        QSqlQuery q(m_maintenance->handle());
        q.prepare(QStringLiteral(
            "SELECT datname FROM pg_database WHERE datname IN (?, ?) "
            "OR (left(datname, ?) = ? AND substr(datname, ?) ~ '^[0-9]+$') ORDER BY datname"));
        const QString storePrefix = storeName(QString());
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

// The main-menu database: the demo user and the rights of a few groups.
void writeMenu(Database &db, SchemaDialect dialect) {
    db.exec(menuSchema(dialect));
    db.begin();
    const QString app = QLatin1String(Identity::kApplicationId);
    const QList<QStringList> users = {
        {QLatin1String(Identity::kUserId), QString::fromUtf8(Identity::kUserName)},
        {QStringLiteral("STAFF01"), QStringLiteral("門市人員")},
        {QStringLiteral("AUDIT"), QStringLiteral("稽核人員")}};
    for (const QStringList &u : users)
        db.exec(QStringLiteral("INSERT INTO YG_User (UserID, UserName) VALUES (?, ?)"),
                {u[0], u[1]});
    // group, program, run, add, delete, update, query, print
    const QList<QStringList> rights = {
        {QLatin1String(Identity::kGroupId), QStringLiteral("KRV0402"), "Y", "Y", "Y", "Y", "Y",
         "Y"},
        {QLatin1String(Identity::kGroupId), QStringLiteral("KRV0401"), "Y", "Y", "Y", "Y", "Y",
         "Y"},
        {QStringLiteral("STAFF"), QStringLiteral("KRV0402"), "N", "N", "N", "N", "Y", "N"},
        {QStringLiteral("AUDIT"), QStringLiteral("KRV0402"), "Y", "N", "N", "N", "Y", "Y"},
    };
    for (const QStringList &r : rights)
        db.exec(QStringLiteral(
                    "INSERT INTO YG_Right (GrpID, APID, ProgID, RFlag, AFlag, DFlag, UFlag, QFlag, "
                    "PFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r[0], app, r[1], r[2], r[3], r[4], r[5], r[6], r[7]});
    db.commit();
}

// Everything of the head office but the daily summary.
void writeHeadOfficeMaster(Database &db, const Catalog &catalog, const Backend &backend) {
    db.begin();
    // Columns of our own beside the ones the program reads: a store's name, an item's price.
    db.exec({QStringLiteral("ALTER TABLE store ADD COLUMN StoreName varchar(40)"),
             QStringLiteral("ALTER TABLE menuitem ADD COLUMN Price numeric(10,2)")});
    {
        BulkInsert codes(db, QStringLiteral("xxCode"), {"CodeType", "Code", "Dscp"});
        for (const Department &d : catalog.departments)
            if (d.listed)
                codes.add(QStringLiteral("KPTYPE"), d.code, d.name);
        const char *payments[][2] = {{"01", "現金"}, {"02", "信用卡"}, {"03", "悠遊卡"}};
        for (const auto &[code, name] : payments)
            codes.add(QStringLiteral("PAYTYPE"), QString::fromUtf8(code), QString::fromUtf8(name));
        codes.flush();
    }
    {
        BulkInsert types(db, QStringLiteral("menutype"), {"TypeNo", "TypeName", "Remark"});
        for (const MenuType &t : catalog.menuTypes)
            types.add(t.typeNo, t.name, QString());
        types.flush();
        BulkInsert items(
            db, QStringLiteral("menuitem"),
            {"ItemNo", "ItemName", "ItemCode", "KPtype", "ImgFile", "Remark", "TypeNo", "Price"});
        for (const Item &i : catalog.items)
            items.add(i.itemNo, i.name, i.code, i.kpType, i.code + QStringLiteral(".jpg"),
                      i.weight > 0 ? QString() : QStringLiteral("季節限定, 未上市"), i.typeNo,
                      i.price);
        items.flush();
    }
    {
        BulkInsert stores(db, QStringLiteral("store"),
                          {"StoreID", "ZoneNo", "listno", "CompNo", "StoreName"});
        for (const Store &s : catalog.stores)
            stores.add(s.id, s.zone, s.listNo, s.compNo, s.name);
        stores.flush();
        BulkInsert rights(db, QStringLiteral("StoreRight"), {"storeid", "apid", "GrpID", "CFlag"});
        for (const StoreRightRow &r : catalog.storeRights)
            rights.add(r.storeId, r.apid, r.groupId, r.cflag);
        rights.flush();
    }
    db.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (?, ?)"),
            {QStringLiteral("LogoFile"), QLatin1String(kLogoFile)});
    db.exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (?, ?)"),
            {QStringLiteral("CompTel"), QStringLiteral("(02)2345-6789")});
    // The stores' system carries the store database template; the head office's own row is
    // there too, as in the suite's table, and is not the one a store connection takes.
    const QString pwd = scrambled(backend.password());
    db.exec(QStringLiteral("INSERT INTO yg_apsys (apid, adocntstr, dbpwd) VALUES (?, ?, ?)"),
            {QLatin1String(Identity::kApplicationId), backend.headOfficeConnection(), pwd});
    db.exec(QStringLiteral("INSERT INTO yg_apsys (apid, adocntstr, dbpwd) VALUES (?, ?, ?)"),
            {QLatin1String(Identity::kStoreSystemId), backend.storeTemplate(), pwd});
    db.commit();
}

struct Counts {
    qint64 summaryRows = 0;
    qint64 checks = 0;
    qint64 lines = 0;
};

// One store: its checks of the detail days into its own database, every day's summary into
// the head office.
void writeStore(std::size_t index, const Catalog &catalog, const SalesModel &sales,
                Backend &backend, BulkInsert &summary, const QDate &first, const QDate &last,
                const QDate &detailFrom, Counts &counts) {
    const Store &store = catalog.stores[index];
    const auto db = backend.createStore(store.compNo);
    const SplitSchema schema = splitSchema(storeSchema(backend.dialect()));
    db->exec(schema.tables);
    db->begin();
    {
        BulkInsert checks(*db, QStringLiteral("ocheck"),
                          {"checkno", "shiftID", "CheckAmt", "delmark", "opdate"});
        BulkInsert lines(
            *db, QStringLiteral("orderi"),
            {"refcheckno", "rno", "ItemName", "TypeNo", "Qty", "price", "Amt", "ServType"});
        const QString shifts[] = {QStringLiteral("1"), QStringLiteral("2")};
        const QString deleted = QStringLiteral("X");
        const QString kept = QStringLiteral("");
        StoreDay day;
        std::vector<DaySum> sums;
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            sales.simulate(index, d, day);
            if (day.checks.empty())
                continue;
            const QString date = sqlDate(d);
            if (d >= detailFrom) {
                const QString prefix = d.toString(QStringLiteral("yyMMdd"));
                for (const Check &c : day.checks) {
                    const QString checkNo =
                        prefix + QStringLiteral("%1").arg(c.number, 4, 10, QLatin1Char('0'));
                    checks.add(checkNo, shifts[c.shift - 1], c.amount, c.deleted ? deleted : kept,
                               date);
                    const QString service = serviceText(c.service);
                    for (int l = 0; l < c.lineCount; ++l) {
                        const Line &line = day.lines[static_cast<std::size_t>(c.firstLine + l)];
                        const Item &item = catalog.items[static_cast<std::size_t>(line.item)];
                        lines.add(checkNo, l + 1, item.name, QString::number(item.typeNo), line.qty,
                                  item.price, line.amount, service);
                    }
                }
                counts.checks += static_cast<qint64>(day.checks.size());
                counts.lines += static_cast<qint64>(day.lines.size());
            }
            sales.summarise(day, sums);
            for (const DaySum &s : sums) {
                const Item &item = catalog.items[static_cast<std::size_t>(s.item)];
                summary.add(date, store.id, item.kpType, item.name, s.qty, s.amount);
            }
            counts.summaryRows += static_cast<qint64>(sums.size());
        }
        checks.flush();
        lines.flush();
    }
    db->exec(schema.indexes);
    db->commit();
}

// What the data was generated from, kept in the head office itself and written last, so that
// an interrupted run or another run on the same databases is noticed.
using Stamp = QMap<QString, QString>;

Stamp stampFor(const Options &o, const QDate &first, const QDate &last) {
    return {
        {QStringLiteral("format"), QStringLiteral("1")},
        {QStringLiteral("seed"), QString::number(o.seed)},
        {QStringLiteral("stores"), QString::number(o.stores)},
        {QStringLiteral("items"), QString::number(o.items)},
        {QStringLiteral("first"), first.toString(Qt::ISODate)},
        {QStringLiteral("last"), last.toString(Qt::ISODate)},
        {QStringLiteral("detail_days"), QString::number(o.detailDays < 0 ? o.days : o.detailDays)}};
}

Stamp readStamp(Backend &backend) {
    Stamp stamp;
    try {
        const auto hq = backend.openHeadOffice();
        if (!hq)
            return stamp;
        QSqlQuery q(hq->handle());
        if (q.exec(QStringLiteral("SELECT InfoKey, InfoValue FROM krvdemo_info")))
            while (q.next())
                stamp.insert(q.value(0).toString(), q.value(1).toString());
    } catch (const GenerationError &) {
        stamp.clear();
    }
    return stamp;
}

void writeStamp(Database &hq, const Stamp &stamp) {
    hq.exec(QStringLiteral(
        "CREATE TABLE krvdemo_info (InfoKey varchar(20) PRIMARY KEY, InfoValue varchar(40))"));
    for (auto it = stamp.cbegin(); it != stamp.cend(); ++it)
        hq.exec(QStringLiteral("INSERT INTO krvdemo_info (InfoKey, InfoValue) VALUES (?, ?)"),
                {it.key(), it.value()});
}

void generateData(const Options &o, const Catalog &catalog, Backend &backend, const QDate &first,
                  const QDate &last, const Stamp &stamp, QTextStream &out) {
    QElapsedTimer timer;
    timer.start();
    backend.removeData();
    writeMenu(*backend.createMenu(), backend.dialect());

    const auto hq = backend.createHeadOffice();
    const SplitSchema schema = splitSchema(headOfficeSchema(backend.dialect()));
    hq->exec(schema.tables);
    writeHeadOfficeMaster(*hq, catalog, backend);

    const QDate detailFrom = o.detailDays < 0 ? first : last.addDays(1 - o.detailDays);
    const SalesModel sales(catalog, o.seed);
    Counts counts;
    hq->begin();
    {
        BulkInsert summary(*hq, QStringLiteral("ordersum"),
                           {"OPDate", "StoreID", "KPType", "ItemName", "Qty", "Amt"});
        const std::size_t storeCount = catalog.stores.size();
        const std::size_t step = std::max<std::size_t>(1, storeCount / 10);
        for (std::size_t i = 0; i < storeCount; ++i) {
            writeStore(i, catalog, sales, backend, summary, first, last, detailFrom, counts);
            if ((i + 1) % step == 0 || i + 1 == storeCount)
                out << QStringLiteral("  stores %1/%2, %3 summary rows, %4 s\n")
                           .arg(i + 1)
                           .arg(storeCount)
                           .arg(counts.summaryRows)
                           .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                    << Qt::flush;
        }
        summary.flush();
    }
    hq->commit();
    out << QStringLiteral("  indexing the head office...\n") << Qt::flush;
    hq->exec(schema.indexes);
    if (hq->isPostgres())
        hq->exec(QStringLiteral("ANALYZE"));
    writeStamp(*hq, stamp);
    out << QStringLiteral(
               "data: %1 ordersum rows, %2 checks with %3 lines in %4 store databases, %5 s\n")
               .arg(counts.summaryRows)
               .arg(counts.checks)
               .arg(counts.lines)
               .arg(catalog.stores.size())
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1);
}

std::unique_ptr<Backend> backendFor(const Options &o, const SitePaths &site) {
    if (o.pg.isEmpty())
        return std::make_unique<SqliteBackend>(site);
    return std::make_unique<PostgresBackend>(o.pg, o.pgPrefix, o.pgOdbc);
}

void writeSiteFiles(const Options &o, const SitePaths &site) {
    const bool haveIni = QFileInfo::exists(site.dat + QStringLiteral("/YGPARAM.INI"));
    if (o.force || !haveIni || !o.calendar.isEmpty())
        writeConfiguration(site, o.calendar.isEmpty() ? QStringLiteral("YYYY/MM/DD") : o.calendar);
    if (o.force || !isSqliteFile(site.bin + QStringLiteral("/YGMSG.MDB")))
        writeMessageCatalogue(site);
    if (o.force || !QFileInfo::exists(site.dat + QLatin1Char('/') + QLatin1String(kLogoFile)))
        drawLogo(site);
}

} // namespace

QString validate(const Options &o) {
    if (o.site.isEmpty())
        return QStringLiteral("--site DIR is required");
    if (o.stores < 1 || o.stores > 900)
        return QStringLiteral("--stores must be between 1 and 900");
    if (o.days < 1 || o.days > 3660)
        return QStringLiteral("--days must be between 1 and 3660");
    if (o.items < 8 || o.items > 5000)
        return QStringLiteral("--items must be between 8 and 5000");
    if (o.detailDays < -1 || o.detailDays > o.days)
        return QStringLiteral("--detail-days must be between 0 and --days");
    if (!o.end.isValid())
        return QStringLiteral("--end must be a date YYYY-MM-DD");
    static const QRegularExpression prefix(QStringLiteral("^[a-z][a-z0-9_]{0,40}$"));
    if (!prefix.match(o.pgPrefix).hasMatch())
        return QStringLiteral(
            "--pg-prefix must be lower-case letters, digits and '_', starting with a letter");
    if (o.pgOdbc && o.pg.isEmpty())
        return QStringLiteral("--pg-odbc needs --pg");
    return {};
}

void generate(const Options &o, QTextStream &out) {
    const SitePaths site(o.site);
    site.create();
    const QDate last = o.end;
    const QDate first = last.addDays(1 - o.days);
    const auto backend = backendFor(o, site);

    if (!o.handoffOnly) {
        writeSiteFiles(o, site);
        const Catalog catalog = buildCatalog(o.seed, o.stores, o.items, first, last);
        const Stamp wanted = stampFor(o, first, last);
        out << QStringLiteral("site: %1 (%2)\n").arg(site.root, backend->describe());
        if (!o.force && readStamp(*backend) == wanted && backend->dataPresent(catalog)) {
            out << QStringLiteral("data: up to date (seed %1, %2 stores, %3 to %4, %5 items); "
                                  "--force regenerates\n")
                       .arg(o.seed)
                       .arg(o.stores)
                       .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate))
                       .arg(o.items);
        } else {
            out << QStringLiteral(
                       "data: generating seed %1, %2 stores (+%3 closed), %4 to %5, %6 items\n")
                       .arg(o.seed)
                       .arg(o.stores)
                       .arg(catalog.stores.size() - static_cast<std::size_t>(o.stores))
                       .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate))
                       .arg(o.items)
                << Qt::flush;
            generateData(o, catalog, *backend, first, last, wanted, out);
        }
    }
    // The program takes these at every start and wipes part of them: always written again.
    writeHandOff({QLatin1String(Identity::kApplicationId), backend->headOfficeConnection(),
                  backend->password(), backend->menuConnection(), QLatin1String(Identity::kGroupId),
                  QLatin1String(Identity::kUserId)});
    out << QStringLiteral("hand-off: user %1, group %2, application %3 in %4\n")
               .arg(QLatin1String(Identity::kUserId), QLatin1String(Identity::kGroupId),
                    QLatin1String(Identity::kApplicationId), platform::settingsFolder());
}

} // namespace krv::demo
