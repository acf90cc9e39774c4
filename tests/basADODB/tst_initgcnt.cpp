/*
 * Tests basADODB_InitGCNT, the start-up step that reads the connection string and password handed
 * over in the settings store and appends the password. It then opens the main connection into the
 * session. The tests also cover withPassword and maskPasswords, which that step relies on.
 * handOver writes the three settings the step reads under an application ID, and initEndsProgram
 * turns the step's ProgramEnd exception into a boolean. On the failure paths the tests expect one
 * critical box (or a confirm when the network is down), an end with status 3, and no part of the
 * password in the box, the error file or the log.
 */
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basBase/Config.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "basBase/Secrets.h"
#include "common/TestSupport.h"
#include "platform/SettingsStore.h"
#include "platform/SystemInfo.h"

#include <QTest>

using namespace krv;

namespace {
// The application ID goes under SYS/YG/APID. The connection string and the encrypted password go
// under YG_KIT, keyed by that same ID, which is how the start-up step finds them.
void handOver(const QString &appId, const QString &connectionString, const QString &password) {
    platform::SaveSetting("SYS", "YG", "APID", appId);
    platform::SaveSetting("YG_KIT", "ADOCntStr", appId, connectionString);
    platform::SaveSetting("YG_KIT", "DBPWD", appId, Encrypt(password, QStringLiteral("MQ_ZEV")));
}

// Runs the start-up step; true when it ended the program.
bool initEndsProgram(Session &session) {
    // A normal return, or a ProgramEnd with any status other than 3, counts as not ending the
    // program.
    try {
        basADODB_InitGCNT(session);
    } catch (const ProgramEnd &end) {
        return end.status == 3;
    }
    return false;
}
} // namespace

class TestInitGcnt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passwordAppending_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        // The rows spell out withPassword's rules. A ";" is always added before the key, even
        // after a trailing one. A password key already present, in any letter case, leaves the
        // string unchanged. A Jet provider gets the Jet database password key instead. ".Jet."
        // counts only after the first character.
        QTest::newRow("plain") << "Provider=SQLOLEDB;Data Source=S"
                               << "Provider=SQLOLEDB;Data Source=S;Password=pw;";
        QTest::newRow("trailing ; not examined") << "DSN=x;"
                                                 << "DSN=x;;Password=pw;";
        QTest::newRow("already has password") << "A=1;password=old"
                                              << "A=1;password=old";
        QTest::newRow("jet")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=pw;";
        QTest::newRow("jet database password counts")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x"
            << "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x";
        QTest::newRow(".Jet. at first character is not Jet") << ".Jet.x"
                                                             << ".Jet.x;Password=pw;";
    }
    void passwordAppending() {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QCOMPARE(withPassword(given, QStringLiteral("pw")), expected);
        // An empty password is still appended, as an empty value.
        QCOMPARE(withPassword(QStringLiteral("A=1"), QString()), QStringLiteral("A=1;Password=;"));
    }

    // A password with ";", quotes or braces is quoted so that it stays one value: the string
    // reads back to the same password, and the mask hides all of it.
    void passwordStaysOneValue_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("appended");
        // Values with ";", a single quote, a brace or edge spaces go in double quotes. A value
        // with a double quote but no single quote goes in single quotes. With both kinds of quote,
        // double quotes are used and each inner double quote is doubled, as in "a'b""c;d".
        QTest::newRow("semicolon") << "pa;ssTail9XY"
                                   << ";Password=\"pa;ssTail9XY\";";
        QTest::newRow("single quote") << "it's;x"
                                      << ";Password=\"it's;x\";";
        QTest::newRow("double quote") << "say \"hi\";x"
                                      << ";Password='say \"hi\";x';";
        QTest::newRow("both quotes") << "a'b\"c;d"
                                     << ";Password=\"a'b\"\"c;d\";";
        QTest::newRow("opening brace") << "{ab;cd}"
                                       << ";Password=\"{ab;cd}\";";
        QTest::newRow("surrounding spaces") << " pw "
                                            << ";Password=\" pw \";";
        QTest::newRow("plain") << "Tail9XY"
                               << ";Password=Tail9XY;";
    }
    void passwordStaysOneValue() {
        QFETCH(QString, password);
        QFETCH(QString, appended);
        const QString base = QStringLiteral("Provider=PostgreSQL;Host=h;Database=d;User ID=u");
        const QString composed = withPassword(base, password);
        QCOMPARE(composed, base + appended);
        // Parsing the composed string back must give the exact password and must leave the
        // neighbouring keys, such as User ID, intact.
        QCOMPARE(ConnectionString(composed).value(QStringLiteral("Password")), password);
        QCOMPARE(ConnectionString(composed).value(QStringLiteral("User ID")), QStringLiteral("u"));
        // driverSetupFor, which turns the string into driver settings, must also recover the
        // password unchanged.
        QCOMPARE(driverSetupFor(composed).password, password);
        // The mask replaces the whole value, including its quotes, with four asterisks.
        QCOMPARE(maskPasswords(composed), base + QStringLiteral(";Password=****;"));
        const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb");
        QCOMPARE(ConnectionString(withPassword(jet, password))
                     .value(QStringLiteral("Jet OLEDB:Database Password")),
                 password);
    }

    void opensHandedOverConnection_data() { KRV_ADD_BACKEND_ROWS(); }
    void opensHandedOverConnection() {
        QFETCH(QString, backend);
        test::TempSite site;
        test::RecordingUi recorder;
        test::TestDatabase db(backend, site.root());
        Session session(recorder);
        InitGlobal(session);
        // handOver stores "secret" encrypted; the session must end up with the plain password.
        handOver(QStringLiteral("KRV"), db.connectionString(), QStringLiteral("secret"));
        QVERIFY(basADODB_InitGCNT(session));
        QVERIFY(session.connection && session.connection->isOpen());
        QCOMPARE(session.apID, QStringLiteral("KRV"));
        QCOMPARE(session.dbPwd, QStringLiteral("secret"));
        // gcnt is the handed-over string with the password appended unmasked; only the texts shown
        // to the user are masked.
        QCOMPARE(session.gcnt, db.connectionString() + QStringLiteral(";Password=secret;"));
        QCOMPARE(session.dialect().dbType,
                 backend == u"sqlite" ? QStringLiteral("SQLITE") : QStringLiteral("PG_SQL"));
        // A successful start shows no box.
        QVERIFY(recorder.boxes.isEmpty());
        // The hand-off of the connection is not consumed: only the rights check wipes its values.
        QCOMPARE(platform::GetSetting("YG_KIT", "ADOCntStr", "KRV"), db.connectionString());
    }

    void noConnectionString() {
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        InitGlobal(session);
        // With no settings handed over, the step ends the program after exactly one critical box.
        QVERIFY(initEndsProgram(session));
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes.first().text,
                 QStringLiteral("未設定連線字串!\r\n請系統管理人員檢查主選單系統設定"));
        QCOMPARE(recorder.boxes.first().icon, BoxIcon::Critical);
        QVERIFY(!session.connection || !session.connection->isOpen());
    }

    // Not a piece of the password in the box, the error file or the log, however it is made.
    void deadServerEndsProgramWithoutShowingPassword_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("piece");
        QTest::newRow("plain") << "hush"
                               << "hush";
        QTest::newRow("semicolon") << "pa;ssTail9XY"
                                   << "Tail9XY";
        QTest::newRow("quotes and braces") << "a'b\"c{d};Tail9XY"
                                           << "Tail9XY";
    }
    void deadServerEndsProgramWithoutShowingPassword() {
        QFETCH(QString, password);
        QFETCH(QString, piece);
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        InitGlobal(session);
        // Nothing is expected to answer on port 9 of the loopback address, so every connection
        // attempt fails.
        handOver(QStringLiteral("KRV"),
                 QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=9;Database=x;User ID=u"),
                 password);
        QVERIFY(initEndsProgram(session));
        // The step retries, and the log must hold exactly three "Retry count = " lines.
        QCOMPARE(site.readAnsi(logFiles().log).count(QStringLiteral("Retry count = ")), 3);
        // What the user sees depends on whether the machine has a network. With one, a box shows
        // the masked connection string; without one, a confirm is recorded whose answer is "N".
        if (platform::networkAlive()) {
            QCOMPARE(recorder.boxes.size(), 1);
            QCOMPARE(
                recorder.boxes.first().text,
                QStringLiteral(
                    "連線失敗!\r\nProvider=PostgreSQL;Host=127.0.0.1;Port=9;Database=x;User ID=u;"
                    "Password=****;\r\n"));
            QCOMPARE(recorder.boxes.first().icon, BoxIcon::Critical);
        } else {
            QCOMPARE(recorder.confirms.size(), 1);
            QCOMPARE(recorder.confirms.first().pvMsg,
                     QStringLiteral("連線失敗!\r\n[原因]網路已斷線, 請檢查集線器/路由器!!"));
            QCOMPARE(recorder.confirms.first().pvReturn, QStringLiteral("N"));
        }
        QVERIFY(!site.readAnsi(logFiles().err).isEmpty());
        // The piece checked is the part after the last ";" or quote, so a password split apart
        // while parsing could not leak unnoticed, as it could if only the whole password were
        // searched for.
        QVERIFY(!site.readAnsi(logFiles().err).contains(piece));
        QVERIFY(!site.readAnsi(logFiles().log).contains(piece));
    }

    void developmentModeReadsConfiguration() {
        test::TempSite site;
        test::RecordingUi recorder;
        test::TestDatabase db(QStringLiteral("sqlite"), site.root());
        site.writeIni({QStringLiteral("GCNT=\"") + db.connectionString() + QStringLiteral("\"")});
        Session session(recorder);
        InitGlobal(session);
        // devEnv is set after InitGlobal. The step then takes GCNT from the ini file written above
        // instead of the hand-off, and uses "QX" as the application ID.
        session.devEnv = true;
        const bool opened = basADODB_InitGCNT(session);
        QVERIFY(opened);
        QCOMPARE(session.apID, QStringLiteral("QX"));
        QCOMPARE(session.dialect().dbType, QStringLiteral("SQLITE"));
    }
};

QTEST_GUILESS_MAIN(TestInitGcnt)
#include "tst_initgcnt.moc"
