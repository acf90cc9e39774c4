/*
 * Tests SetRight, which reads the user, group and menu connection string handed over in the SYS/YG
 * settings. It checks YG_User and YG_Right in the menu database for the program, hides the
 * window's buttons for rights not granted, and wipes the hand-off. Fixture builds, on one backend,
 * a menu database with users and rights rows, a message catalogue whose texts become the refusal
 * reasons, and a session with application ID KRV. handOver writes the three settings before each
 * call, and FakeWindow records the buttons SetRight asks to hide.
 */
#include "basADODB/Dialect.h"
#include "basADODB/MsgCatalogue.h"
#include "basADODB/Rights.h"
#include "basBase/Config.h"
#include "common/TestSupport.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QTest>

using namespace krv;

namespace {
// Stands in for a window: each hideButton call appends the button name, in call order.
class FakeWindow : public RightsTarget {
public:
    void hideButton(const QString &name) override { hidden << name; }
    QStringList hidden;
};

struct Fixture {
    explicit Fixture(const QString &backend) : db(backend, site.root()) {
        db.createMenu();
        // In each rights row, the first flag after the program ID is the run right and the rest
        // are button rights. The expectations show that only an upper-case Y grants a button, and
        // that only N in the run right refuses the run. 'O''Neil' puts a quote into a user ID.
        db.exec(
            {"INSERT INTO YG_User VALUES ('U01', '王小明')",
             "INSERT INTO YG_User VALUES ('O''Neil', 'x')",
             "INSERT INTO YG_Right VALUES ('G1', 'KRV', 'KRV0402', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')",
             "INSERT INTO YG_Right VALUES ('G2', 'KRV', 'KRV0402', 'N', 'Y', 'Y', 'Y', 'Y', 'Y')",
             "INSERT INTO YG_Right VALUES ('G3', 'KRV', 'KRV0402', NULL, 'N', 'Y', 'y', NULL, 'y')",
             "INSERT INTO YG_Right VALUES ('G4', 'KRV', 'KRV0402', 'x', 'Y', 'N', 'Y', 'Y', 'Y')"});
        // The catalogue is written as YGMSG.MDB in the site's bin folder before InitMsgDB opens
        // it; the texts under these keys are what SetRight returns as reasons.
        test::writeCatalogue(site.bin() + "/YGMSG.MDB",
                             {{"ErrorNoUserRec", "無此使用者"},
                              {"ErrorNoRightRec", "無此程式的權限"},
                              {"ErrorNoRunRight", "沒有執行權限"},
                              {"Connect_YGMENU_Fail", "無法連接主選單資料庫"}});
        InitGlobal(session);
        InitMsgDB(session);
        session.apID = QStringLiteral("KRV");
    }
    // Closes the catalogue that the constructor opened.
    ~Fixture() { closeMsgDB(session); }
    void handOver(const QString &user, const QString &group) const {
        platform::SaveSetting("SYS", "YG", "YGMENUCNTSTR", db.connectionString());
        platform::SaveSetting("SYS", "YG", "GrpID", group);
        platform::SaveSetting("SYS", "YG", "UserID", user);
    }
    // Members are built in declaration order: the site first, since the database and settings
    // paths come from it, then the recorder, which the session receives.
    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase db;
    Session session{recorder};
};

// Each tested check, whether it passes or refuses, must leave all three hand-off values empty.
bool handOffEmpty() {
    return platform::GetSetting("SYS", "YG", "YGMENUCNTSTR").isEmpty() &&
           platform::GetSetting("SYS", "YG", "GrpID").isEmpty() &&
           platform::GetSetting("SYS", "YG", "UserID").isEmpty();
}
} // namespace

class TestRights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checks_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("programId");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("hidden");
        // Every case is repeated for each configured backend and named "backend: case".
        for (const QString &b : test::configuredBackends()) {
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(b + ": " + name)) << b;
            };
            row("all rights") << "U01"
                              << "G1"
                              << "KRV0402" << true << "" << QStringList{};
            row("lower-case program ID matches") << "U01"
                                                 << "G1"
                                                 << "krv0402" << true << "" << QStringList{};
            row("quote in user ID") << "O'Neil"
                                    << "G1"
                                    << "KRV0402" << true << "" << QStringList{};
            row("unknown user") << "NOBODY"
                                << "G1"
                                << "KRV0402" << false << "無此使用者" << QStringList{};
            row("no rights row") << "U01"
                                 << "G9"
                                 << "KRV0402" << false << "無此程式的權限" << QStringList{};
            row("run right N") << "U01"
                               << "G2"
                               << "KRV0402" << false << "沒有執行權限" << QStringList{};
            row("NULL run right runs; lower-case y is no right")
                << "U01"
                << "G3"
                << "KRV0402" << true << ""
                << QStringList{"cmdAddnew", "cmdUpdate", "cmdQuery", "cmdBrowse", "cmdPrint"};
            row("any text but N runs") << "U01"
                                       << "G4"
                                       << "KRV0402" << true << "" << QStringList{"cmdDelete"};
        }
    }
    void checks() {
        QFETCH(QString, backend);
        QFETCH(QString, user);
        QFETCH(QString, group);
        QFETCH(QString, programId);
        QFETCH(bool, runs);
        QFETCH(QString, reason);
        QFETCH(QStringList, hidden);
        Fixture f(backend);
        f.handOver(user, group);
        FakeWindow window;
        // message starts non-empty so the test can see SetRight overwrite it, with an empty string
        // on success.
        QString message = QStringLiteral("stale");
        QCOMPARE(SetRight(f.session, programId, message, &window), runs);
        QCOMPARE(message, reason);
        QCOMPARE(window.hidden, hidden);
        QCOMPARE(f.session.userID, user);
        QCOMPARE(f.session.grpID, group);
        QVERIFY(f.recorder.boxes.isEmpty());
        QVERIFY(handOffEmpty());
    }

    void unreachableMenuDatabase() {
        Fixture f(QStringLiteral("sqlite"));
        // Points the menu connection at a database file that is not there. The connection string
        // includes a password so the box text can be checked for masking.
        platform::SaveSetting("SYS", "YG", "YGMENUCNTSTR",
                              "Provider=SQLite;Data Source=" + f.site.dat() +
                                  "/missing.db;Password=pw");
        platform::SaveSetting("SYS", "YG", "UserID", "U01");
        QString message;
        QVERIFY(!SetRight(f.session, QStringLiteral("KRV0402"), message));
        QCOMPARE(f.recorder.boxes.size(), 1);
        QCOMPARE(f.recorder.boxes.first().text,
                 QStringLiteral("無法連接主選單資料庫\r\nProvider=SQLite;Data Source=") +
                     f.site.dat() + "/missing.db;Password=****");
        // The reason is the box's text: start-up puts it above its stop text.
        QCOMPARE(message, f.recorder.boxes.first().text);
        QCOMPARE(f.recorder.boxes.first().icon, BoxIcon::Critical);
        QVERIFY(handOffEmpty());
    }

    void emptyHandOffFails() {
        Fixture f(QStringLiteral("sqlite"));
        QString message;
        // With nothing handed over, the empty menu connection string fails in the same way as an
        // unreachable database.
        QVERIFY(!SetRight(f.session, QStringLiteral("KRV0402"), message));
        QCOMPARE(f.recorder.boxes.size(), 1);
        QVERIFY(
            f.recorder.boxes.first().text.startsWith(QStringLiteral("無法連接主選單資料庫\r\n")));
    }

    // A hand-off that cannot be wiped would let the next start in without the main menu: the
    // start is refused, with the reason, before anything else is looked at.
    void readOnlySettingsStoreRefuses() {
        Fixture f(QStringLiteral("sqlite"));
        f.handOver("U01", "G1");
        // Makes the settings folder read-only; where that cannot be done, the test is skipped with
        // the reason.
        const test::ReadOnlyFolder readOnly(f.site.settings());
        if (!readOnly.ok())
            QSKIP(qPrintable(readOnly.why()));
        FakeWindow window;
        QString message;
        QVERIFY(!SetRight(f.session, QStringLiteral("KRV0402"), message, &window));
        QCOMPARE(message, QStringLiteral("無法清除主選單交付的使用者資料 (設定無法寫入): ") +
                              f.site.settings() + QStringLiteral("/SYS.ini"));
        QVERIFY(window.hidden.isEmpty());
        QVERIFY(f.recorder.boxes.isEmpty());
        QFile store(f.site.settings() + QStringLiteral("/SYS.ini"));
        QVERIFY(store.open(QIODevice::ReadOnly));
        // The hand-off is still in SYS.ini, since it could not be wiped.
        QVERIFY(store.readAll().contains("UserID=U01"));
    }

    void missingTableIsReportedAndRefused() {
        Fixture f(QStringLiteral("sqlite"));
        f.db.exec("DROP TABLE YG_Right");
        f.handOver("U01", "G1");
        QString message;
        QVERIFY(!SetRight(f.session, QStringLiteral("KRV0402"), message));
        // A missing table is an unexpected error: the reason stays empty, and a box that starts
        // with the procedure name reports it instead.
        QCOMPARE(message, QString());
        QCOMPARE(f.recorder.boxes.size(), 1);
        QVERIFY(f.recorder.boxes.first().text.startsWith(QStringLiteral("處理程序: (SetRight)")));
    }

    void developmentModeGrantsAll() {
        Fixture f(QStringLiteral("sqlite"));
        f.handOver("U01", "G2");
        // In development mode the hand-off is ignored. Group G2, whose run right is N, would be
        // refused, yet SetRight grants everything under the YGKIT identity and the development
        // menu connection.
        f.session.devEnv = true;
        QString message;
        FakeWindow window;
        const bool runs = SetRight(f.session, QStringLiteral("KRV0402"), message, &window);
        QVERIFY(runs);
        QCOMPARE(f.session.grpID, QStringLiteral("YGKIT"));
        QCOMPARE(f.session.userID, QStringLiteral("YGKIT"));
        QCOMPARE(f.session.menuCntStr, f.session.devMenuCntStr);
        QVERIFY(window.hidden.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
