/*
 * Tests basADODB_getXXNo, which draws the next number for a pair of code and key from the xxNO
 * table (or from the getnonext function on PostgreSQL), and WriteAPLog, which records failures in
 * xxAPLOG. Fixture creates the head-office schema, sets the user and workstation that log rows
 * carry, and opens the main connection. draw returns the success flag, the number and the text,
 * and takes an optional DrawTrace that captures the statement and the failure text. Two tests hold
 * a SQLite write lock from a second thread to show that a draw and a log write wait for the lock
 * instead of failing or reusing a number.
 */
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/SerialNumbers.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"
#include "basBase/Log.h"
#include "common/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

using namespace krv;

namespace {
// The default code and key; with them, the first draw gives "240501-001".
const QString kCode = QStringLiteral("KRV0402A");
const QString kKey = QStringLiteral("240501");

struct Fixture {
    explicit Fixture(const QString &backend) : db(backend, site.root()) {
        db.createHeadOffice();
        InitGlobal(session);
        session.userID = QStringLiteral("U01");
        session.loginWS = QStringLiteral("POS1");
        test::openMainConnection(session, db.connectionString());
    }

    struct Draw {
        bool ok;
        long long number;
        QString text;
    };
    // number and text start as -1 and "unset", so a failed draw that leaves them untouched shows
    // up.
    Draw draw(const QString &code = kCode, const QString &key = kKey,
              DrawTrace *trace = nullptr) const {
        Draw d{false, -1, QStringLiteral("unset")};
        d.ok = basADODB_getXXNo(session, code, key, d.number, d.text, trace);
        return d;
    }
    // Rows of a query as "a|b|c" texts.
    QStringList rows(const QString &sql) const {
        QStringList result;
        // Every cell is read as text, so numbers compare as strings; for example, NoNext 2 reads
        // as "2".
        for (Recordset rs = session.main().query(SqlText(sql)); !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << rs.text(i);
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }
    // Reads the error log file, where failures are named by their procedure in parentheses.
    QString errors() const { return site.readAnsi(logFiles().err); }

    // Declaration order matters: the database is built from the site's root in the constructor's
    // initializer, and the session receives the recorder.
    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase db;
    Session session{recorder};
};
} // namespace

class TestSerialNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberTexts_data() {
        QTest::addColumn<long long>("number");
        QTest::addColumn<QString>("text");
        // Numbers below 1000 are zero-padded to three digits after a dash; from 1000 on, the dash
        // is dropped and the digits follow the prefix directly, so "K-999" is followed by "K1000".
        QTest::newRow("1") << 1LL << "K-001";
        QTest::newRow("7") << 7LL << "K-007";
        QTest::newRow("999") << 999LL << "K-999";
        QTest::newRow("1000") << 1000LL << "K1000";
        QTest::newRow("12345") << 12345LL << "K12345";
    }
    void numberTexts() {
        QFETCH(long long, number);
        QFETCH(QString, text);
        QCOMPARE(serialNumberText(QStringLiteral("K"), number), text);
    }

    void firstRequestCreatesTheSequence_data() { KRV_ADD_BACKEND_ROWS(); }
    void firstRequestCreatesTheSequence() {
        QFETCH(QString, backend);
        Fixture f(backend);
        const Fixture::Draw d = f.draw();
        QVERIFY(d.ok);
        QCOMPARE(d.number, 1LL);
        QCOMPARE(d.text, QStringLiteral("240501-001"));
        // After the first draw the row holds the next number to hand out, 2, and both date columns
        // are filled; nothing is written to the application log on success.
        QCOMPARE(f.rows("Select NoCode, NoBy, NoNext From xxNO"),
                 QStringList{QStringLiteral("KRV0402A|240501|2")});
        QCOMPARE(f.rows("Select count(*) From xxNO Where FileDate Is Not Null And UpdDate "
                        "Is Not Null"),
                 QStringList{QStringLiteral("1")});
        QVERIFY(f.rows("Select * From xxAPLOG").isEmpty());
    }

    void consecutiveRequests_data() { KRV_ADD_BACKEND_ROWS(); }
    void consecutiveRequests() {
        QFETCH(QString, backend);
        Fixture f(backend);
        QCOMPARE(f.draw().number, 1LL);
        QCOMPARE(f.draw().number, 2LL);
        const Fixture::Draw third = f.draw();
        QCOMPARE(third.number, 3LL);
        QCOMPARE(third.text, QStringLiteral("240501-003"));
        // Each pair of code and key counts on its own.
        QCOMPARE(f.draw(kCode, QStringLiteral("240502")).number, 1LL);
        QCOMPARE(f.draw(QStringLiteral("KRV0402B"), kKey).number, 1LL);
        QCOMPARE(f.rows("Select NoNext From xxNO Where NoCode = 'KRV0402A' And NoBy = "
                        "'240501'"),
                 QStringList{QStringLiteral("4")});
    }

    void thousandDropsTheDash_data() { KRV_ADD_BACKEND_ROWS(); }
    void thousandDropsTheDash() {
        QFETCH(QString, backend);
        Fixture f(backend);
        // Seeds NoNext at 999 so that the next two draws cross the boundary from 999 to 1000.
        f.db.exec("INSERT INTO xxNO VALUES ('KRV0402A', '240501', 999, NULL, NULL)");
        const Fixture::Draw d999 = f.draw();
        QCOMPARE(d999.number, 999LL);
        QCOMPARE(d999.text, QStringLiteral("240501-999"));
        const Fixture::Draw d1000 = f.draw();
        QCOMPARE(d1000.number, 1000LL);
        QCOMPARE(d1000.text, QStringLiteral("2405011000"));
    }

    void quotesInCodeAndKey_data() { KRV_ADD_BACKEND_ROWS(); }
    void quotesInCodeAndKey() {
        QFETCH(QString, backend);
        Fixture f(backend);
        const Fixture::Draw d = f.draw(QStringLiteral("KRV'A"), QStringLiteral("24'05"));
        QVERIFY(d.ok);
        QCOMPARE(d.number, 1LL);
        QCOMPARE(d.text, QStringLiteral("24'05-001"));
        DrawTrace trace;
        // The second draw gives 2 and only one row exists, so the first draw's row was found again
        // despite the quotes instead of being created anew.
        QCOMPARE(f.draw(QStringLiteral("KRV'A"), QStringLiteral("24'05"), &trace).number, 2LL);
        QCOMPARE(f.rows("Select NoCode, NoBy From xxNO"),
                 QStringList{QStringLiteral("KRV'A|24'05")});
        // The statement as logs show it has the quotes doubled.
        QVERIFY2(trace.statement.contains(QStringLiteral("'KRV''A'")) &&
                     trace.statement.contains(QStringLiteral("'24''05'")),
                 qPrintable(trace.statement));
        QCOMPARE(trace.failure, QString());
    }

    void functionWithoutRowFails_data() { KRV_ADD_BACKEND_ROWS(); }
    void functionWithoutRowFails() {
        QFETCH(QString, backend);
        if (backend == u"sqlite")
            QSKIP("the function exists on PostgreSQL only");
        Fixture f(backend);
        // Replaces getnonext with a function of the same signature that returns no row, so the
        // draw gets an empty result.
        f.db.exec({"DROP FUNCTION getnonext(varchar, varchar)",
                   "CREATE FUNCTION getnonext(pcode varchar, pby varchar) RETURNS TABLE (pnonext "
                   "integer, pnonextstr varchar) AS $$ SELECT 1, 'x'::varchar WHERE false $$ "
                   "LANGUAGE sql"});
        DrawTrace trace;
        const Fixture::Draw d = f.draw(kCode, QStringLiteral("24'05"), &trace);
        QVERIFY(!d.ok);
        // The statement carries the key with its quote doubled, while the failure text shows the
        // key as given.
        QCOMPARE(trace.statement,
                 QStringLiteral("Select * From getnonext( 'KRV0402A', '24''05' )"));
        QCOMPARE(trace.failure, QStringLiteral("編號程序錯誤-NoCode:KRV0402A/NoBy:24'05"));
        // The failure is logged with the session's user and workstation, program ID KRV0402 and
        // action getNo_PGSQL, and with a filled FileDate.
        QCOMPARE(f.rows("Select UserID, LoginWS, ProgID, ActionID, LogMsg From xxAPLOG"),
                 QStringList{QStringLiteral(
                     "U01|POS1|KRV0402|getNo_PGSQL|編號程序錯誤-NoCode:KRV0402A/NoBy:24'05")});
        QCOMPARE(f.rows("Select count(*) From xxAPLOG Where FileDate Is Not Null"),
                 QStringList{QStringLiteral("1")});
    }

    void missingTableFailsAndIsLogged() {
        Fixture f(QStringLiteral("sqlite"));
        // Without xxNO the select on the SQLite path fails; its action ID is getNoMDB, and the
        // error file names that procedure.
        f.db.exec("DROP TABLE xxNO");
        DrawTrace trace;
        const Fixture::Draw d = f.draw(kCode, kKey, &trace);
        QVERIFY(!d.ok);
        QCOMPARE(
            trace.statement,
            QStringLiteral("Select * From xxNO Where NoCode = 'KRV0402A'   And NoBy = '240501'"));
        QCOMPARE(trace.failure, QStringLiteral("編號程序錯誤-NoCode:KRV0402A/NoBy:240501"));
        QCOMPARE(f.rows("Select ActionID, LogMsg From xxAPLOG"),
                 QStringList{QStringLiteral("getNoMDB|編號程序錯誤-NoCode:KRV0402A/NoBy:240501")});
        // The server's clock in the dialect's own date form.
        const QStringList stamp = f.rows("Select FileDate From xxAPLOG");
        QVERIFY2(toDateValue(stamp.value(0)).has_value(), qPrintable(stamp.value(0)));
        QVERIFY(f.errors().contains(QStringLiteral("(getNoMDB)")));
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    // Another workstation is drawing (it holds the write lock and has advanced NoNext): our
    // draw waits for it and gets the number after the other's, never the same one.
    void drawWaitsForAnotherWorkstation() {
        Fixture f(QStringLiteral("sqlite"));
        // The first draw creates the row, so the other connection has one to update: NoNext moves
        // from 2 to 3.
        QCOMPARE(f.draw().number, 1LL);
        const QString file = f.session.main().database().databaseName();
        std::promise<void> locked;
        std::thread other([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
                db.setDatabaseName(file);
                if (db.open()) {
                    QSqlQuery q(db);
                    // BEGIN IMMEDIATE takes SQLite's write lock at once, and the update advances
                    // NoNext before the main thread is released.
                    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                    q.exec(QStringLiteral("UPDATE xxNO SET NoNext = NoNext + 1"));
                    // Signalled before the sleep so the draw starts while the lock is held. It is
                    // also signalled on a failed open, so the main thread never waits forever.
                    locked.set_value();
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    // After the commit at 300 ms, the waiting draw reads NoNext 3, hands out 3 and
                    // stores 4.
                    q.exec(QStringLiteral("COMMIT"));
                } else {
                    locked.set_value();
                }
            }
            // removeDatabase runs after the inner block has destroyed the QSqlDatabase handle; Qt
            // warns when a connection is removed while still in use.
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        });
        locked.get_future().wait();
        const Fixture::Draw d = f.draw();
        other.join();
        QVERIFY(d.ok);
        QCOMPARE(d.number, 3LL);
        QCOMPARE(f.rows("Select NoNext From xxNO"), QStringList{QStringLiteral("4")});
    }

    // The database stays locked longer than a statement waits for it (the draw that failed on
    // it has waited as long already): the application log row is written all the same once
    // the lock goes, not lost.
    void applicationLogWaitsOutABusyDatabase() {
        Fixture f(QStringLiteral("sqlite"));
        const QString file = f.session.main().database().databaseName();
        std::promise<void> locked;
        std::thread other([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
                db.setDatabaseName(file);
                if (db.open()) {
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                    locked.set_value();
                    // The lock is held for 11 seconds. WriteAPLog is called during that time, must
                    // insert its row once COMMIT releases the lock, and must leave nothing about
                    // WriteAPLog in the error file.
                    std::this_thread::sleep_for(std::chrono::seconds(11));
                    q.exec(QStringLiteral("COMMIT"));
                } else {
                    locked.set_value();
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        });
        locked.get_future().wait();
        WriteAPLog(f.session, QStringLiteral("KRV0402"), QStringLiteral("getNoMDB"),
                   QStringLiteral("busy"));
        other.join();
        QCOMPARE(f.rows("Select ActionID, LogMsg From xxAPLOG"),
                 QStringList{QStringLiteral("getNoMDB|busy")});
        QVERIFY(!f.errors().contains(QStringLiteral("(WriteAPLog)")));
    }

    void storedProcedureMissingFailsQuietly() {
        Fixture f(QStringLiteral("sqlite"));
        QString text = QStringLiteral("unset");
        long long number = -1;
        // getNoNext calls a stored procedure that SQLite lacks. It returns false, leaves the
        // number at -1, logs the error under "(getNoNext)" and shows no box.
        QVERIFY(!getNoNext(f.session, kCode, kKey, text, &number));
        QCOMPARE(number, -1LL);
        QVERIFY(f.errors().contains(QStringLiteral("(getNoNext)")));
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    void applicationLogBindsItsValues_data() { KRV_ADD_BACKEND_ROWS(); }
    void applicationLogBindsItsValues() {
        QFETCH(QString, backend);
        Fixture f(backend);
        f.session.userID = QStringLiteral("O'Neil");
        // The 22-character workstation name is stored as its first 20 characters, and the message
        // loses its leading and trailing spaces; the quotes go through the bound values unchanged.
        f.session.loginWS = QStringLiteral("WORKSTATION-0123456789");
        WriteAPLog(f.session, QStringLiteral("KRV0402"), QStringLiteral("act'1"),
                   QStringLiteral(" 它's ok "));
        QCOMPARE(f.rows("Select UserID, LoginWS, ProgID, ActionID, LogMsg From xxAPLOG"),
                 QStringList{QStringLiteral("O'Neil|WORKSTATION-01234567|KRV0402|act'1|它's ok")});
    }
};

QTEST_MAIN(TestSerialNumbers)
#include "tst_serialnumbers.moc"
