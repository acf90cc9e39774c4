/*
 * Finds where a store's database lives and can open a connection on it. The store's company number
 * comes from Store unless the caller gives it; then either the main-menu connection string is
 * rewritten (when the configuration's TestMode is non-empty) or the preferred yg_apsys row's
 * template is filled in and its password appended. findStoreDatabases does the same for a list of
 * stores, batching the Store look-ups and reading yg_apsys at most once. Each look-up hands its
 * SQL text back through an out parameter, so a look-up that finds nothing logs the statement it
 * ran.
 */
#include "fdKRV/fdKRV.h"

#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/Session.h"
#include "basADODB/SqlText.h"
#include "basBase/Config.h"
#include "basBase/ConnectionText.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <tuple>

namespace krv {
namespace {
// Name under which fdKRV_ConnetStoreDB's guarded block records an unexpected failure.
const QString kTag = QStringLiteral("fdKRV_ConnetStoreDB");

struct StoreSystem {
    QString apid;
    QString connectionTemplate;
    QString scrambledPassword;
};

// Several systems may match. "QX" wins, then the lowest application ID: the same row every
// time, whatever order the database returns them in.
bool preferred(const StoreSystem &a, const StoreSystem &b) {
    // A false first element sorts before true, so "QX" beats any other ID; ties fall to the ID
    // text. Example: (true,"AP2") vs (false,"QX") picks QX; (true,"AP1") vs (true,"AP2") picks
    // AP1.
    return std::make_tuple(a.apid != u"QX", a.apid) < std::make_tuple(b.apid != u"QX", b.apid);
}

// Each look-up hands back its statement: one that finds nothing is written to the log.
std::optional<StoreSystem> readStoreSystem(const Session &session, QString &statement) {
    SqlText sql;
    sql << "select apid , adocntstr , dbpwd from yg_apsys where apid = 'QX' or apid like 'AP%' ";
    statement = sql.text();
    Recordset rs = session.main().query(sql);
    std::optional<StoreSystem> chosen;
    for (; !rs.eof(); rs.moveNext()) {
        // The ID is trimmed, so a padded "QX" from the table still ranks as QX in preferred.
        StoreSystem row{rs.text(QStringLiteral("apid")).trimmed(),
                        rs.text(QStringLiteral("adocntstr")), rs.text(QStringLiteral("dbpwd"))};
        // The first row is always taken; a later row replaces it only when strictly preferred, so
        // an equal ID keeps the earlier row.
        if (!chosen || preferred(row, *chosen))
            chosen = std::move(row);
    }
    rs.close();
    return chosen;
}

std::optional<QString> readCompNo(const Session &session, const QString &storeId,
                                  QString &statement) {
    SqlText sql;
    sql << "Select CompNo From Store "
        << " Where StoreID = " << quoted(storeId);
    statement = sql.text();
    Recordset rs = session.main().query(sql);
    if (rs.eof())
        return std::nullopt;
    QString compNo = rs.text(QStringLiteral("CompNo"));
    rs.close();
    return compNo;
}

// The company numbers of many stores in one statement, by the store ID as bound. A store
// whose ID does not come back exactly once, as bound, is left out: it is looked up alone,
// as ever, so that what the database's own comparison finds stays the answer.
QHash<QString, QString> readCompNos(const Session &session, const QStringList &storeIds) {
    QHash<QString, QString> found;
    QSet<QString> twice;
    // 1200 IDs run as three statements of 500, 500 and 200.
    constexpr qsizetype kPerStatement = 500; // well within every engine's parameter limit
    for (qsizetype start = 0; start < storeIds.size(); start += kPerStatement) {
        SqlText sql;
        sql << "Select StoreID , CompNo From Store "
            << " Where StoreID in (" << quotedList(storeIds.mid(start, kPerStatement)) << ")";
        for (Recordset rs = session.main().query(sql); !rs.eof(); rs.moveNext()) {
            const QString id = rs.text(0);
            // An ID counted twice, whether within one statement or across chunks, is marked here;
            // the map keys are the IDs as the database returns them.
            if (found.contains(id))
                twice.insert(id);
            found.insert(id, rs.text(1));
        }
    }
    // Removal waits until every chunk is read, so a third occurrence of an ID cannot slip back in.
    for (const QString &id : twice)
        found.remove(id);
    return found;
}

QString storeConnectionString(const StoreSystem &system, const QString &compNo,
                              const QString &scrambleKey) {
    QString text = system.connectionTemplate;
    // Every "[DBNAME]" in the template is replaced, not only the first.
    text.replace(QStringLiteral("[DBNAME]"), compNo);
    // Guarantees a separator before the appended PWD pair.
    if (!text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    return text +
           connectionPair(QStringLiteral("PWD"), Encrypt(system.scrambledPassword, scrambleKey));
}

QString testModeConnectionString(const QString &menuConnectionString, const QString &compNo) {
    QString text = menuConnectionString;
    // Case-sensitive substring match: with compNo "C01", "Database=KRV" becomes "Database=C01",
    // "=KRVX" becomes "=C01X", and "=krv" stays unchanged.
    text.replace(QStringLiteral("=KRV"), QStringLiteral("=") + compNo, Qt::CaseSensitive);
    return text;
}
} // namespace

StoreDatabase findStoreDatabase(const Session &session, const QString &storeId,
                                const QString &compNo) {
    QString statement;
    QString company = compNo;
    // A given company number skips the Store look-up entirely, even for a store ID that Store does
    // not hold.
    if (company.isEmpty()) {
        const std::optional<QString> found = readCompNo(session, storeId, statement);
        if (!found) {
            WriteLog(statement);
            return {QString(), QStringLiteral("該分店未建檔")};
        }
        company = *found;
    }
    // TestMode is checked only after the company number, so an unknown store still gets its
    // reason; in test mode yg_apsys is never read.
    if (!ReadINI(session.iniFile, QStringLiteral("PARAM"), QStringLiteral("TestMode")).isEmpty())
        return {testModeConnectionString(session.menuCntStr, company), QString()};
    const std::optional<StoreSystem> system = readStoreSystem(session, statement);
    if (!system) {
        WriteLog(statement);
        return {QString(), QStringLiteral("未定義分店系統別")};
    }
    return {storeConnectionString(*system, company, session.scrambleKey), QString()};
}

std::vector<StoreDatabase> findStoreDatabases(const Session &session, const QStringList &storeIds) {
    // Stores missing from this map, or dropped as duplicates, fall back to the single look-up
    // below.
    const QHash<QString, QString> compNos = readCompNos(session, storeIds);
    const bool testMode =
        !ReadINI(session.iniFile, QStringLiteral("PARAM"), QStringLiteral("TestMode")).isEmpty();
    // The store systems are the same for every store: read once, when first needed.
    std::optional<std::optional<StoreSystem>> system;
    // Kept outside the loop, so every store that finds no system logs the one statement that was
    // run.
    QString systemStatement;
    std::vector<StoreDatabase> databases;
    databases.reserve(storeIds.size());
    for (const QString &storeId : storeIds) {
        QString company;
        // The key is the store ID as bound, matching the text the database returns for an exact
        // match.
        if (const auto known = compNos.constFind(boundText(storeId)); known != compNos.cend()) {
            company = *known;
        } else {
            QString statement;
            const std::optional<QString> found = readCompNo(session, storeId, statement);
            if (!found) {
                WriteLog(statement);
                databases.push_back({QString(), QStringLiteral("該分店未建檔")});
                continue;
            }
            company = *found;
        }
        if (testMode) {
            databases.push_back({testModeConnectionString(session.menuCntStr, company), QString()});
            continue;
        }
        // An empty outer optional means yg_apsys is not read yet; an empty inner one means it was
        // read and matched nothing, so it is not queried again for each store.
        if (!system)
            system = readStoreSystem(session, systemStatement);
        if (!*system) {
            WriteLog(systemStatement);
            databases.push_back({QString(), QStringLiteral("未定義分店系統別")});
            continue;
        }
        databases.push_back(
            {storeConnectionString(**system, company, session.scrambleKey), QString()});
    }
    return databases;
}

std::unique_ptr<AdoConnection> fdKRV_ConnetStoreDB(const Session &session, const QString &storeId,
                                                   QString &message, const QString &compNo) {
    // Stays null if the guarded block fails unexpectedly.
    std::unique_ptr<AdoConnection> result;
    guarded(kTag, ErrWriter::silent(), [&] {
        const StoreDatabase database = findStoreDatabase(session, storeId, compNo);
        if (!database.reason.isEmpty()) {
            message = database.reason;
            return;
        }
        std::unique_ptr<AdoConnection> connection;
        if (!ConnectADO(database.connectionString, connection)) {
            message = QStringLiteral("連接") + storeId + QStringLiteral("資料庫失敗");
            return;
        }
        // The message is cleared only when a connection is handed back.
        message.clear();
        result = std::move(connection);
    });
    return result;
}

} // namespace krv
