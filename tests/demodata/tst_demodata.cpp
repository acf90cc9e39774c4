// The demo data generator, run as a separate process as scripts/demo runs it, and checked on
// what it leaves behind: the databases, the site files, the hand-off, and the program's own
// verdict on the site ("KRV0402 doctor").

#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "common/TestSupport.h"
#include "platform/SettingsStore.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>

namespace {

// Result of one child process. exitCode stays -1 when the process timed out or crashed, so a check
// against 0 or 2 fails in both cases. out and err hold the two streams decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program with the given environment and waits up to 300000 ms (five minutes) for it to
// end. Only then are both streams read, in one piece each.
Run runProcess(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    // On timeout the process is killed and reaped before returning. The result then has exitCode
    // -1, no output, and err set to "timed out".
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash gives no meaningful exit code, so an abnormal exit is reported as -1, the same as a
    // timeout.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A site folder with its own settings store.
class Site {
public:
    // A QVERIFY in a constructor records the failure and leaves only the constructor. The test
    // that made the Site is already failed, but it goes on with an unusable folder.
    Site() { QVERIFY(m_dir.isValid()); }
    QString root() const { return m_dir.path(); }
    // Joins the site root and the relative part with '/'. The result is not normalised or checked
    // for existence.
    QString path(const QString &relative) const {
        return m_dir.path() + QLatin1Char('/') + relative;
    }
    QString settings() const { return path(QStringLiteral("settings")); }

    // The generator and the doctor run get this same environment. So the hand-off the generator
    // writes into the settings folder is the one the program reads. The offscreen platform lets
    // the program start without a display.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KRV_SETTINGS_DIR"), settings());
        env.insert(QStringLiteral("KRV_PROGRAM_DIR"), path(QStringLiteral("bin")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    // Always passes "--site <root>" first, then the caller's arguments. The generator therefore
    // writes into this temporary site.
    Run generate(const QStringList &arguments) const {
        return runProcess(QStringLiteral(KRV_DEMODATA_EXE),
                          QStringList{QStringLiteral("--site"), root()} + arguments, environment());
    }
    // Runs the program's doctor command in the site. Its standard output is a list of "key: value"
    // lines, which doctorFacts turns into a map.
    Run doctor() const {
        return runProcess(QStringLiteral(KRV_PROGRAM_EXE), {QStringLiteral("doctor")},
                          environment());
    }

private:
    // QTemporaryDir removes the folder and everything generated in it when the Site goes.
    QTemporaryDir m_dir;
};

// Small sizes with a fixed last day: the same arguments always describe the same data.
const QStringList kSmall = {QStringLiteral("--stores"), QStringLiteral("5"),
                            QStringLiteral("--days"),   QStringLiteral("30"),
                            QStringLiteral("--items"),  QStringLiteral("24"),
                            QStringLiteral("--end"),    QStringLiteral("2024-03-01")};

// A SQLite file opened for reading, closed when it goes.
class Reader {
public:
    // Each Reader gets a connection name made unique with a UUID. Several readers can then be open
    // at once, as the two in one QCOMPARE are. The read-only option keeps the checks from changing
    // a generated file. qFatal ends the whole test process, not just the current test.
    explicit Reader(const QString &file)
        : m_name(QStringLiteral("tst-demodata-") + QUuid::createUuid().toString(QUuid::Id128)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
    }
    // database(name, false) fetches the connection without opening it. The handle is a temporary
    // that is gone before removeDatabase, so no copy is still in use when the connection is
    // removed.
    ~Reader() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Every row of a statement, each row's values joined by "|".
    QStringList rows(const QString &sql, const QVariantList &values = {}) const {
        // Values are bound positionally, in the order given, to the statement's '?' placeholders.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        QStringList out;
        while (q.next()) {
            QStringList cells;
            // Every column of the row is turned into text and joined with '|'. A NULL therefore
            // reads as an empty cell, indistinguishable from ''.
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Returns the first row, or "" when the statement yields none, since QList::value gives a
    // default outside the list. An aggregate such as COUNT(*) always yields one row.
    QString value(const QString &sql, const QVariantList &values = {}) const {
        return rows(sql, values).value(0);
    }
    void exec(const QString &sql) const {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

private:
    QString m_name;
};

// SHA-256 in hex of every ordersum row, ordered by its key columns. The hash then does not depend
// on the order in which the generator inserted rows. Two sites hash alike only when every row
// matches as text.
QByteArray summaryHash(const Site &site) {
    const Reader hq(site.path(QStringLiteral("DAT/KRVHQ.DB")));
    const QStringList rows =
        hq.rows(QStringLiteral("SELECT OPDate, StoreID, KPType, ItemName, Qty, Amt FROM ordersum "
                               "ORDER BY OPDate, StoreID, KPType, ItemName"));
    return QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(),
                                    QCryptographicHash::Sha256)
        .toHex();
}

// Each line is split at its first ": ". For example, "connection: Provider=SQLite;Password=****"
// gives the key "connection" and keeps any later colons in the value. Lines without the separator,
// or starting with it (colon at 0), are skipped. A repeated key keeps its last value, since
// QMap::insert replaces.
QMap<QString, QString> doctorFacts(const QString &out) {
    QMap<QString, QString> facts;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon > 0)
            facts.insert(line.left(colon), line.mid(colon + 2));
    }
    return facts;
}

// GetSetting reads the store named by KRV_SETTINGS_DIR. The variable is pointed at the site's
// settings for one read and set back before returning.
QString handOffValue(const Site &site, const QString &application, const QString &section,
                     const QString &key) {
    const QByteArray previous = qgetenv("KRV_SETTINGS_DIR");
    qputenv("KRV_SETTINGS_DIR", site.settings().toUtf8());
    const QString value = krv::platform::GetSetting(application, section, key);
    qputenv("KRV_SETTINGS_DIR", previous);
    return value;
}

// Opens the head office with the handed-over string and every store database with the
// yg_apsys template, as the program builds them, through the program's connection class.
// Returns the number of checks found per store, "" when all is well.
QString storeDatabasesReachable(const Site &site, int *storesReached) {
    // The stored connection strings use relative paths such as ../DAT/KRVHQ.DB. These resolve
    // against the current folder, so it is switched to the site's bin/ and restored at the end. No
    // return skips the restore.
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(site.path(QStringLiteral("bin"))); // the program folder is current at run time
    const QString apid =
        handOffValue(site, QStringLiteral("SYS"), QStringLiteral("YG"), QStringLiteral("APID"));
    // The hand-off holds the password scrambled. Encrypt with the same key turns it back into the
    // plain text, as handOffIsWrittenAsTheMainMenuWritesIt shows.
    const QString password =
        krv::Encrypt(handOffValue(site, QStringLiteral("YG_KIT"), QStringLiteral("DBPWD"), apid),
                     QStringLiteral("MQ_ZEV"));
    // The head office string is the handed-over connection string plus ";Password=<plain>;".
    krv::AdoConnection hq(
        handOffValue(site, QStringLiteral("YG_KIT"), QStringLiteral("ADOCntStr"), apid) +
        QStringLiteral(";Password=") + password + QStringLiteral(";"));
    QString problem;
    *storesReached = 0;
    if (!hq.open()) {
        problem = QStringLiteral("head office: ") + hq.lastError();
    } else {
        // Only the current (first) row of this query is read. Its adocntstr is the store template
        // holding the [DBNAME] placeholder.
        krv::Recordset system = hq.query(krv::SqlText(
            "select adocntstr , dbpwd from yg_apsys where apid = 'QX' or apid like 'AP%' "));
        // The store password is unscrambled the same way and appended as ";PWD=".
        const QString storeTemplate =
            system.text(QStringLiteral("adocntstr")) + QStringLiteral(";PWD=") +
            krv::Encrypt(system.text(QStringLiteral("dbpwd")), QStringLiteral("MQ_ZEV"));
        for (krv::Recordset rs = hq.query(krv::SqlText("Select StoreID, CompNo From Store"));
             !rs.eof(); rs.moveNext()) {
            // QString::replace works in place. Each store takes a fresh copy, so the template
            // keeps its placeholder for the next store.
            QString text = storeTemplate;
            // A CompNo of 003 turns "Data Source=../DAT/STORE[DBNAME].DB" into ../DAT/STORE003.DB,
            // the file the other tests read directly.
            krv::AdoConnection store(
                text.replace(QStringLiteral("[DBNAME]"), rs.text(QStringLiteral("CompNo"))));
            // A store that cannot be opened adds a "StoreID: error" line to the problem text. The
            // loop goes on, so every failing store is listed.
            if (!store.open()) {
                problem += rs.text(QStringLiteral("StoreID")) + QStringLiteral(": ") +
                           store.lastError() + QLatin1Char('\n');
                continue;
            }
            // Counts only stores whose ocheck table has rows. A store that opens but holds no
            // checks is not a problem, it just isn't counted.
            if (store.query(krv::SqlText("select count(*) from ocheck")).text(0).toInt() > 0)
                ++*storesReached;
        }
    }
    QDir::setCurrent(previousDir);
    return problem;
}

// Builds the server string passed with --pg. The host has no default; the port defaults to 5432
// and the user to postgres. Host db with nothing else set gives
// "Host=db;Port=5432;Username=postgres".
QString pgServer() {
    return QStringLiteral("Host=%1;Port=%2;Username=%3")
        .arg(qEnvironmentVariable("KRV_TEST_PG_HOST"),
             qEnvironmentVariable("KRV_TEST_PG_PORT", QStringLiteral("5432")),
             qEnvironmentVariable("KRV_TEST_PG_USER", QStringLiteral("postgres")));
}

// Drops the databases a PostgreSQL demo made, whatever happens to the test.
class PgDemoCleanup {
public:
    // Made before the generator runs, so the destructor drops the databases even when a QVERIFY
    // leaves the test early.
    explicit PgDemoCleanup(QString prefix) : m_prefix(std::move(prefix)) {}
    ~PgDemoCleanup() {
        const QString name = QStringLiteral("tst-demodata-pg");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(qEnvironmentVariable("KRV_TEST_PG_HOST"));
            db.setPort(qEnvironmentVariable("KRV_TEST_PG_PORT", QStringLiteral("5432")).toInt());
            db.setUserName(qEnvironmentVariable("KRV_TEST_PG_USER", QStringLiteral("postgres")));
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery q(db);
                // The escaped '\_' makes the underscore literal. The prefix krv_t_demo_ab12cd34
                // matches krv_t_demo_ab12cd34_hq and ..._store004, not names that merely share the
                // prefix text. When the server cannot be reached, nothing is dropped.
                q.exec(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE '%1\\_%'")
                           .arg(m_prefix));
                // The names are collected before any DROP, because running DROP on the same query
                // object discards the pending result set.
                QStringList names;
                while (q.next())
                    names << q.value(0).toString();
                for (const QString &n : names)
                    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(n));
            }
            // The inner scope destroys the QSqlDatabase handle before removeDatabase, which needs
            // the connection to be unused.
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_prefix;
};

// Runs a statement on a generated head office, the SQLite file or the PostgreSQL database, and
// returns its rows (the first column of each).
QStringList headOfficeRows(const Site &site, const QString &pgPrefix, const QString &sql) {
    // An empty pgPrefix selects the generated SQLite file; otherwise the database <prefix>_hq is
    // used. Unlike Reader, this connection can write. plainIndexesLeaveTheAdvisedIndexToTheSite
    // uses it to run a CREATE INDEX, whose empty result is ignored. Only the first column of each
    // row is returned.
    const QString name = QStringLiteral("tst-demodata-hq");
    QStringList rows;
    {
        QSqlDatabase db;
        if (pgPrefix.isEmpty()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(site.path(QStringLiteral("DAT/KRVHQ.DB")));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(qEnvironmentVariable("KRV_TEST_PG_HOST"));
            db.setPort(qEnvironmentVariable("KRV_TEST_PG_PORT", QStringLiteral("5432")).toInt());
            db.setUserName(qEnvironmentVariable("KRV_TEST_PG_USER", QStringLiteral("postgres")));
            db.setDatabaseName(pgPrefix + QStringLiteral("_hq"));
        }
        if (!db.open())
            qFatal("head office: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next())
            rows << q.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace

// Each test runs the generator as its own process in a fresh temporary site. It then inspects the
// files, databases and settings that process left behind.
class TestDemoData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameSeedGivesSameData_data();
    void sameSeedGivesSameData();
    void summaryIsTheSumOfTheKeptCheckLines_data();
    void summaryIsTheSumOfTheKeptCheckLines();
    void headOfficeHoldsTheEdgesTheReportsMeet();
    void handOffIsWrittenAsTheMainMenuWritesIt();
    void regeneratesOnlyWhenNeeded_data();
    void regeneratesOnlyWhenNeeded();
    void doctorAcceptsTheDemoSite_data();
    void doctorAcceptsTheDemoSite();
    void plainIndexesLeaveTheAdvisedIndexToTheSite_data();
    void plainIndexesLeaveTheAdvisedIndexToTheSite();
    void postgresHoldsTheSameDataAsSqlite();
    void calendarOptionReachesTheProgram();
    void wrongArgumentsAreRefused_data();
    void wrongArgumentsAreRefused();
};

void TestDemoData::sameSeedGivesSameData_data() {
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<bool>("same");
    // Identical arguments in two fresh sites must produce identical summaries.
    QTest::newRow("same seed") << QStringList{} << true;
    // Writing fewer days of checks to the store databases does not change what was sold.
    QTest::newRow("same seed, fewer detail days")
        << QStringList{QStringLiteral("--detail-days"), QStringLiteral("3")} << true;
    // A different seed must change at least one summary row, so the summary hashes differ.
    QTest::newRow("other seed") << QStringList{QStringLiteral("--seed"), QStringLiteral("7")}
                                << false;
}

// Two separate sites are used, so the second run cannot see or reuse the first run's data.
void TestDemoData::sameSeedGivesSameData() {
    QFETCH(QStringList, second);
    QFETCH(bool, same);
    const Site a;
    const Site b;
    const Run ra = a.generate(kSmall);
    QVERIFY2(ra.exitCode == 0, qPrintable(ra.err));
    const Run rb = b.generate(kSmall + second);
    QVERIFY2(rb.exitCode == 0, qPrintable(rb.err));
    QCOMPARE(summaryHash(a) == summaryHash(b), same);
    // The store's check lines are compared only when the arguments are identical. With
    // --detail-days 3 the store file keeps fewer days, although the summary stays the same.
    if (same && second.isEmpty()) {
        const QString lines = QStringLiteral("SELECT * FROM orderi ORDER BY refcheckno, rno");
        QCOMPARE(Reader(a.path(QStringLiteral("DAT/STORE003.DB"))).rows(lines),
                 Reader(b.path(QStringLiteral("DAT/STORE003.DB"))).rows(lines));
    }
}

// detailDays is the number of days the store databases are expected to keep in detail.
void TestDemoData::summaryIsTheSumOfTheKeptCheckLines_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("detailDays");
    // 30 equals --days 30 in kSmall, so every day's checks are kept.
    QTest::newRow("all days") << QStringList{} << 30;
    QTest::newRow("last 4 days") << QStringList{QStringLiteral("--detail-days"),
                                                QStringLiteral("4")}
                                 << 4;
}

void TestDemoData::summaryIsTheSumOfTheKeptCheckLines() {
    QFETCH(QStringList, extra);
    QFETCH(int, detailDays);
    const Site site;
    const Run run = site.generate(kSmall + extra);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The first detail day counts back from the fixed last day, 2024-03-01. With 4 days: 1 - 4 =
    // -3, giving 2024-02-27. With 30 days: -29, giving 2024-02-01 (2024 has a 29 February). The
    // ISO date text compares correctly against stored "2024-02-27 00:00:00" as plain strings.
    const QString firstDetailDay = QDate(2024, 3, 1).addDays(1 - detailDays).toString(Qt::ISODate);

    const Reader hq(site.path(QStringLiteral("DAT/KRVHQ.DB")));
    const QStringList stores =
        hq.rows(QStringLiteral("SELECT StoreID, CompNo, ZoneNo FROM store ORDER BY StoreID"));
    // --stores 5 yields six store rows, since the generator adds a closed store.
    QCOMPARE(stores.size(), 6); // five open stores and a closed one
    int deletedChecks = 0;
    for (const QString &row : stores) {
        // Each row reads "StoreID|CompNo|ZoneNo". CompNo names the store's file,
        // DAT/STORE<CompNo>.DB.
        const QString storeId = row.section(QLatin1Char('|'), 0, 0);
        const QString file =
            site.path(QStringLiteral("DAT/STORE%1.DB").arg(row.section(QLatin1Char('|'), 1, 1)));
        // section from field 2 to the end is the zone. Zone XXX marks a closed store.
        const bool open = row.section(QLatin1Char('|'), 2) != u"XXX";
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        const Reader store(file);
        // Per day and item, the quantities and amounts of the store's lines, leaving out lines of
        // checks marked deleted with 'X'.
        const QStringList fromLines = store.rows(
            QStringLiteral("SELECT c.opdate, l.ItemName, SUM(l.Qty), SUM(l.Amt) FROM orderi l JOIN "
                           "ocheck c ON c.checkno = l.refcheckno "
                           "WHERE c.delmark <> 'X' GROUP BY c.opdate, l.ItemName ORDER BY 1, 2"));
        // The summary is limited to the detail days because the store file holds only those. Both
        // sides are SQLite sums, so equal totals print alike.
        const QStringList fromSummary =
            hq.rows(QStringLiteral("SELECT OPDate, ItemName, SUM(Qty), SUM(Amt) FROM ordersum "
                                   "WHERE StoreID = ? AND OPDate >= ? "
                                   "GROUP BY OPDate, ItemName ORDER BY 1, 2"),
                    {storeId, firstDetailDay});
        QCOMPARE(fromLines, fromSummary);
        // An open store must have sold something. A closed store may have no lines at all.
        QVERIFY(fromLines.size() > 0 || !open);
        const QString firstCheckDay = store.value(QStringLiteral("SELECT MIN(opdate) FROM ocheck"));
        // "" when the store has no checks. Otherwise no check may fall before the first detail
        // day.
        QVERIFY2(firstCheckDay.isEmpty() || firstCheckDay >= firstDetailDay,
                 qPrintable(firstCheckDay));
        // Deleted checks that still have lines are exactly what the delmark filter removes. Their
        // total must be above zero (see the end of the test), or the equal sums would prove
        // nothing about the exclusion.
        deletedChecks += store
                             .value(QStringLiteral(
                                 "SELECT COUNT(*) FROM ocheck c WHERE delmark = 'X' AND EXISTS "
                                 "(SELECT 1 FROM orderi WHERE refcheckno = c.checkno)"))
                             .toInt();
        // What report E and the dialect rely on: no NULL delete marks, ISO midnight dates,
        // the three service kinds, line amounts that add up to the check.
        QCOMPARE(store.value(QStringLiteral(
                     "SELECT COUNT(*) FROM ocheck WHERE delmark IS NULL OR "
                     "opdate NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] 00:00:00'")),
                 QStringLiteral("0"));
        QCOMPARE(store.value(QStringLiteral(
                     "SELECT COUNT(*) FROM orderi WHERE ServType NOT IN ('外送', '外帶', '內用')")),
                 QStringLiteral("0"));
        // A check with no lines has a NULL sum, and "<> NULL" is never true. Such a check is not
        // counted here.
        QCOMPARE(store.value(
                     QStringLiteral("SELECT COUNT(*) FROM ocheck c WHERE CheckAmt <> "
                                    "(SELECT SUM(Amt) FROM orderi WHERE refcheckno = c.checkno)")),
                 QStringLiteral("0"));
    }
    // Checked over all stores together, because a single store may happen to have no deleted
    // check.
    QVERIFY2(deletedChecks > 0, "no deleted check: the exclusion is not exercised");
}

// Checks the head office for the awkward cases the reports must handle, each of which must occur
// at least once.
void TestDemoData::headOfficeHoldsTheEdgesTheReportsMeet() {
    const Site site;
    const Run run = site.generate(kSmall);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const Reader hq(site.path(QStringLiteral("DAT/KRVHQ.DB")));
    // Every day of the range, for the open stores that sold then.
    QCOMPARE(hq.value(QStringLiteral(
                 "SELECT MIN(OPDate) || '|' || MAX(OPDate) || '|' || COUNT(DISTINCT OPDate) "
                 "FROM ordersum")),
             QStringLiteral("2024-02-01 00:00:00|2024-03-01 00:00:00|30"));
    // A department sold under a code that no 'KPTYPE' row names.
    QVERIFY(hq.value(QStringLiteral("SELECT COUNT(*) FROM ordersum WHERE KPType NOT IN "
                                    "(SELECT Code FROM xxCode WHERE CodeType = 'KPTYPE')"))
                .toInt() > 0);
    // Exactly five KPTYPE codes are named. Together with the check above, some department sold
    // under a sixth, unnamed code.
    QCOMPARE(hq.value(QStringLiteral("SELECT COUNT(*) FROM xxCode WHERE CodeType = 'KPTYPE'")),
             QStringLiteral("5"));
    // An item name with an apostrophe that sells, and one name sold by two departments.
    QVERIFY(hq.value(QStringLiteral("SELECT COUNT(*) FROM ordersum WHERE ItemName LIKE '%''%'"))
                .toInt() > 0);
    // value() is "" when no item name sells under two departments.
    QVERIFY(!hq.value(QStringLiteral("SELECT ItemName FROM ordersum GROUP BY ItemName "
                                     "HAVING COUNT(DISTINCT KPType) > 1"))
                 .isEmpty());
    // An item on the menu that never sells.
    QVERIFY(!hq.value(QStringLiteral("SELECT ItemName FROM menuitem WHERE ItemName NOT IN "
                                     "(SELECT ItemName FROM ordersum)"))
                 .isEmpty());
    // Closed stores in zone XXX; the demo group has stores hidden and rows that hide nothing.
    QVERIFY(hq.value(QStringLiteral("SELECT COUNT(*) FROM store WHERE ZoneNo = 'XXX'")).toInt() >
            0);
    QVERIFY(
        hq.value(QStringLiteral("SELECT COUNT(DISTINCT ZoneNo) FROM store WHERE ZoneNo <> 'XXX'"))
            .toInt() >= 3);
    // Within one group both flags occur, so some rights rows hide a store and some hide nothing.
    QCOMPARE(hq.rows(QStringLiteral(
                 "SELECT DISTINCT CFlag FROM StoreRight WHERE apid = 'YG01' AND GrpID = 'HQMGR' "
                 "ORDER BY 1")),
             (QStringList{QStringLiteral("N"), QStringLiteral("Y")}));
    // The store template and the logo parameter the program reads.
    QCOMPARE(hq.value(QStringLiteral(
                 "SELECT adocntstr FROM yg_apsys WHERE apid = 'QX' OR apid LIKE 'AP%'")),
             QStringLiteral("Provider=SQLite;Data Source=../DAT/STORE[DBNAME].DB"));
    // The logo parameter names a file in DAT/, which must load as an image.
    QCOMPARE(hq.value(QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = 'LogoFile'")),
             QStringLiteral("KRVLOGO.PNG"));
    QImage logo(site.path(QStringLiteral("DAT/KRVLOGO.PNG")));
    QVERIFY(!logo.isNull());
    // The two counts are joined as text, not added. "00" means both tables are empty, while "0"
    // could not arise from two counts.
    QCOMPARE(hq.value(QStringLiteral("SELECT COUNT(*) FROM xxNO")) +
                 hq.value(QStringLiteral("SELECT COUNT(*) FROM xxAPLOG")),
             QStringLiteral("00"));
}

// The settings folder is swapped for the reads only. It is restored before any comparison can
// leave the test early.
void TestDemoData::handOffIsWrittenAsTheMainMenuWritesIt() {
    const Site site;
    const Run run = site.generate(kSmall);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QByteArray previous = qgetenv("KRV_SETTINGS_DIR");
    qputenv("KRV_SETTINGS_DIR", site.settings().toUtf8());
    using krv::platform::GetSetting;
    const QString apid =
        GetSetting(QStringLiteral("SYS"), QStringLiteral("YG"), QStringLiteral("APID"));
    const QString connection =
        GetSetting(QStringLiteral("YG_KIT"), QStringLiteral("ADOCntStr"), apid);
    const QString password = GetSetting(QStringLiteral("YG_KIT"), QStringLiteral("DBPWD"), apid);
    const QString menu =
        GetSetting(QStringLiteral("SYS"), QStringLiteral("YG"), QStringLiteral("YGMENUCNTSTR"));
    const QString group =
        GetSetting(QStringLiteral("SYS"), QStringLiteral("YG"), QStringLiteral("GrpID"));
    const QString user =
        GetSetting(QStringLiteral("SYS"), QStringLiteral("YG"), QStringLiteral("UserID"));
    qputenv("KRV_SETTINGS_DIR", previous);

    QCOMPARE(apid, QStringLiteral("YG01"));
    QCOMPARE(connection, QStringLiteral("Provider=SQLite;Data Source=../DAT/KRVHQ.DB"));
    QCOMPARE(menu, QStringLiteral("Provider=SQLite;Data Source=../DAT/YGMENU.DB"));
    QCOMPARE(group, QStringLiteral("HQMGR"));
    QCOMPARE(user, QStringLiteral("DEMO"));
    // Stored scrambled, unscrambled by the same call; yg_apsys holds the same scrambled text.
    QVERIFY(password != QStringLiteral("krvpos"));
    QCOMPARE(krv::Encrypt(password, QStringLiteral("MQ_ZEV")), QStringLiteral("krvpos"));
    const Reader hq(site.path(QStringLiteral("DAT/KRVHQ.DB")));
    // The head office stores the same scrambled password as the hand-off, so both decode to the
    // same text.
    QCOMPARE(hq.value(QStringLiteral("SELECT dbpwd FROM yg_apsys WHERE apid = 'AP01'")), password);
    const Reader menuDb(site.path(QStringLiteral("DAT/YGMENU.DB")));
    // The group and application read from the hand-off must have the right to run program KRV0402
    // in the menu database.
    QCOMPARE(
        menuDb.value(
            QStringLiteral(
                "SELECT RFlag FROM YG_Right WHERE GrpID = ? AND APID = ? AND ProgID = 'KRV0402'"),
            {group, apid}),
        QStringLiteral("Y"));
    // The handed-over user exists exactly once in the menu database.
    QCOMPARE(menuDb.value(QStringLiteral("SELECT COUNT(*) FROM YG_User WHERE UserID = ?"), {user}),
             QStringLiteral("1"));
}

// Each row names the second run's extra arguments, a generated file to delete first, and whether
// the data must be rebuilt.
void TestDemoData::regeneratesOnlyWhenNeeded_data() {
    QTest::addColumn<QStringList>("again");
    QTest::addColumn<QString>("removeFile");
    QTest::addColumn<bool>("regenerated");
    QTest::newRow("same options") << QStringList{} << QString() << false;
    QTest::newRow("hand-off only")
        << QStringList{QStringLiteral("--handoff-only")} << QString() << false;
    QTest::newRow("--force") << QStringList{QStringLiteral("--force")} << QString() << true;
    QTest::newRow("other seed") << QStringList{QStringLiteral("--seed"), QStringLiteral("9")}
                                << QString() << true;
    QTest::newRow("plain indexes")
        << QStringList{QStringLiteral("--plain-indexes")} << QString() << true;
    QTest::newRow("other last day")
        << QStringList{QStringLiteral("--end"), QStringLiteral("2024-03-02")} << QString() << true;
    QTest::newRow("store database missing")
        << QStringList{} << QStringLiteral("DAT/STORE002.DB") << true;
    QTest::newRow("menu database missing")
        << QStringList{} << QStringLiteral("DAT/YGMENU.DB") << true;
}

// A marker row is added to the first run's head office. It survives only if the second run keeps
// the data: 1 means kept, 0 means rebuilt.
void TestDemoData::regeneratesOnlyWhenNeeded() {
    QFETCH(QStringList, again);
    QFETCH(QString, removeFile);
    QFETCH(bool, regenerated);
    const Site site;
    Run run = site.generate(kSmall);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString marker = QStringLiteral("SELECT COUNT(*) FROM xxPARAM WHERE ParamID = 'Marker'");
    {
        const QString file = site.path(QStringLiteral("DAT/KRVHQ.DB"));
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("marker"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        // The two-value INSERT follows xxPARAM's two columns, ParamID and ParamValue.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO xxPARAM VALUES ('Marker', 'x')")));
        db.close();
    }
    // Removed outside the scope, after the QSqlDatabase handle is gone.
    QSqlDatabase::removeDatabase(QStringLiteral("marker"));
    // Deleting one generated database must make the next run rebuild everything and write that
    // file again.
    if (!removeFile.isEmpty())
        QVERIFY(QFile::remove(site.path(removeFile)));
    // The program has consumed the hand-off since: the next run must bring it back.
    QVERIFY(QFile::remove(site.path(QStringLiteral("settings/SYS.ini"))));

    // Every case must still succeed and write the settings file SYS.ini again, whether or not the
    // data was rebuilt.
    run = site.generate(kSmall + again);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(Reader(site.path(QStringLiteral("DAT/KRVHQ.DB"))).value(marker),
             regenerated ? QStringLiteral("0") : QStringLiteral("1"));
    QVERIFY(QFileInfo::exists(site.path(QStringLiteral("settings/SYS.ini"))));
    if (!removeFile.isEmpty())
        QVERIFY(QFileInfo::exists(site.path(removeFile)));
}

void TestDemoData::doctorAcceptsTheDemoSite_data() {
    KRV_ADD_BACKEND_ROWS();
}

void TestDemoData::doctorAcceptsTheDemoSite() {
    QFETCH(QString, backend);
    const Site site;
    // The prefix is krv_t_demo_ plus eight hex digits of a UUID. Parallel runs therefore use
    // distinct PostgreSQL databases. With SQLite the cleanup simply finds nothing to drop.
    const QString prefix =
        QStringLiteral("krv_t_demo_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const PgDemoCleanup cleanup(prefix);
    QStringList arguments = {QStringLiteral("--stores"), QStringLiteral("4"),
                             QStringLiteral("--days"),   QStringLiteral("14"),
                             QStringLiteral("--items"),  QStringLiteral("16")};
    // Both PostgreSQL backends get the server and the prefix. odbc-pg also asks for ODBC
    // connection strings.
    if (backend != u"sqlite")
        arguments << QStringLiteral("--pg") << pgServer() << QStringLiteral("--pg-prefix")
                  << prefix;
    if (backend == u"odbc-pg")
        arguments << QStringLiteral("--pg-odbc");
    const Run generated = site.generate(arguments);
    QVERIFY2(generated.exitCode == 0, qPrintable(generated.out + generated.err));

    const Run first = site.doctor();
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    const QMap<QString, QString> facts = doctorFacts(first.out);
    // db_type tells which dialect the program chose from the handed-over connection string.
    QCOMPARE(facts.value(QStringLiteral("db_type")),
             backend == u"sqlite" ? QStringLiteral("SQLITE") : QStringLiteral("PG_SQL"));
    // The business date is yesterday by the test machine's clock, written yyyy/MM/dd.
    QCOMPARE(facts.value(QStringLiteral("business_date")),
             QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy/MM/dd")));
    QCOMPARE(facts.value(QStringLiteral("user")), QStringLiteral("DEMO"));
    QCOMPARE(facts.value(QStringLiteral("group")), QStringLiteral("HQMGR"));
    QCOMPARE(facts.value(QStringLiteral("apid")), QStringLiteral("YG01"));
    QCOMPARE(facts.value(QStringLiteral("rights")), QStringLiteral("ok"));
    QCOMPARE(facts.value(QStringLiteral("cust_name")), QStringLiteral("龍興餐飲股份有限公司"));
    QVERIFY2(facts.value(QStringLiteral("catalogue")).endsWith(QStringLiteral("YGMSG.MDB ok")),
             qPrintable(facts.value(QStringLiteral("catalogue"))));
    QVERIFY(QFileInfo::exists(facts.value(QStringLiteral("logo_file"))));
    QVERIFY(facts.value(QStringLiteral("logo_file")).endsWith(QStringLiteral("KRVLOGO.PNG")));
    // The connection shown masks the password. The plain password must appear in neither output
    // stream.
    QVERIFY2(facts.value(QStringLiteral("connection")).contains(QStringLiteral("Password=****")),
             qPrintable(facts.value(QStringLiteral("connection"))));
    QCOMPARE(facts.value(QStringLiteral("indexes")), QStringLiteral("ok"));
    QVERIFY(!first.out.contains(QStringLiteral("krvpos")) &&
            !first.err.contains(QStringLiteral("krvpos")));
    int storesWithChecks = 0;
    const QString problem = storeDatabasesReachable(site, &storesWithChecks);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // --stores 4 gives four open stores and one closed store. All five must open through the
    // template and hold checks.
    QCOMPARE(storesWithChecks, 5); // four open stores and a closed one

    // The program consumed the hand-off: without the main menu it refuses the next start...
    const Run second = site.doctor();
    // Exit status 3 is the refusal that follows once the hand-off has been used.
    QCOMPARE(second.exitCode, 3);
    QVERIFY(doctorFacts(second.out).value(QStringLiteral("rights")) != u"ok");
    // ...until the hand-off is written again; the data stays as it is.
    const Run again = site.generate(arguments);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.contains(QStringLiteral("data: up to date")), qPrintable(again.out));
    const Run third = site.doctor();
    QVERIFY2(third.exitCode == 0, qPrintable(third.out + third.err));
}

void TestDemoData::plainIndexesLeaveTheAdvisedIndexToTheSite_data() {
    KRV_ADD_BACKEND_ROWS();
}

// A head office with only the plain indexes: doctor names the index the reports read fast with
// and the statement that makes it, and leaves the schema alone; once the site has run that
// statement, doctor finds the index.
void TestDemoData::plainIndexesLeaveTheAdvisedIndexToTheSite() {
    QFETCH(QString, backend);
    const Site site;
    // An empty prefix is how headOfficeRows picks SQLite. The optional cleanup is made only for
    // PostgreSQL, before the generator runs.
    const QString prefix =
        backend == u"sqlite"
            ? QString()
            : QStringLiteral("krv_t_plain_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    std::optional<PgDemoCleanup> cleanup;
    if (!prefix.isEmpty())
        cleanup.emplace(prefix);
    QStringList arguments = kSmall + QStringList{QStringLiteral("--plain-indexes")};
    if (backend != u"sqlite")
        arguments << QStringLiteral("--pg") << pgServer() << QStringLiteral("--pg-prefix")
                  << prefix;
    if (backend == u"odbc-pg")
        arguments << QStringLiteral("--pg-odbc");
    const Run generated = site.generate(arguments);
    QVERIFY2(generated.exitCode == 0, qPrintable(generated.out + generated.err));
    // Lists ordersum's indexes by name from each backend's own catalogue, sorted so the list can
    // be compared.
    const QString indexNames =
        backend == u"sqlite"
            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                             "'ordersum' ORDER BY name")
            : QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'ordersum' "
                             "ORDER BY indexname");
    // The two indexes --plain-indexes is expected to create, in sorted order.
    const QStringList plain{"ix_ordersum_date", "ix_ordersum_store_date"};
    QCOMPARE(headOfficeRows(site, prefix, indexNames), plain);

    const Run missing = site.doctor();
    QVERIFY2(missing.exitCode == 0, qPrintable(missing.out + missing.err));
    const QString advice = doctorFacts(missing.out).value(QStringLiteral("indexes"));
    // The advice reads "missing ix_ordersum_dept_item", some text, then the CREATE INDEX
    // statement. The statement must start after position 0, and it runs to the end of the line.
    QVERIFY2(advice.startsWith(QStringLiteral("missing ix_ordersum_dept_item ")),
             qPrintable(advice));
    const qsizetype create = advice.indexOf(QStringLiteral("CREATE INDEX "));
    QVERIFY2(create > 0, qPrintable(advice));
    const QString statement = advice.mid(create);
    QCOMPARE(statement, QStringLiteral("CREATE INDEX ix_ordersum_dept_item ON ordersum (KPType, "
                                       "StoreID, OPDate, ItemName, Qty, Amt)"));
    // Doctor only advises, so the index list is unchanged after it ran.
    QCOMPARE(headOfficeRows(site, prefix, indexNames), plain); // the program made none

    // The site runs the advised statement itself on the head office.
    headOfficeRows(site, prefix, statement);
    // The earlier doctor run used up the hand-off, so the generator writes it again. The data is
    // left as it is.
    QCOMPARE(site.generate(arguments).exitCode, 0); // the hand-off again, the data as it is
    const Run found = site.doctor();
    QVERIFY2(found.exitCode == 0, qPrintable(found.out + found.err));
    QCOMPARE(doctorFacts(found.out).value(QStringLiteral("indexes")), QStringLiteral("ok"));
}

// Generates the same small data twice, into SQLite and into PostgreSQL through QPSQL, then
// compares the same tables row by row.
void TestDemoData::postgresHoldsTheSameDataAsSqlite() {
    if (!krv::test::postgresConfigured())
        QSKIP("no PostgreSQL server configured (KRV_TEST_PG_HOST)");
    const Site lite;
    const Site pg;
    const QString prefix =
        QStringLiteral("krv_t_same_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const PgDemoCleanup cleanup(prefix);
    Run run = lite.generate(kSmall);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = pg.generate(kSmall + QStringList{QStringLiteral("--pg"), pgServer(),
                                           QStringLiteral("--pg-prefix"), prefix});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    // The same statements on both, dates in ISO text and NULLs made visible.
    const QString summary =
        QStringLiteral("SELECT %1, StoreID, KPType, ItemName, Qty, Amt FROM ordersum");
    const QStringList masters = {
        QStringLiteral("SELECT TypeNo, TypeName, coalesce(Remark, '<null>') FROM menutype"),
        QStringLiteral("SELECT ItemNo, ItemName, ItemCode, KPtype, ImgFile, coalesce(Remark, "
                       "'<null>'), TypeNo, Price FROM menuitem"),
        QStringLiteral("SELECT StoreID, ZoneNo, listno, CompNo, StoreName FROM store"),
        QStringLiteral("SELECT storeid, apid, GrpID, coalesce(CFlag, '<null>') FROM StoreRight"),
        QStringLiteral("SELECT CodeType, Code, Dscp FROM xxCode"),
    };
    const QString checks =
        QStringLiteral("SELECT checkno, shiftID, CheckAmt, delmark, %1 FROM ocheck");
    const QString lines = QStringLiteral(
        "SELECT refcheckno, rno, ItemName, TypeNo, Qty, price, Amt, ServType FROM orderi");
    // Formats a PostgreSQL timestamp like the SQLite text, for example "2024-02-01 00:00:00".
    const QString isoDate = QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')");
    const QStringList liteHq = QStringList{summary.arg(QStringLiteral("OPDate"))} + masters;
    const QStringList pgHq =
        QStringList{summary.arg(isoDate.arg(QStringLiteral("OPDate")))} + masters;
    const QStringList liteStore = {checks.arg(QStringLiteral("opdate")), lines};
    const QStringList pgStore = {checks.arg(isoDate.arg(QStringLiteral("opdate"))), lines};

    // The scope closes both readers before the PostgreSQL reads start.
    QList<QStringList> fromSqlite;
    {
        const Reader hq(lite.path(QStringLiteral("DAT/KRVHQ.DB")));
        for (const QString &statement : liteHq)
            fromSqlite << hq.rows(statement);
        // SQLite's DAT/STORE004.DB is compared with the PostgreSQL database <prefix>_store004.
        const Reader store(lite.path(QStringLiteral("DAT/STORE004.DB")));
        for (const QString &statement : liteStore)
            fromSqlite << store.rows(statement);
    }
    QList<QStringList> fromPostgres;
    // A QVERIFY in this lambda leaves only the lambda. The test is already failed, and the size
    // comparison below then reports the lists that were never read.
    const auto readPg = [&](const QString &database, const QStringList &statements) {
        const QString name = QStringLiteral("tst-demodata-same");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(qEnvironmentVariable("KRV_TEST_PG_HOST"));
            db.setPort(qEnvironmentVariable("KRV_TEST_PG_PORT", QStringLiteral("5432")).toInt());
            db.setUserName(qEnvironmentVariable("KRV_TEST_PG_USER", QStringLiteral("postgres")));
            db.setDatabaseName(database);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            for (const QString &statement : statements) {
                QSqlQuery q(db);
                QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
                QStringList rows;
                while (q.next()) {
                    QStringList cells;
                    // Text stays as it is, and every other value is printed through a double. A
                    // PostgreSQL integer or decimal then gives the same text for the same number,
                    // such as 120 for 120.00.
                    for (int c = 0; c < q.record().count(); ++c)
                        cells << (q.value(c).metaType().id() == QMetaType::QString
                                      ? q.value(c).toString()
                                      : QString::number(q.value(c).toDouble()));
                    rows << cells.join(QLatin1Char('|'));
                }
                fromPostgres << rows;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    };
    readPg(prefix + QStringLiteral("_hq"), pgHq);
    readPg(prefix + QStringLiteral("_store004"), pgStore);
    // Each statement yields one list on each side, in the same order: the head office lists first,
    // then the store lists.
    QCOMPARE(fromPostgres.size(), fromSqlite.size());
    for (qsizetype i = 0; i < fromSqlite.size(); ++i) {
        // An empty result on both sides would match trivially, so each SQLite list must have rows.
        QVERIFY(!fromSqlite[i].isEmpty());
        // None of the statements has ORDER BY, so both sides are sorted before comparing.
        fromSqlite[i].sort();
        fromPostgres[i].sort();
        QCOMPARE(fromPostgres[i], fromSqlite[i]);
    }
}

// The generator's --calendar value must reach the program through YGPARAM.INI, and the business
// date must be shown in that format.
void TestDemoData::calendarOptionReachesTheProgram() {
    const Site site;
    const Run run =
        site.generate({QStringLiteral("--stores"), QStringLiteral("2"), QStringLiteral("--days"),
                       QStringLiteral("3"), QStringLiteral("--items"), QStringLiteral("8"),
                       QStringLiteral("--calendar"), QStringLiteral("CC/MM/DD")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The configuration file is in the legacy code page, Big5 as Windows writes it.
    QFile ini(site.path(QStringLiteral("DAT/YGPARAM.INI")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    QVERIFY(bytes.contains(QByteArray::fromHex("c073bfb3c05cb6bc"))); // 龍興餐飲 in Big5
    // The same bytes decoded from code page 950 must hold the whole customer name line.
    QStringDecoder big5("windows-950");
    QVERIFY(QString(big5.decode(bytes)).contains(QStringLiteral("CustName=龍興餐飲股份有限公司")));

    const Run doctor = site.doctor();
    QVERIFY2(doctor.exitCode == 0, qPrintable(doctor.out + doctor.err));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const QMap<QString, QString> facts = doctorFacts(doctor.out);
    QCOMPARE(facts.value(QStringLiteral("calendar")), QStringLiteral("CC/MM/DD"));
    // CC is the year minus 1911. A yesterday of 2024-03-05 gives "113/03/05".
    QCOMPARE(facts.value(QStringLiteral("business_date")),
             QStringLiteral("%1/%2")
                 .arg(yesterday.year() - 1911)
                 .arg(yesterday.toString(QStringLiteral("MM/dd"))));
}

// Each row is an argument list the generator must refuse with exit status 2.
void TestDemoData::wrongArgumentsAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no site") << QStringList{QStringLiteral("--stores"), QStringLiteral("3")};
    // --items 3 is below the number of items the generator accepts.
    QTest::newRow("too few items") << QStringList{QStringLiteral("--site"), QStringLiteral("x"),
                                                  QStringLiteral("--items"), QStringLiteral("3")};
    // --detail-days 6 is more than the 5 generated days.
    QTest::newRow("detail beyond days")
        << QStringList{QStringLiteral("--site"),        QStringLiteral("x"),
                       QStringLiteral("--days"),        QStringLiteral("5"),
                       QStringLiteral("--detail-days"), QStringLiteral("6")};
    // 2024-02-30 is not a valid date.
    QTest::newRow("bad end date") << QStringList{QStringLiteral("--site"), QStringLiteral("x"),
                                                 QStringLiteral("--end"),
                                                 QStringLiteral("2024-02-30")};
    // The prefix contains a quote, so the PostgreSQL prefix is refused.
    QTest::newRow("prefix with quote") << QStringList{
        QStringLiteral("--site"), QStringLiteral("x"),           QStringLiteral("--pg"),
        QStringLiteral("Host=h"), QStringLiteral("--pg-prefix"), QStringLiteral("a'b")};
    // A misspelled option is refused, not ignored.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--site"), QStringLiteral("x"),
                                                   QStringLiteral("--sotres"), QStringLiteral("3")};
}

// The settings store points at a temporary folder, so any hand-off written by mistake lands there
// and can be detected.
void TestDemoData::wrongArgumentsAreRefused() {
    QFETCH(QStringList, arguments);
    const QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRV_SETTINGS_DIR"), dir.path());
    const Run run = runProcess(QStringLiteral(KRV_DEMODATA_EXE), arguments, env);
    QCOMPARE(run.exitCode, 2);
    // Refused arguments must leave no hand-off behind.
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/SYS.ini"))); // no hand-off written
}

// QTEST_MAIN supplies main(), which runs every private slot of TestDemoData as a test, with its
// _data rows.
QTEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
