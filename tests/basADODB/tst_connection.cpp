#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basBase/Config.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <barrier>
#include <chrono>
#include <clocale>
#include <thread>
#include <vector>

#include <dlfcn.h>

using namespace krv;

namespace {
std::atomic<bool> slowLocale = false;
} // namespace

// The test's own setlocale in front of the C library's: while slowLocale is set it lingers
// after each change of the locale, so that a second thread changing it meanwhile frees the
// name the first one was handed (the address sanitizer then names the read of freed memory).
extern "C" char *setlocale(int category, const char *locale) noexcept {
    using Real = char *(*)(int, const char *);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "setlocale"));
    char *const name = real(category, locale);
    if (locale != nullptr && slowLocale)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return name;
}

namespace {
// A TCP port on loopback with nobody listening.
QString deadPostgres() {
    return QStringLiteral(
        "Provider=PostgreSQL;Host=127.0.0.1;Port=9;Database=x;User ID=u;Password=hush");
}
} // namespace

class TestConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:

    // Each row of the dialect table, detected from the connection string as ADO would.
    void dialects_data() {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("dbType");
        QTest::addColumn<QString>("nowFunc");
        QTest::addColumn<QString>("dateQuote");
        QTest::newRow("sql server")
            << "Provider=SQLOLEDB.1;Data Source=S;Initial Catalog=D;User ID=U"
            << "SQLOLEDB.1"
            << "MS_SQL"
            << "getDate()"
            << "'";
        QTest::newRow("oracle") << "Provider=MSDAORA.1;Data Source=ORCL;User ID=U"
                                << "MSDAORA.1"
                                << "ORACLE"
                                << "SYSDATE"
                                << "TO_DATE";
        QTest::newRow("odbc bridge taken as PG") << "Provider=MSDASQL.1;DSN=sales"
                                                 << "MSDASQL.1"
                                                 << "PG_SQL"
                                                 << "now()"
                                                 << "'";
        QTest::newRow("no provider is ODBC") << "DSN=sales;UID=u"
                                             << "MSDASQL.1"
                                             << "PG_SQL"
                                             << "now()"
                                             << "'";
        QTest::newRow("odbc naming PostgreSQL") << "Driver={PostgreSQL Unicode};Server=h;Database=d"
                                                << "MSDASQL.1"
                                                << "PG_SQL"
                                                << "now()"
                                                << "'";
        QTest::newRow("jet") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"
                             << "Microsoft.Jet.OLEDB.4.0"
                             << "ACCESS"
                             << "now()"
                             << "#";
        QTest::newRow("postgres provider")
            << "Provider=PostgreSQL;Data Source=h;Location=d;User ID=u"
            << "PostgreSQL"
            << "PG_SQL"
            << "now()"
            << "'";
        QTest::newRow("postgres host form") << "Host=h;Database=d;Username=u"
                                            << "PostgreSQL"
                                            << "PG_SQL"
                                            << "now()"
                                            << "'";
        QTest::newRow("native client is other") << "Provider=SQLNCLI11;Data Source=S"
                                                << "SQLNCLI11"
                                                << "SQL_DB"
                                                << "getDate()"
                                                << "'";
        QTest::newRow("sqlite") << "Provider=SQLite;Data Source=x.db"
                                << "SQLite"
                                << "SQLITE"
                                << "datetime('now','localtime')"
                                << "'";
    }
    void dialects() {
        QFETCH(QString, connectionString);
        QFETCH(QString, provider);
        QFETCH(QString, dbType);
        QFETCH(QString, nowFunc);
        QFETCH(QString, dateQuote);
        const AdoConnection cn(connectionString);
        QCOMPARE(cn.provider(), provider);
        // The dialect table's answer and the connection's own dialect are the same.
        for (const SqlDialect &dialect : {basADODB_SetDBType(cn), cn.dialect()}) {
            QCOMPARE(dialect.dbType, dbType);
            QCOMPARE(dialect.nowFunc, nowFunc);
            QCOMPARE(dialect.dateQuote, dateQuote);
        }
    }

    // What an ODBC driver is given keeps a password with ";", quotes or braces as one value
    // (in braces, "}" doubled), and the keys after it.
    void odbcStringKeepsPasswordWhole_data() {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("odbc");
        QTest::newRow("sql server")
            << "Provider=SQLOLEDB.1;Data Source=S,1433;Initial Catalog=D;User ID=U;"
               "Password='ab;c}d\"e'"
            << "Driver={FreeTDS};Server=S;Port=1433;Database=D;UID=U;PWD={ab;c}}d\"e};"
               "TDS_Version=auto;ClientCharset=UTF-8;";
        QTest::newRow("odbc bridge")
            << "Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=h;PWD={a;b}}c};Database=d"
            << "Driver={PostgreSQL Unicode};Server=h;PWD={a;b}}c};Database=d;";
        QTest::newRow("no provider, double quotes") << "DSN=sales;PWD=\"x;y\";UID=u"
                                                    << "DSN=sales;PWD={x;y};UID=u;";
    }
    void odbcStringKeepsPasswordWhole() {
        QFETCH(QString, connectionString);
        QFETCH(QString, odbc);
        const DriverSetup setup = driverSetupFor(connectionString);
        QCOMPARE(setup.databaseName, odbc);
    }

    // The same through the real ODBC driver: the keys after the password still count (a
    // password read up to its ";" would take the database name with it).
    void odbcPasswordWithSemicolonConnects() {
        if (!test::postgresConfigured())
            QSKIP("needs the PostgreSQL test server (scripts/test)");
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("odbc-pg"), site.root());
        db.createHeadOffice();
        db.exec("INSERT INTO store VALUES ('A01', '01', 1, '001')");
        QString given = db.connectionString();
        given.replace(QStringLiteral(";Database="), QStringLiteral(";PWD='p;w}d';Database="));
        std::unique_ptr<AdoConnection> cn;
        QVERIFY2(ConnectADO(given, cn), qPrintable(cn->lastError()));
        QVERIFY(!cn->query(SqlText("Select StoreID From store")).eof());
    }

    // Stores are read on connections of their own, side by side; ODBC drivers change the
    // process's locale while they connect, so connections opened at once must not trip over
    // each other: a locale name freed by one thread while another reads it (seen by the
    // address sanitizer, with setlocale made to linger above).
    void odbcConnectionsOpenSideBySide() {
        if (!test::postgresConfigured())
            QSKIP("needs the PostgreSQL test server (scripts/test)");
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("odbc-pg"), site.root());
        db.createHeadOffice();
        db.exec("INSERT INTO store VALUES ('A01', '01', 1, '001')");
        const QString given = db.connectionString();
        slowLocale = true;
        const auto lingerNoMore = qScopeGuard([] { slowLocale = false; });
        std::atomic<int> opened = 0;
        std::atomic<int> read = 0;
        std::vector<std::thread> threads;
        constexpr int kThreads = 8;
        constexpr int kRounds = 12;
        // Every round's connections are opened at the same moment.
        std::barrier together(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int round = 0; round < kRounds; ++round) {
                    together.arrive_and_wait();
                    std::unique_ptr<AdoConnection> cn;
                    if (!ConnectADO(given, cn))
                        continue;
                    ++opened;
                    try {
                        if (!cn->query(SqlText("Select StoreID From store")).eof())
                            ++read;
                    } catch (const KrvError &) {
                    }
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(opened.load(), kThreads * kRounds);
        QCOMPARE(read.load(), kThreads * kRounds);
    }

    // Without its main connection a session fails what needs it with error 91, as the suite's
    // code does, and knows no dialect beyond the plain date quote; once the connection is open
    // the session speaks its dialect, and a connection that closed counts as none again.
    void sessionFollowsItsMainConnection() {
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("sqlite"), site.root());
        Session session;
        long long number = 0;
        try {
            session.main();
        } catch (const KrvError &error) {
            number = error.info().number;
        }
        QCOMPARE(number, 91LL);
        QCOMPARE(session.dialect().dbType, QString());
        QCOMPARE(session.dialect().nowFunc, QString());
        QCOMPARE(session.dialect().dateQuote, QStringLiteral("'"));

        test::openMainConnection(session, db.connectionString());
        QCOMPARE(&session.main(), session.connection.get());
        QCOMPARE(session.dialect().dbType, QStringLiteral("SQLITE"));
        QCOMPARE(session.dialect().nowFunc, QStringLiteral("datetime('now','localtime')"));
        session.main().close();
        QCOMPARE(session.dialect().dbType, QString());
    }

    void keyOverridesDetection() {
        const AdoConnection cn(QStringLiteral("Provider=SQLite;Data Source=x.db"));
        QCOMPARE(basADODB_SetDBType(cn, QStringLiteral("MICROSO")).dbType,
                 QStringLiteral("ACCESS"));
        // "PostgreSQL" at the very first character does not count.
        QCOMPARE(providerKey(QStringLiteral("PostgreSQL=x"), QStringLiteral("MSDASQL.1")),
                 QStringLiteral("MSDASQL"));
    }

    void encryptRoundTrip() {
        QCOMPARE(Encrypt(QString(), QStringLiteral("MQ_ZEV")), QString());
        const QString scrambled = Encrypt(QStringLiteral("demo1234"), QStringLiteral("MQ_ZEV"));
        QCOMPARE(scrambled.size(), 8);
        QVERIFY(scrambled != QStringLiteral("demo1234"));
        QCOMPARE(scrambled.at(0).unicode(), ushort('d' ^ 'M'));
        QCOMPARE(scrambled.at(6).unicode(), ushort('3' ^ 'M')); // the key repeats
        QCOMPARE(Encrypt(scrambled, QStringLiteral("MQ_ZEV")), QStringLiteral("demo1234"));
        QCOMPARE(Encrypt(QStringLiteral("M"), QStringLiteral("MQ_ZEV")), QString(QChar(0)));
    }

    void quoting_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("apostrophe and spaces")
            << QVariant(QStringLiteral("  O'Brien ")) << "'O''Brien'";
        QTest::newRow("number") << QVariant(7) << "'7'";
        QTest::newRow("null") << QVariant() << "''";
        QTest::newRow("empty") << QVariant(QString()) << "''";
        QTest::newRow("chinese") << QVariant(QStringLiteral("滷肉飯")) << "'滷肉飯'";
        // Spaces only: other white space is part of the value.
        QTest::newRow("leading space") << QVariant(QStringLiteral(" 豆花")) << "'豆花'";
        QTest::newRow("full-width space")
            << QVariant(QStringLiteral("\u3000豆花\u3000 ")) << "'\u3000豆花\u3000'";
        QTest::newRow("tab") << QVariant(QStringLiteral(" 豆花\t")) << "'豆花\t'";
        QTest::newRow("line end") << QVariant(QStringLiteral("豆花\r\n ")) << "'豆花\r\n'";
    }
    void quoting() {
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(QuotStr(value), literal);
        QCOMPARE(QuotStrVar(value).toString(), literal);
        // A bound value is the literal's text.
        const QString text = literal.mid(1, literal.size() - 2).replace("''", "'");
        QCOMPARE((SqlText() << quoted(value)).values(), QVariantList{text});
    }

    void sqlTextShowsLiteralsAndBindsValues() {
        SqlText sql;
        sql << "Select * from YG_User "
            << " Where UserID = " << quoted(QStringLiteral(" O'Neil "))
            << " And ProgID = " << quotedUpper(QStringLiteral("krv0402")) << " And s in ( "
            << quotedList({QStringLiteral("A01"), QStringLiteral("B'2")}) << ")";
        QCOMPARE(sql.text(),
                 QStringLiteral("Select * from YG_User  Where UserID = 'O''Neil' And ProgID = "
                                "'KRV0402' And s in ( 'A01','B''2')"));
        QCOMPARE(sql.statement(),
                 QStringLiteral(
                     "Select * from YG_User  Where UserID = ? And ProgID = ? And s in ( ?,?)"));
        QCOMPARE(sql.values(), (QVariantList{"O'Neil", "KRV0402", "A01", "B'2"}));
    }

    // Values with quotes reach the database as values, on every backend.
    void boundValuesOnEveryBackend_data() { KRV_ADD_BACKEND_ROWS(); }
    void boundValuesOnEveryBackend() {
        QFETCH(QString, backend);
        test::TempSite site;
        test::TestDatabase db(backend, site.root());
        db.createHeadOffice();
        db.exec({"INSERT INTO store VALUES ('O''K', '01', 1, '001')",
                 "INSERT INTO store VALUES ('A01', '01', 2, '002')",
                 "INSERT INTO store VALUES ('A02', 'XXX', 3, '003')"});
        std::unique_ptr<AdoConnection> cn;
        QVERIFY2(ConnectADO(db.connectionString(), cn), qPrintable(cn->lastError()));
        Recordset rs =
            cn->query(SqlText() << "Select StoreID, CompNo From store Where StoreID in ( "
                                << quotedList({QStringLiteral("O'K"), QStringLiteral(" A01")})
                                << ") Order by listno");
        QVERIFY(!rs.eof());
        QCOMPARE(rs.text(QStringLiteral("storeid")), QStringLiteral("O'K"));
        QCOMPARE(rs.text(1), QStringLiteral("001"));
        rs.moveNext();
        QCOMPARE(rs.text(QStringLiteral("StoreID")), QStringLiteral("A01"));
        QCOMPARE(rs.number(QStringLiteral("CompNo")), 2.0);
        rs.moveNext();
        QVERIFY(rs.eof());
        // An injection attempt is only a strange store ID.
        Recordset none = cn->query(SqlText() << "Select * From store Where StoreID = "
                                             << quoted(QStringLiteral("x' OR '1'='1")));
        QVERIFY(none.eof());
        // A failing statement raises with the database's message.
        bool raised = false;
        try {
            cn->query(SqlText("Select * From no_such_table"));
        } catch (const KrvError &e) {
            raised = true;
            QVERIFY(!e.info().description.isEmpty());
        }
        QVERIFY(raised);
    }

    // Around scattered reads an embedded database is read through a map of its file, and the
    // connection's own setting comes back however the reads end; a server's connection is left
    // as it is and keeps working.
    void mappedReadsComeAndGo_data() { KRV_ADD_BACKEND_ROWS(); }
    void mappedReadsComeAndGo() {
        QFETCH(QString, backend);
        test::TempSite site;
        test::TestDatabase db(backend, site.root());
        db.createHeadOffice();
        db.exec("INSERT INTO store VALUES ('A01', '01', 1, '001')");
        std::unique_ptr<AdoConnection> cn;
        QVERIFY2(ConnectADO(db.connectionString(), cn), qPrintable(cn->lastError()));
        const SqlText stores("Select StoreID From store");
        if (!cn->isEmbedded()) {
            const MappedReads mapped(*cn);
            QCOMPARE(cn->query(stores).text(0), QStringLiteral("A01"));
            return;
        }
        const auto mapSize = [&] { return cn->query(SqlText("PRAGMA mmap_size")).number(0); };
        cn->execute(SqlText("PRAGMA mmap_size=65536"));
        QVERIFY(QFile::exists(cn->embeddedFile()));
        // Mapped where the file lies on a local disk, as a test's temporary folder usually does;
        // never on a file system that is no disk at all.
        const bool local = onLocalDisk(cn->embeddedFile());
        QVERIFY(!onLocalDisk(QStringLiteral("/proc/self/status")));
        {
            const MappedReads mapped(*cn);
            QCOMPARE(mapSize() > 65536, local);
            QCOMPARE(cn->query(stores).text(0), QStringLiteral("A01"));
        }
        QCOMPARE(mapSize(), 65536.0);
        try {
            const MappedReads mapped(*cn);
            cn->query(SqlText("Select * From no_such_table"));
            QFAIL("the statement should have failed");
        } catch (const KrvError &) {
        }
        QCOMPARE(mapSize(), 65536.0);
    }

    void missingSqliteFileIsNotCreated() {
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        InitGlobal(session);
        const QString file = site.dat() + QStringLiteral("/nothere.db");
        std::unique_ptr<AdoConnection> cn;
        QVERIFY(!ConnectADO(QStringLiteral("Provider=SQLite;Data Source=") + file, cn));
        QVERIFY(!QFile::exists(file));
        QVERIFY(recorder.boxes.isEmpty());
    }

    // A dead server: four attempts, three "Retry count" lines, one silent record, no password.
    void deadServerFourAttempts() {
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        InitGlobal(session);
        std::unique_ptr<AdoConnection> cn;
        QVERIFY(!ConnectADO(deadPostgres(), cn));
        const QString log = site.readAnsi(logFiles().log);
        QCOMPARE(log.count(QStringLiteral("Retry count = ")), 3);
        QVERIFY(log.contains(QStringLiteral("=> Retry count = 1\r\n")));
        QVERIFY(log.contains(QStringLiteral("=> Retry count = 3\r\n")));
        const QString err = site.readAnsi(logFiles().err);
        QCOMPARE(err.count(QStringLiteral("**記錄時間")), 1);
        QVERIFY(err.contains(
            QStringLiteral("處理程序: (ConnectADO:Provider=PostgreSQL;Host=127.0.0.1;Port=9;"
                           "Database=x;User ID=u;Password=****)")));
        QVERIFY(!err.contains(QStringLiteral("hush")));
        QVERIFY(recorder.boxes.isEmpty());
    }

    // The server's notices (the warning it sends before it ends a connection) reach standard
    // error and the log in the program's form, not as the client library prints them.
    void serverNoticesGoThroughTheHandler() {
        if (!test::postgresConfigured())
            QSKIP("needs the PostgreSQL test server (scripts/test starts one)");
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        InitGlobal(session);
        test::TestDatabase db(QStringLiteral("qpsql"), site.root());
        std::unique_ptr<AdoConnection> cn;
        QVERIFY2(ConnectADO(db.connectionString(), cn), qPrintable(cn->lastError()));
        const QtMessageHandler testlib = qInstallMessageHandler(nullptr);
        routeQtMessages();
        QString text;
        {
            test::StderrCapture err;
            cn->execute(SqlText("DO $$ BEGIN RAISE WARNING 'terminating connection: a test'; "
                                "END $$"));
            text = err.text();
        }
        qInstallMessageHandler(testlib);
        QCOMPARE(text, QStringLiteral("KRV0402: WARNING:  terminating connection: a test\n"));
        QVERIFY(site.readAnsi(logFiles().log)
                    .contains(QStringLiteral(" => WARNING:  terminating connection: a test\r\n")));
    }

    void dataSourceProperty() {
        const AdoConnection cn(
            QStringLiteral("Provider=SQLOLEDB;Data Source=HQ-SERVER;Initial Catalog=KRV"));
        QCOMPARE(cn.property(QStringLiteral("Data Source")), QStringLiteral("HQ-SERVER"));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
