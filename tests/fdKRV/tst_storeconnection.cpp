/*
 * Tests the store-database connector and the store lookups against a temporary head office whose
 * store table maps store IDs to company numbers. Store-system rows hold connection templates and
 * scrambled passwords. Each test builds a fresh Fixture, then changes the store systems, the ini
 * file or the head-office tables before calling fdKRV_ConnetStoreDB, findStoreDatabase or
 * findStoreDatabases. Results are judged by the connection string handed back, the message
 * argument, the log and error files, and the recording UI. A store file counting one ocheck row
 * shows the connection reached the file the fixture made.
 */
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/Schema.h"
#include "basBase/Config.h"
#include "basBase/Log.h"
#include "common/TestSupport.h"
#include "fdKRV/fdKRV.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace krv;

namespace {
// Plain password that setStoreSystems scrambles into each store-system row unless a test gives its
// own.
const QString kPassword = QStringLiteral("s3cret");

// A store database file at a chosen path (set-up only, on a raw Qt connection).
void createStoreFile(const QString &path) {
    // Qt connection name used only here, and removed again before the helper returns.
    const QString name = QStringLiteral("store-setup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // The inserted ocheck row is what lets storeCount return "1" for a connection that really
        // reached this file.
        for (const QString &statement : storeSchema(SchemaDialect::SQLite))
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO ocheck VALUES ('0001', '1', 100, '', '2024-05-01 00:00:00')")));
    }
    // The inner scope ends first, so db and q are gone before their connection is removed.
    QSqlDatabase::removeDatabase(name);
}

// Head office with the stores A01 (company 012, database present), O'K (company 013, database
// present) and N01 (company 099, no database), and the store system AP01.
struct Fixture {
    // The members are built in declaration order, so site exists before hq is given site.root()
    // and recorder exists before session.
    Fixture() : hq(QStringLiteral("sqlite"), site.root()) {
        InitGlobal(session);
        hq.createHeadOffice();
        hq.exec({"INSERT INTO store VALUES ('A01', '01', 1, '012')",
                 "INSERT INTO store VALUES ('O''K', '01', 2, '013')",
                 "INSERT INTO store VALUES ('N01', '01', 3, '099')"});
        // Only companies 012 and 013 get files; nothing creates STORE099.DB, so N01's database
        // cannot be reached.
        createStoreFile(site.dat() + QStringLiteral("/STORE012.DB"));
        createStoreFile(site.dat() + QStringLiteral("/STORE013.DB"));
        setStoreSystems({{"AP01", storeTemplate(), kPassword}});
        test::openMainConnection(session, hq.connectionString());
    }
    QString storeTemplate() const {
        // [DBNAME] is replaced by the store's company number, so A01 (company 012) resolves to
        // STORE012.DB.
        return QStringLiteral("Provider=SQLite;Data Source=") + site.dat() +
               QStringLiteral("/STORE[DBNAME].DB");
    }
    struct System {
        QString apid;
        QString connectionTemplate;
        QString password;
    };
    // Replaces every store-system row; each password is scrambled with the session's key, and any
    // single quote in the scrambled text is doubled to fit the SQL literal.
    void setStoreSystems(const QList<System> &systems) const {
        hq.exec("DELETE FROM yg_apsys");
        for (const System &s : systems) {
            QString scrambled = Encrypt(s.password, session.scrambleKey);
            hq.exec(QStringLiteral("INSERT INTO yg_apsys VALUES ('%1', '%2', '%3')")
                        .arg(s.apid, s.connectionTemplate,
                             scrambled.replace(QLatin1Char('\''), QStringLiteral("''"))));
        }
    }
    // Returns the count as text; "1" means the connection reached a file made by createStoreFile.
    static QString storeCount(AdoConnection &store) {
        Recordset rs = store.query(SqlText("select count(*) as n from ocheck"));
        return rs.text(QStringLiteral("n"));
    }
    QString logText() const { return site.readAnsi(logFiles().log); }
    QString errText() const { return site.readAnsi(logFiles().err); }

    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase hq;
    Session session{recorder};
};
} // namespace

class TestStoreConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connectsThroughTemplate_data() {
        // The connection string is the template with [DBNAME] replaced, followed by ";PWD=" and
        // the password.
        QTest::addColumn<QString>("tail");     // after the data source in the template
        QTest::addColumn<QString>("password"); // unscrambled
        QTest::addColumn<QString>("expected"); // after the data source in the connection
        QTest::newRow("catalogue named by company")
            << ";Initial Catalog=[DBNAME]" << kPassword << ";Initial Catalog=012;PWD=s3cret";
        QTest::newRow("template ending in ;")
            << ";Initial Catalog=[DBNAME];" << kPassword << ";Initial Catalog=012;PWD=s3cret";
        // With no password the string still ends in an empty ";PWD=".
        QTest::newRow("empty password") << "" << QString() << ";PWD=";
        // A password holding ; or a quote is wrapped in double quotes, so its ; does not split the
        // connection string.
        QTest::newRow("password with ; and quote") << ";Initial Catalog=[DBNAME]"
                                                   << "it's;Tail"
                                                   << ";Initial Catalog=012;PWD=\"it's;Tail\"";
    }
    void connectsThroughTemplate() {
        QFETCH(QString, tail);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        Fixture f;
        f.setStoreSystems({{"AP01", f.storeTemplate() + tail, password}});
        // Preset so the test shows a successful call clears the message to empty.
        QString message = QStringLiteral("earlier");
        const std::unique_ptr<AdoConnection> store =
            fdKRV_ConnetStoreDB(f.session, QStringLiteral("A01"), message);
        QCOMPARE(message, QString());
        QVERIFY(store && store->isOpen());
        QCOMPARE(store->connectionString(), QStringLiteral("Provider=SQLite;Data Source=") +
                                                f.site.dat() + QStringLiteral("/STORE012.DB") +
                                                expected);
        QCOMPARE(Fixture::storeCount(*store), QStringLiteral("1"));
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    void storeIdIsBoundAndCompanyMayBeGiven() {
        Fixture f;
        QString message;
        const std::unique_ptr<AdoConnection> quoted =
            fdKRV_ConnetStoreDB(f.session, QStringLiteral("O'K"), message);
        QVERIFY(quoted);
        // The store ID holding a quote still finds its row, which gives company 013.
        QVERIFY(quoted->connectionString().contains(QStringLiteral("/STORE013.DB;")));
        // A given company number needs no store row.
        const std::unique_ptr<AdoConnection> given =
            fdKRV_ConnetStoreDB(f.session, QStringLiteral("ZZZ"), message, QStringLiteral("012"));
        QVERIFY(given);
        QVERIFY(given->connectionString().contains(QStringLiteral("/STORE012.DB;")));
    }

    void storeSystemChosenAlike_data() {
        QTest::addColumn<QStringList>("apids"); // in the order the rows are written
        QTest::addColumn<QString>("chosen");
        // Among QX and AP% rows QX wins; otherwise the lowest ID wins, and rows such as KRV are
        // never considered.
        QTest::newRow("lowest application ID") << QStringList{"AP02", "AP01", "KRV"} << "AP01";
        QTest::newRow("QX before the others") << QStringList{"AP01", "QX", "AP00"} << "QX";
        QTest::newRow("other systems do not count") << QStringList{"KRV", "AP09"} << "AP09";
    }
    void storeSystemChosenAlike() {
        QFETCH(QStringList, apids);
        QFETCH(QString, chosen);
        Fixture f;
        QList<Fixture::System> systems;
        for (const QString &apid : apids)
            systems.append({apid, f.storeTemplate() + QStringLiteral(";App=") + apid, kPassword});
        f.setStoreSystems(systems);
        QString message;
        const std::unique_ptr<AdoConnection> store =
            fdKRV_ConnetStoreDB(f.session, QStringLiteral("A01"), message);
        QVERIFY(store);
        QVERIFY2(store->connectionString().endsWith(QStringLiteral(";App=") + chosen +
                                                    QStringLiteral(";PWD=s3cret")),
                 qPrintable(store->connectionString()));
    }

    void testModeUsesMenuConnection_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("expected");
        // In test mode each case-sensitive "=KRV" becomes "=" plus the company number: "Initial
        // Catalog=KRV35" turns into "Initial Catalog=01235".
        QTest::newRow("database name starting with KRV")
            << "Provider=SQLite;Data Source=KRVSTORE.DB;Initial Catalog=KRV35"
            << "Provider=SQLite;Data Source=012STORE.DB;Initial Catalog=01235";
        // "XKRV" follows "=X", not "=KRV", so it stays as it is.
        QTest::newRow("no =KRV: unchanged") << "Provider=SQLite;Data Source=012STORE.DB;App=XKRV"
                                            << "Provider=SQLite;Data Source=012STORE.DB;App=XKRV";
        QTest::newRow("=krv is not =KRV")
            << "Provider=SQLite;Data Source=012STORE.DB;Initial Catalog=krv35"
            << "Provider=SQLite;Data Source=012STORE.DB;Initial Catalog=krv35";
    }
    void testModeUsesMenuConnection() {
        QFETCH(QString, menu);
        QFETCH(QString, expected);
        Fixture f;
        // TestMode=Y makes the connector take session.menuCntStr instead of a store-system
        // template; the result carries no ";PWD=".
        f.site.writeIni({QStringLiteral("TestMode=Y")});
        createStoreFile(f.site.dat() + QStringLiteral("/012STORE.DB"));
        // The menu string names its data source by a relative path, so the file made above is
        // found from this directory.
        QDir::setCurrent(f.site.dat());
        f.session.menuCntStr = menu;
        f.hq.exec("DELETE FROM yg_apsys"); // not read in test mode
        QString message;
        const std::unique_ptr<AdoConnection> store =
            fdKRV_ConnetStoreDB(f.session, QStringLiteral("A01"), message);
        QVERIFY2(store, qPrintable(message));
        QCOMPARE(store->connectionString(), expected);
        QCOMPARE(Fixture::storeCount(*store), QStringLiteral("1"));
    }

    // Each call hands over a connection of its own; the ones handed over before stay the
    // callers' and stay open, whatever a later call for another store finds.
    void eachCallGivesItsOwnConnection() {
        Fixture f;
        QString message;
        const std::unique_ptr<AdoConnection> first =
            fdKRV_ConnetStoreDB(f.session, QStringLiteral("A01"), message);
        const std::unique_ptr<AdoConnection> second =
            fdKRV_ConnetStoreDB(f.session, QStringLiteral("A01"), message);
        QVERIFY(first && second);
        QVERIFY(first.get() != second.get());
        QVERIFY(first->isOpen() && second->isOpen());
        QVERIFY(!fdKRV_ConnetStoreDB(f.session, QStringLiteral("ZZZ"), message));
        QVERIFY(first->isOpen() && second->isOpen());
        const std::unique_ptr<AdoConnection> other =
            fdKRV_ConnetStoreDB(f.session, QStringLiteral("O'K"), message);
        QVERIFY(other && other->isOpen());
        QCOMPARE(Fixture::storeCount(*first), QStringLiteral("1"));
        QCOMPARE(Fixture::storeCount(*other), QStringLiteral("1"));
    }

    // Many stores looked up at once come out as each store looked up alone: known, quoted,
    // named twice, padded, unknown, without a database; under each way of finding them.
    void manyStoresFoundAsEachAlone_data() {
        QTest::addColumn<QString>("setting");
        QTest::newRow("store systems") << "";
        QTest::newRow("test mode") << "TestMode=Y";
        // Leaves only a KRV row, so no store system qualifies.
        QTest::newRow("no store system") << "no system";
    }
    void manyStoresFoundAsEachAlone() {
        QFETCH(QString, setting);
        Fixture f;
        if (setting == u"no system")
            f.setStoreSystems({{"KRV", f.storeTemplate(), kPassword}});
        else if (!setting.isEmpty())
            f.site.writeIni({setting});
        // Covers a known store, an unknown one with a quote, a quoted known store, a repeat, a
        // padded ID, a store without a database and an empty ID.
        const QStringList stores = {"A01", "Z'Z", "O'K", "A01", " N01 ", "N01", ""};
        const std::vector<StoreDatabase> many = findStoreDatabases(f.session, stores);
        // One result per input, kept at the same index, repeats included.
        QCOMPARE(many.size(), size_t(stores.size()));
        for (qsizetype i = 0; i < stores.size(); ++i) {
            const StoreDatabase alone = findStoreDatabase(f.session, stores.at(i));
            QCOMPARE(many.at(i).connectionString, alone.connectionString);
            QCOMPARE(many.at(i).reason, alone.reason);
        }
        QCOMPARE(many.at(1).reason, QStringLiteral("該分店未建檔"));
        QVERIFY(f.logText().contains(
            QStringLiteral(" => Select CompNo From Store  Where StoreID = 'Z''Z'\r\n")));
        // No store IDs give an empty result.
        QVERIFY(findStoreDatabases(f.session, {}).empty());
    }

    void unknownStore() {
        Fixture f;
        QString message;
        QVERIFY(!fdKRV_ConnetStoreDB(f.session, QStringLiteral("Z'Z"), message));
        // The message for a store ID with no row in the store table.
        QCOMPARE(message, QStringLiteral("該分店未建檔"));
        QVERIFY(f.logText().contains(
            QStringLiteral(" => Select CompNo From Store  Where StoreID = 'Z''Z'\r\n")));
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    void noStoreSystem() {
        Fixture f;
        f.setStoreSystems({{"KRV", f.storeTemplate(), kPassword}});
        QString message;
        QVERIFY(!fdKRV_ConnetStoreDB(f.session, QStringLiteral("A01"), message));
        // Only a KRV row exists, so nothing matches the QX or AP% filter shown in the logged
        // query.
        QCOMPARE(message, QStringLiteral("未定義分店系統別"));
        QVERIFY(f.logText().contains(QStringLiteral(
            " => select apid , adocntstr , dbpwd from yg_apsys where apid = 'QX' or apid like "
            "'AP%' \r\n")));
    }

    void unreachableStoreDatabase() {
        Fixture f;
        QString message;
        QVERIFY(!fdKRV_ConnetStoreDB(f.session, QStringLiteral("N01"), message));
        QCOMPARE(message, QStringLiteral("連接N01資料庫失敗"));
        const QString log = f.logText();
        // The open is retried three times and no fourth time before the call gives up.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(log.contains(QStringLiteral("Retry count = %1\r\n").arg(i)));
        QVERIFY(!log.contains(QStringLiteral("Retry count = 4")));
        const QString err = f.errText();
        // The error log shows the failing connection string with the password masked as ****.
        QVERIFY(err.contains(QStringLiteral("處理程序: (ConnectADO:Provider=SQLite;Data Source=") +
                             f.site.dat() + QStringLiteral("/STORE099.DB;PWD=****)")));
        QVERIFY(!err.contains(kPassword));
        QVERIFY(!log.contains(kPassword));
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    void unexpectedFailureIsRecordedSilently() {
        Fixture f;
        // Without the store table the company lookup fails in a way the connector does not report
        // to the caller.
        f.hq.exec("DROP TABLE store");
        QString message = QStringLiteral("kept");
        QVERIFY(!fdKRV_ConnetStoreDB(f.session, QStringLiteral("A01"), message));
        // On such a failure the message is left as the caller set it, and only the error log names
        // the function.
        QCOMPARE(message, QStringLiteral("kept"));
        QVERIFY(f.errText().contains(QStringLiteral("處理程序: (fdKRV_ConnetStoreDB)")));
        QVERIFY(f.recorder.boxes.isEmpty());
        QCOMPARE(f.recorder.beeps, 0);
    }
};

// Builds main for the test class; the moc include below is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestStoreConnection)
#include "tst_storeconnection.moc"
