/*
 * Tests getParamValue, which looks up a value by name in the xxPARAM table through an open
 * Session, and InitKRV, which sets session fields from that table and from the calendar setting.
 * Each test builds a throwaway site and database, inserts rows, opens the main connection, and
 * then checks the returned values and any outputs left untouched. Tests that use a recorder also
 * check that no message box was shown. Tests driven by the backend column run once per backend
 * row, and the PostgreSQL case is skipped when no server is configured.
 */
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/StoreParams.h"
#include "basBase/Log.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QTest>

using namespace krv;

class TestStoreParams : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookUp_data() { KRV_ADD_BACKEND_ROWS(); }
    void lookUp() {
        QFETCH(QString, backend);
        test::TempSite site;
        test::RecordingUi recorder;
        test::TestDatabase db(backend, site.root());
        db.createHeadOffice();
        // The doubled quote stores the name O'Neil, so the last lookup checks that a name
        // containing a quote is still found.
        db.exec({"INSERT INTO xxPARAM VALUES ('LogoFile', 'logo.png')",
                 "INSERT INTO xxPARAM VALUES ('Empty', '')",
                 "INSERT INTO xxPARAM VALUES ('O''Neil', 'quoted')"});
        Session session(recorder);
        test::openMainConnection(session, db.connectionString());

        // The output is seeded so each case shows whether the call wrote to it: an empty stored
        // value returns false but still clears it, and a missing row returns false and leaves it
        // as it was.
        QString value = QStringLiteral("untouched");
        QVERIFY(getParamValue(session, QStringLiteral("LogoFile"), value));
        QCOMPARE(value, QStringLiteral("logo.png"));
        QVERIFY(!getParamValue(session, QStringLiteral("Empty"), value));
        QCOMPARE(value, QString());
        value = QStringLiteral("untouched");
        QVERIFY(!getParamValue(session, QStringLiteral("Missing"), value));
        QCOMPARE(value, QStringLiteral("untouched"));
        QVERIFY(getParamValue(session, QStringLiteral("O'Neil"), value));
        QCOMPARE(value, QStringLiteral("quoted"));
        // None of these lookups, whether the row is found, empty or missing, raises a message box.
        QVERIFY(recorder.boxes.isEmpty());
    }

    // On PostgreSQL the names are compared upper-cased, so a row stored in lower case is found.
    void postgresComparesUpperCase() {
        if (!test::postgresConfigured())
            QSKIP("no PostgreSQL server configured");
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("qpsql"), site.root());
        db.createHeadOffice();
        db.exec("INSERT INTO xxPARAM VALUES ('logofile', 'lower.png')");
        Session session;
        test::openMainConnection(session, db.connectionString());
        // The connection must report the PG_SQL dialect, or the upper-case comparison is not what
        // gets exercised.
        QCOMPARE(session.dialect().dbType, QStringLiteral("PG_SQL"));
        QString value;
        QVERIFY(getParamValue(session, QStringLiteral("LogoFile"), value));
        QCOMPARE(value, QStringLiteral("lower.png"));
    }

    void failureIsSilent() {
        test::TempSite site;
        test::RecordingUi recorder;
        // With no tables the query fails, and the test expects false, no box, and the failure
        // written only to the error log.
        test::TestDatabase db(QStringLiteral("sqlite"), site.root()); // no tables at all
        Session session(recorder);
        test::openMainConnection(session, db.connectionString());
        // Points the error log into the temporary site so its text can be read back; the main log
        // path is kept.
        setLogFiles({logFiles().log, site.log() + QStringLiteral("/KRV0402.ERR")});
        QString value;
        QVERIFY(!getParamValue(session, QStringLiteral("LogoFile"), value));
        QVERIFY(recorder.boxes.isEmpty());
        // The error file is read in the ANSI codepage and must name the failing procedure
        // getParamValue.
        QVERIFY(
            site.readAnsi(logFiles().err).contains(QStringLiteral("處理程序: (getParamValue)")));
    }

    void initKrv_data() {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<bool>("logoRow");
        // With the default format yesterday keeps its four-digit year; with CC/MM/DD the year is
        // offset, so 2024 becomes 2024 - 1911 = 113.
        QTest::newRow("default format, logo row") << "YYYY/MM/DD" << true;
        QTest::newRow("ROC format, no logo row") << "CC/MM/DD" << false;
    }
    void initKrv() {
        QFETCH(QString, calendar);
        QFETCH(bool, logoRow);
        test::TempSite site;
        test::TestDatabase db(QStringLiteral("sqlite"), site.root());
        db.createHeadOffice();
        if (logoRow)
            db.exec("INSERT INTO xxPARAM VALUES ('LogoFile', 'shop.png')");
        Session session;
        test::openMainConnection(session, db.connectionString());
        // Both fields are set before InitKRV as if read from the ini file; InitKRV derives
        // yesterday from calendar and may replace logoFile.
        session.calendar = calendar;
        session.logoFile = QStringLiteral("from-ini.png");
        InitKRV(session);
        const QDate yesterday = QDate::currentDate().addDays(-1);
        const QString expected = calendar == u"CC/MM/DD"
                                     ? QStringLiteral("%1/%2/%3")
                                           .arg(yesterday.year() - 1911)
                                           .arg(yesterday.month(), 2, 10, QLatin1Char('0'))
                                           .arg(yesterday.day(), 2, 10, QLatin1Char('0'))
                                     : yesterday.toString(QStringLiteral("yyyy/MM/dd"));
        QCOMPARE(session.yesterday, expected);
        // A LogoFile row overrides the ini value and is resolved against the DAT folder beside
        // bin, in native separators; without the row the ini value stays.
        QCOMPARE(session.logoFile, logoRow
                                       ? QDir::toNativeSeparators(site.bin() + "/../DAT/shop.png")
                                       : QStringLiteral("from-ini.png"));
    }
};

QTEST_GUILESS_MAIN(TestStoreParams)
#include "tst_storeparams.moc"
