/*
 * Checks what checkHeadOfficeDatabase reports for a head-office database on each configured
 * backend. A fresh, empty database lists every required table as missing, the full schema reports
 * "ok", and dropping tables lists only the required ones that are gone. A second test damages the
 * SQLite file on disk in four ways and expects the check to run but fail, naming either the damage
 * and the file path or, for a zero-byte file, every table as missing. checkOf opens a new
 * connection on each call, so each check sees the database as it is on disk at that moment.
 */
#include "basADODB/Connection.h"
#include "basADODB/DatabaseCheck.h"
#include "basADODB/Dialect.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QTest>

using namespace krv;

namespace {
// The SQLite file path is the text after the first "Data Source=" in the test connection string;
// section with index 1 returns that part.
QString sqliteFile(const test::TestDatabase &db) {
    return db.connectionString().section(QStringLiteral("Data Source="), 1);
}

// Replaces the whole content of the file with the given bytes. On failure the QVERIFY and QCOMPARE
// macros return from this helper only, and QTest records the failure.
void overwrite(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The check of the database behind the connection string, as start-up runs it.
DatabaseCheck checkOf(const QString &connectionString) {
    std::unique_ptr<AdoConnection> cn;
    // A connection that fails to open gives a default-constructed DatabaseCheck instead of a check
    // result.
    if (!ConnectADO(connectionString, cn))
        return {};
    // The dialect of the opened connection decides which table list the database is checked
    // against.
    return checkHeadOfficeDatabase(*cn, cn->dialect().dbType);
}
} // namespace

class TestDatabaseCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tables the program reads and writes, on every backend: all there, none there (an
    // empty database), two dropped.
    void tables_data() { KRV_ADD_BACKEND_ROWS(); }
    void tables() {
        QFETCH(QString, backend);
        test::TempSite site;
        test::TestDatabase db(backend, site.root());
        // The expected list comes from the same function the check uses, keyed by the dialect
        // names "SQLITE" and "PG_SQL", so the test follows any change to the required set.
        const QStringList all = requiredHeadOfficeTables(
            backend == u"sqlite" ? QStringLiteral("SQLITE") : QStringLiteral("PG_SQL"));
        // Before createHeadOffice the database has no tables at all: the check still runs
        // (checked) and reports every table missing.
        DatabaseCheck empty = checkOf(db.connectionString());
        QVERIFY(empty.checked);
        QCOMPARE(empty.missing, all);
        QVERIFY(!empty.ok());

        db.createHeadOffice();
        // summary() is passed as the failure message, so a failing run shows what the check found.
        QVERIFY2(checkOf(db.connectionString()).ok(),
                 qPrintable(checkOf(db.connectionString()).summary()));
        QCOMPARE(checkOf(db.connectionString()).summary(), QStringLiteral("ok"));
        // StoreRight is optional.
        db.exec({"DROP TABLE StoreRight", "DROP TABLE xxAPLOG", "DROP TABLE menutype"});
        const DatabaseCheck dropped = checkOf(db.connectionString());
        QCOMPARE(dropped.missing, (QStringList{"menutype", "xxAPLOG"}));
        QCOMPARE(dropped.summary(), QStringLiteral("missing tables: menutype, xxAPLOG"));
    }

    // Files that are no usable database.
    void damagedSqliteFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("damage");
        QTest::newRow("0 bytes") << "empty"
                                 << "";
        QTest::newRow("cut") << "cut"
                             << "資料庫檔案不完整";
        QTest::newRow("garbage") << "garbage"
                                 << "檔案不是資料庫";
        QTest::newRow("header only") << "header"
                                     << "檔案不是資料庫";
    }
    void damagedSqliteFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, damage);
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("sqlite"), site.root());
        db.createHeadOffice();
        QStringList rows;
        // 2000 rows push the file past 64 KiB (checked below), so the half cut leaves a large
        // truncated file that differs from the header-only case.
        for (int i = 0; i < 2000; ++i)
            rows << QStringLiteral("INSERT INTO ordersum VALUES ('2024-05-01 00:00:00', 'A%1', "
                                   "'D1', '滷肉飯 %1', 1, 100)")
                        .arg(i);
        db.exec(rows);
        const QString file = sqliteFile(db);
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        QVERIFY(bytes.size() > 64 * 1024);
        // The four damages are zero bytes, the first half of the file, the same length of 'x'
        // bytes, and only the first 60 bytes, which is less than SQLite's 100-byte header.
        if (kind == u"empty")
            overwrite(file, {});
        else if (kind == u"cut")
            overwrite(file, bytes.left(bytes.size() / 2));
        else if (kind == u"garbage")
            overwrite(file, QByteArray(bytes.size(), 'x'));
        else
            overwrite(file, bytes.left(60));

        const DatabaseCheck check = checkOf(db.connectionString());
        QVERIFY(check.checked);
        QVERIFY(!check.ok());
        // A zero-byte file is not reported as damage, because SQLite opens it as an empty
        // database; the check reports every required table missing instead.
        if (damage.isEmpty()) {
            QCOMPARE(check.damage, QString());
            QCOMPARE(check.missing.size(), requiredHeadOfficeTables("SQLITE").size());
        } else {
            // The damage text must begin with the row's expected text and must contain the path of
            // the damaged file.
            QVERIFY2(check.damage.startsWith(damage), qPrintable(check.damage));
            QVERIFY(check.damage.contains(file));
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabaseCheck)
#include "tst_databasecheck.moc"
