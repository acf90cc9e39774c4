// The command line's start-up as an operator meets it: doctor's facts and the exit status of
// starts that must not go on.

#include "basADODB/Dialect.h"
#include "common/TestSupport.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QMap>
#include <QTest>

using namespace krv;

namespace {
// A site the suite's main menu prepared.
struct Site {
    Site()
        : hq(QStringLiteral("sqlite"), site.root()), menu(QStringLiteral("sqlite"), site.root()) {
        hq.createHeadOffice();
        hq.exec("INSERT INTO store VALUES ('A01', '01', 1, '001')");
        menu.createMenu();
        menu.exec(
            {"INSERT INTO YG_User VALUES ('U01', 'x')",
             "INSERT INTO YG_Right VALUES ('G1', 'KRV', 'KRV0402', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"});
        test::writeCatalogue(site.bin() + "/YGMSG.MDB", {{"ProgStopRun", "程式停止執行"}});
        handOver(hq.connectionString(), QString());
    }
    void handOver(const QString &connectionString, const QString &password) const {
        test::handOverConnection(connectionString, Encrypt(password, "MQ_ZEV"));
        test::handOverUser(menu);
    }
    struct Run : test::ProgramRun {
        QMap<QString, QString> facts; // doctor's "key: value" lines
    };
    Run run(const QStringList &arguments) const {
        Run result{test::runProgram(site, QStringLiteral(KRV0402_EXE), arguments), {}};
        for (const QString &line : result.out.split(QLatin1Char('\n')))
            if (const qsizetype colon = line.indexOf(QStringLiteral(": ")); colon > 0)
                result.facts.insert(line.left(colon), line.mid(colon + 2));
        return result;
    }
    QString hqFile() const {
        return hq.connectionString().section(QStringLiteral("Data Source="), 1);
    }
    test::TempSite site;
    test::TestDatabase hq;
    test::TestDatabase menu;
};

void overwrite(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // doctor says which tables are missing, and a start on such a database is refused.
    void doctorChecksTheTables_data() {
        QTest::addColumn<QStringList>("drop");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tables");
        QTest::newRow("complete") << QStringList() << false << 0 << "ok";
        QTest::newRow("two missing") << QStringList{"DROP TABLE xxCode", "DROP TABLE yg_apsys"}
                                     << false << 3 << "missing tables: xxCode, yg_apsys";
        QTest::newRow("0 bytes") << QStringList() << true << 3
                                 << "missing tables: ordersum, menuitem, menutype, xxCode, "
                                    "store, xxPARAM, xxAPLOG, yg_apsys, xxNO";
    }
    void doctorChecksTheTables() {
        QFETCH(QStringList, drop);
        QFETCH(bool, empty);
        QFETCH(int, status);
        QFETCH(QString, tables);
        Site s;
        if (!drop.isEmpty())
            s.hq.exec(drop);
        if (empty)
            overwrite(s.hqFile(), {});
        const Site::Run doctor = s.run({QStringLiteral("doctor")});
        QCOMPARE(doctor.status, status);
        QCOMPARE(doctor.facts.value(QStringLiteral("tables")), tables);
        if (status != 0)
            QVERIFY2(doctor.err.contains(QStringLiteral("KRV0402: 總部資料庫無法使用!")),
                     qPrintable(doctor.err));
    }

    // A garbage head-office file is no reason to call a store unknown: the start is refused.
    void reportOnGarbageDatabaseRefusesToStart() {
        Site s;
        overwrite(s.hqFile(), QByteArray(8192, '\x7F'));
        const Site::Run run = s.run({"report", "C", "--from", "20240501", "--to", "20240531",
                                     "--stores", "A01", "--csv", "o.csv"});
        QCOMPARE(run.status, 3);
        QVERIFY2(run.err.contains(QStringLiteral("檔案不是資料庫")), qPrintable(run.err));
        QVERIFY(!run.err.contains(QStringLiteral("分店不在可選擇的分店之中")));
        QVERIFY(!QFile::exists(s.site.root() + QStringLiteral("/o.csv")));
    }

    // The connection line shows no piece of a password, however it is written.
    void doctorMasksThePassword_data() {
        QTest::addColumn<QString>("tail");     // on the handed-over connection string
        QTest::addColumn<QString>("password"); // the handed-over DBPWD
        QTest::addColumn<QString>("shown");    // what doctor shows after the data source
        QTest::newRow("DBPWD with ;") << ""
                                      << "pa;ssTail9XY"
                                      << ";Password=****;";
        QTest::newRow("quoted in the string") << ";Password='ab;Tail9XY'"
                                              << "x"
                                              << ";Password=****";
        QTest::newRow("braces in the string") << ";PWD={ab;Tail9XY}}x}"
                                              << "x"
                                              << ";PWD=****;Password=****;";
    }
    void doctorMasksThePassword() {
        QFETCH(QString, tail);
        QFETCH(QString, password);
        QFETCH(QString, shown);
        Site s;
        s.handOver(s.hq.connectionString() + tail, password);
        const Site::Run doctor = s.run({QStringLiteral("doctor")});
        QCOMPARE(doctor.status, 0);
        QCOMPARE(doctor.facts.value(QStringLiteral("connection")), s.hq.connectionString() + shown);
        QVERIFY(!doctor.out.contains(QStringLiteral("Tail9XY")));
    }

    // The hand-off cannot be wiped from a read-only settings store: refused, with the reason,
    // and the values are still there for the main menu to see.
    void readOnlySettingsStoreRefusesToStart() {
        Site s;
        const test::ReadOnlyFolder readOnly(s.site.settings());
        if (!readOnly.ok())
            QSKIP(qPrintable(readOnly.why()));
        const Site::Run doctor = s.run({QStringLiteral("doctor")});
        QCOMPARE(doctor.status, 3);
        QVERIFY2(doctor.err.contains(QStringLiteral("無法清除主選單交付的使用者資料")),
                 qPrintable(doctor.err));
        QFile store(s.site.settings() + QStringLiteral("/SYS.ini"));
        QVERIFY(store.open(QIODevice::ReadOnly));
        QVERIFY(store.readAll().contains("UserID=U01"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
