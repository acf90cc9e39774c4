#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace krv {

class AdoConnection;
struct Session;

// Where a store's database is, without connecting (the session gives the head office, the
// configuration file and the main menu's connection string): the connection string, or the reason
// why there is none ("該分店未建檔", "未定義分店系統別"). The database is found through the store's
// company number (read from Store unless given) and the store system's connection-string
// template in yg_apsys, "[DBNAME]" standing for the company number; with the setting
// "TestMode" the main-menu connection string stands in, each "=KRV" in it becoming "=" +
// company number. The look-ups run on the head office: a statement that fails there raises
// KrvError, for a head office that cannot answer is no fault of the store.
struct StoreDatabase {
    QString connectionString;
    QString reason;
};
StoreDatabase findStoreDatabase(const Session &session, const QString &storeId,
                                const QString &compNo = {});
// The same for many stores, in their order, with one look-up for all the company numbers and
// one of the store systems instead of both per store: for a report over many stores.
std::vector<StoreDatabase> findStoreDatabases(const Session &session, const QStringList &storeIds);

// Opens a connection of its own on the store's database found as above; the caller keeps it for
// as long as it reads that store (a connection to another store leaves it open). None with the
// reason in message: "該分店未建檔", "未定義分店系統別", "連接" + store ID + "資料庫失敗"; an
// unexpected failure is recorded silently and leaves message as it was.
std::unique_ptr<AdoConnection> fdKRV_ConnetStoreDB(const Session &session, const QString &storeId,
                                                   QString &message, const QString &compNo = {});

} // namespace krv
