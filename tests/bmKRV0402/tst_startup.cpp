/*
 * Tests the startup sequence Main(host, session) against a scratch site. The site has a
 * head-office SQLite database with a LogoFile parameter, a menu database that gives group G1 a
 * KRV0402 right, an optional message catalogue, and connection and user settings written the way a
 * menu would write them. Host records, in order, the window steps that Main asks for and answers
 * the single-instance claim. The RecordingUi inside the Session records each message box. Each
 * test checks the outcome, the host steps, the boxes, and what is left in the session and the
 * settings.
 */
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/MsgCatalogue.h"
#include "basBase/Log.h"
#include "bmKRV0402/Startup.h"
#include "common/TestSupport.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QTest>

using namespace krv;

namespace {
// claimSingleInstance answers with first, so a test makes the claim fail by setting first to
// false. Every other override appends a word to steps, so QCOMPARE can check both which window
// calls happened and their order.
class Host : public StartupHost {
public:
    bool claimSingleInstance() override { return first; }
    void createMainWindow() override { steps << QStringLiteral("create"); }
    void cornerAndShowMainWindow() override { steps << QStringLiteral("show"); }
    void hideButton(const QString &name) override { steps << QStringLiteral("hide ") + name; }
    bool first = true;
    QStringList steps;
};

// A site whose main menu handed over a user of the given group.
struct Site {
    // The catalogue is written as YGMSG.MDB in the site's bin folder, with the ProgStopRun and
    // ErrorNoUserRec entries. Passing false leaves the file out, so the refusal path has to run
    // with no messages. The connection hand-off stores the head-office connection string and the
    // password as returned by Encrypt.
    explicit Site(bool withCatalogue = true)
        : hq(QStringLiteral("sqlite"), site.root()), menu(QStringLiteral("sqlite"), site.root()) {
        hq.createHeadOffice();
        hq.exec("INSERT INTO xxPARAM VALUES ('LogoFile', 'logo.png')");
        menu.createMenu();
        menu.exec(
            {"INSERT INTO YG_User VALUES ('U01', 'x')",
             "INSERT INTO YG_Right VALUES ('G1', 'KRV', 'KRV0402', 'Y', 'Y', 'Y', 'Y', 'Y', 'N')"});
        if (withCatalogue)
            test::writeCatalogue(site.bin() + "/YGMSG.MDB", {{"ProgStopRun", "程式停止執行"},
                                                             {"ErrorNoUserRec", "無此使用者"}});
        test::handOverConnection(hq.connectionString(), Encrypt("pw", "MQ_ZEV"));
    }
    // The destructor body runs before any member is destroyed, so session is still alive when its
    // message database is closed here.
    ~Site() { closeMsgDB(session); }
    void handOver(const QString &user) const { test::handOverUser(menu, user); }
    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase hq;
    test::TestDatabase menu;
    // Members are built in declaration order, so recorder exists before session, which takes it.
    Session session{recorder};
};
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With user U01 known in the menu database, Main ends Running. It creates the window, hides
    // cmdPrint before showing it, fills userID, dialect, yesterday and logoFile in the session,
    // and shows no box.
    void runs() {
        Site s;
        s.handOver(QStringLiteral("U01"));
        Host host;
        const StartupOutcome outcome = Main(host, s.session);
        QCOMPARE(outcome.result, StartupResult::Running);
        QCOMPARE(outcome.refusal, QString());
        QCOMPARE(host.steps, (QStringList{"create", "hide cmdPrint", "show"}));
        QCOMPARE(s.session.userID, QStringLiteral("U01"));
        QCOMPARE(s.session.dialect().dbType, QStringLiteral("SQLITE"));
        QVERIFY(!s.session.yesterday.isEmpty());
        QVERIFY(s.session.logoFile.endsWith(QStringLiteral("logo.png")));
        QVERIFY(s.recorder.boxes.isEmpty());
    }

    // A head-office database that is no database ends the start after the connection, with
    // the reason and without the password; nothing past it runs.
    void damagedDatabaseRefusesStart() {
        Site s;
        s.handOver(QStringLiteral("U01"));
        const QString file = s.hq.connectionString().section(QStringLiteral("Data Source="), 1);
        QFile database(file);
        QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file stays in place, but it now holds 4096 filler bytes and no longer opens as a
        // database.
        database.write(QByteArray(4096, '\x5A'));
        database.close();
        Host host;
        QCOMPARE(Main(host, s.session).result, StartupResult::Refused);
        QVERIFY(host.steps.isEmpty());
        QCOMPARE(s.recorder.boxes.size(), 1);
        // The expected text is the head-office line, then the connection string with the password
        // masked as ****, then the driver's error followed by the file path. The error log must
        // also carry the CheckMainDatabase tag.
        QCOMPARE(
            s.recorder.boxes.first().text,
            QStringLiteral("總部資料庫無法使用!\r\n") + s.hq.connectionString() +
                QStringLiteral(";Password=****;\r\n檔案不是資料庫 (file is not a database): ") +
                file);
        QCOMPARE(s.recorder.boxes.first().icon, BoxIcon::Critical);
        QVERIFY(s.site.readAnsi(logFiles().err).contains(QStringLiteral("(CheckMainDatabase)")));
    }

    void secondInstanceEndsSilently() {
        Site s;
        s.handOver(QStringLiteral("U01"));
        Host host;
        // When the claim fails, Main returns SecondInstance before any window step, box or
        // connection.
        host.first = false;
        QCOMPARE(Main(host, s.session).result, StartupResult::SecondInstance);
        QVERIFY(host.steps.isEmpty());
        QVERIFY(s.recorder.boxes.isEmpty());
        QVERIFY(!s.session.connection);
        // The hand-off stays for the instance that runs.
        QCOMPARE(platform::GetSetting("SYS", "YG", "UserID"), QStringLiteral("U01"));
    }

    void refusedShowsReasonThenStopText() {
        Site s;
        // NOBODY has no row in YG_User, so Main stops after creating the window. It shows one box,
        // which joins the ErrorNoUserRec text and the ProgStopRun text with CRLF, and
        // outcome.refusal holds that same text.
        s.handOver(QStringLiteral("NOBODY"));
        Host host;
        const StartupOutcome outcome = Main(host, s.session);
        QCOMPARE(outcome.result, StartupResult::Refused);
        QCOMPARE(host.steps, QStringList{"create"});
        QCOMPARE(s.recorder.boxes.size(), 1);
        QCOMPARE(s.recorder.boxes.first().text, QStringLiteral("無此使用者\r\n程式停止執行"));
        QCOMPARE(outcome.refusal, s.recorder.boxes.first().text);
        QCOMPARE(s.recorder.boxes.first().icon, BoxIcon::Critical);
        QCOMPARE(exitStatusOf(StartupResult::Refused), 3);
    }

    void refusedWithoutCatalogue() {
        // Without the file, opening the catalogue shows its own box, and both lookups come back
        // empty. The stop box therefore holds only the CRLF separator.
        Site s(false);
        s.handOver(QStringLiteral("NOBODY"));
        Host host;
        QCOMPARE(Main(host, s.session).result, StartupResult::Refused);
        // The catalogue box first, then the stop box: an empty reason and an empty stop text.
        QCOMPARE(s.recorder.boxes.size(), 2);
        QVERIFY(s.recorder.boxes.first().text.startsWith(QStringLiteral("Error Open MSGDB:")));
        QCOMPARE(s.recorder.boxes.last().text, QStringLiteral("\r\n"));
    }

    void secondStartWithoutHandOffStops() {
        Site s;
        s.handOver(QStringLiteral("U01"));
        {
            Host host;
            QCOMPARE(Main(host, s.session).result, StartupResult::Running);
        }
        // The first run's connection and message database are dropped, and a fresh Session shares
        // the same recorder. The settings are not handed over again before the second Main, and
        // that start is refused.
        s.session.connection.reset();
        closeMsgDB(s.session);
        Session fresh(s.recorder);
        Host again;
        QCOMPARE(Main(again, fresh).result, StartupResult::Refused);
        QVERIFY(s.recorder.boxes.size() >= 2); // menu connection box, then the stop box
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
