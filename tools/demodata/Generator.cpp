/*
 * Generates a demo site: a main-menu database, the head-office master tables, one check database
 * per store and a daily item summary in the head office, then writes the hand-off. `generate`
 * works out the date range and picks SQLite or PostgreSQL. It skips regeneration when the stamp
 * stored in the head office equals the one built from the options and the backend reports the data
 * present. `generateData` wipes the old data, writes the menu and master tables, then walks the
 * stores in catalog order. Each store commits its own database, while all stores feed one summary
 * `BulkInsert` inside a single head-office transaction. Indexes, statistics and finally the stamp
 * follow the bulk load.
 */
#include "Generator.h"

#include "Backend.h"
#include "Sales.h"
#include "basADODB/ConnectionString.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <memory>

namespace krv::demo {
namespace {

// Midnight timestamp text, e.g. 2024-03-05 gives "2024-03-05 00:00:00"; `ocheck.opdate` and
// `ordersum.OPDate` both take it, so a day is written the same way in either database.
QString sqlDate(const QDate &day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The main-menu database: the demo user and the rights of a few groups.
void writeMenu(Database &db, SchemaDialect dialect) {
    // The schema is executed before the transaction; the three users and four right rows then go
    // in as one transaction.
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
    // Each row is group, program, then the six flags; the application id is slipped in between
    // group and program, so `r[1]` lands in `ProgID` and `r[2]`..`r[7]` in the flags.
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
        // Only listed departments get a `KPTYPE` code row; an unlisted one still appears as an
        // item's `kpType` and so in `ordersum`.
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
        // `ImgFile` is derived from the code, e.g. code "A01" gives "A01.jpg"; an item of weight 0
        // gets a Remark marking it as not yet on sale, others an empty Remark.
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
    // Both `yg_apsys` rows carry the same scrambled password of the backend.
    db.exec(QStringLiteral("INSERT INTO yg_apsys (apid, adocntstr, dbpwd) VALUES (?, ?, ?)"),
            {QLatin1String(Identity::kApplicationId), backend.headOfficeConnection(), pwd});
    db.exec(QStringLiteral("INSERT INTO yg_apsys (apid, adocntstr, dbpwd) VALUES (?, ?, ?)"),
            {QLatin1String(Identity::kStoreSystemId), backend.storeTemplate(), pwd});
    db.commit();
}

// Totals across all stores for the progress lines and the final report; `checks` and `lines` grow
// only on detail days, `summaryRows` on every day with checks.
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
    // The store database is keyed by the store's `compNo`, not its id.
    const auto db = backend.createStore(store.compNo);
    // Tables and indexes are split so the indexes are built only after the bulk rows are in.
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
        // Every day of the range is simulated, including those before `detailFrom`, because the
        // summary covers the whole range; `day` is reused across days.
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            sales.simulate(index, d, day);
            // A day without checks adds nothing to either database.
            if (day.checks.empty())
                continue;
            const QString date = sqlDate(d);
            if (d >= detailFrom) {
                const QString prefix = d.toString(QStringLiteral("yyMMdd"));
                for (const Check &c : day.checks) {
                    // Date prefix plus a four-digit zero-padded number, e.g. 2024-03-05 check 7
                    // gives "2403050007"; the same string links the `orderi` rows to their check.
                    const QString checkNo =
                        prefix + QStringLiteral("%1").arg(c.number, 4, 10, QLatin1Char('0'));
                    // `shift` indexes `shifts` from 1, so it must be 1 or 2; a deleted check gets
                    // "X" in `delmark`, a kept one an empty string.
                    checks.add(checkNo, shifts[c.shift - 1], c.amount, c.deleted ? deleted : kept,
                               date);
                    const QString service = serviceText(c.service);
                    for (int l = 0; l < c.lineCount; ++l) {
                        // A check's lines are a contiguous run of `day.lines` starting at
                        // `firstLine`; `rno` numbers them from 1 within the check.
                        const Line &line = day.lines[static_cast<std::size_t>(c.firstLine + l)];
                        const Item &item = catalog.items[static_cast<std::size_t>(line.item)];
                        lines.add(checkNo, l + 1, item.name, QString::number(item.typeNo), line.qty,
                                  item.price, line.amount, service);
                    }
                }
                counts.checks += static_cast<qint64>(day.checks.size());
                counts.lines += static_cast<qint64>(day.lines.size());
            }
            // The summary is drawn from the same simulated day as the detail.
            sales.summarise(day, sums);
            for (const DaySum &s : sums) {
                const Item &item = catalog.items[static_cast<std::size_t>(s.item)];
                // `summary` is the head office's inserter, shared by all stores and flushed only
                // by `generateData` after the last store.
                summary.add(date, store.id, item.kpType, item.name, s.qty, s.amount);
            }
            counts.summaryRows += static_cast<qint64>(sums.size());
        }
        // Sends the rows still buffered before the indexes are built and the store's transaction
        // commits.
        checks.flush();
        lines.flush();
    }
    db->exec(schema.indexes);
    db->commit();
}

// What the data was generated from, kept in the head office itself and written last, so that
// an interrupted run or another run on the same databases is noticed.
using Stamp = QMap<QString, QString>;

// `detail_days` is stored as `days` when it is -1. Since -1 and a value equal to `days` both start
// the detail at `first`, the two settings give equal stamps.
Stamp stampFor(const Options &o, const QDate &first, const QDate &last) {
    return {
        {QStringLiteral("format"), QStringLiteral("2")},
        {QStringLiteral("seed"), QString::number(o.seed)},
        {QStringLiteral("stores"), QString::number(o.stores)},
        {QStringLiteral("items"), QString::number(o.items)},
        {QStringLiteral("first"), first.toString(Qt::ISODate)},
        {QStringLiteral("last"), last.toString(Qt::ISODate)},
        {QStringLiteral("detail_days"), QString::number(o.detailDays < 0 ? o.days : o.detailDays)},
        {QStringLiteral("indexes"),
         o.plainIndexes ? QStringLiteral("plain") : QStringLiteral("demo")}};
}

// Missing head office, a failed query or a `GenerationError` all give an empty stamp; a wanted
// stamp always has eight entries, so an empty one never matches and the data is generated.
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

// Runs after the head office is fully indexed, so an interrupted generation leaves no stamp, and
// the next run regenerates.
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
    // Old databases go first; the head office, its `krvdemo_info` table and the store databases
    // are all created anew below.
    backend.removeData();
    writeMenu(*backend.createMenu(), backend.dialect());

    const auto hq = backend.createHeadOffice();
    const SplitSchema schema = splitSchema(headOfficeSchema(
        backend.dialect(), o.plainIndexes ? SummaryIndexes::Plain : SummaryIndexes::Demo));
    hq->exec(schema.tables);
    writeHeadOfficeMaster(*hq, catalog, backend);

    // E.g. last 2024-03-31 with 7 detail days gives 2024-03-25, the last seven days; 0 gives the
    // day after `last`, so no day gets checks; -1 gives `first`, every day.
    const QDate detailFrom = o.detailDays < 0 ? first : last.addDays(1 - o.detailDays);
    // One sales model from the catalog and seed serves all stores.
    const SalesModel sales(catalog, o.seed);
    Counts counts;
    // One transaction spans every store's summary rows; each store database commits on its own
    // inside `writeStore`.
    hq->begin();
    {
        BulkInsert summary(*hq, QStringLiteral("ordersum"),
                           {"OPDate", "StoreID", "KPType", "ItemName", "Qty", "Amt"});
        const std::size_t storeCount = catalog.stores.size();
        // Progress every tenth of the stores, e.g. 25 stores give step 2 and lines after 2, 4, …,
        // 24 and 25; under 10 stores every store reports.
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
    // Indexing after the commit keeps the bulk inserts free of index maintenance.
    hq->exec(schema.indexes);
    // Statistics, as on a maintained site: both planners choose their indexes by them, and
    // PostgreSQL reads from an index alone only what a vacuum has marked visible.
    hq->exec(hq->isPostgres() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    writeStamp(*hq, stamp);
    out << QStringLiteral(
               "data: %1 ordersum rows, %2 checks with %3 lines in %4 store databases, %5 s\n")
               .arg(counts.summaryRows)
               .arg(counts.checks)
               .arg(counts.lines)
               .arg(catalog.stores.size())
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1);
}

// An empty `--pg` means SQLite files under the site; otherwise PostgreSQL databases named with the
// prefix.
std::unique_ptr<Backend> backendFor(const Options &o, const SitePaths &site) {
    if (o.pg.isEmpty())
        return sqliteBackend(site);
    return postgresBackend(o.pg, o.pgPrefix, o.pgOdbc);
}

// Each site file is written when forced or absent; the configuration also whenever a calendar is
// given, and the message catalogue when the existing file is not an SQLite file.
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

// Checks run in order and the first failure is returned. A `detailDays` of -1 passes and means all
// days. The prefix pattern allows 1 to 41 characters.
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
    // E.g. end 2024-03-31 with 7 days gives 2024-03-25, so the range holds exactly `days` days
    // including both ends.
    const QDate first = last.addDays(1 - o.days);
    const auto backend = backendFor(o, site);

    // With `handoffOnly`, site files and data are left untouched and only the hand-off is written.
    if (!o.handoffOnly) {
        writeSiteFiles(o, site);
        const Catalog catalog = buildCatalog(o.seed, o.stores, o.items, first, last);
        const Stamp wanted = stampFor(o, first, last);
        out << QStringLiteral("site: %1 (%2)\n").arg(site.root, backend->describe());
        // Data is kept only when not forced, the stamp equals the wanted one and the backend finds
        // the catalog's data present.
        if (!o.force && readStamp(*backend) == wanted && backend->dataPresent(catalog)) {
            out << QStringLiteral("data: up to date (seed %1, %2 stores, %3 to %4, %5 items); "
                                  "--force regenerates\n")
                       .arg(o.seed)
                       .arg(o.stores)
                       .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate))
                       .arg(o.items);
        } else {
            // The closed stores are those the catalog adds beyond the requested open ones.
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
    // Reports where the hand-off went, the settings folder of the platform.
    out << QStringLiteral("hand-off: user %1, group %2, application %3 in %4\n")
               .arg(QLatin1String(Identity::kUserId), QLatin1String(Identity::kGroupId),
                    QLatin1String(Identity::kApplicationId), platform::settingsFolder());
}

} // namespace krv::demo
