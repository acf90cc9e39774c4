/*
 * Tests message look-ups from the catalogue file in the program folder: each test builds a
 * temporary site and a recording UI, then calls InitGlobal and InitMsgDB on one Session before
 * calling LocalMsg or YGMSG. The rows cover placeholder substitution, an unknown id, and a NULL
 * text. The other tests cover a missing file, an unreadable file, a file name set in the ini, and
 * an id of 31 characters.
 */
#include "basADODB/MsgCatalogue.h"
#include "basBase/Config.h"
#include "basBase/Log.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace krv;

class TestCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookUps_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("placeholders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "ErrorDate" << QStringList{} << "日期格式錯誤,請重新輸入";
        // Only three values can be given, so "%%4" is left as it stands.
        QTest::newRow("all three") << "Three" << QStringList{"a", "b", "c"} << "a-b-c-%%4";
        QTest::newRow("twice replaced") << "Twice" << QStringList{"X"} << "X and X";
        // With a null first value nothing is replaced, not even "%%2" by "b".
        QTest::newRow("2 without 1 not applied")
            << "Three" << QStringList{QString(), "b"} << "%%1-%%2-%%3-%%4";
        // Each placeholder is one pass over the text as it stands, inserted values included.
        QTest::newRow("one pass per placeholder")
            << "Three" << QStringList{"%%2", "z"} << "z-z-%%3-%%4";
        // An id that is not in the catalogue comes back as the look-up's result.
        QTest::newRow("missing id gives the id") << "ProgStopRun" << QStringList{} << "ProgStopRun";
        QTest::newRow("null text") << "Null" << QStringList{} << "";
    }
    void lookUps() {
        QFETCH(QString, id);
        QFETCH(QStringList, placeholders);
        QFETCH(QString, expected);
        test::TempSite site;
        test::RecordingUi recorder;
        test::writeCatalogue(site.bin() + "/YGMSG.MDB", {{"ErrorDate", "日期格式錯誤,請重新輸入"},
                                                         {"Three", "%%1-%%2-%%3-%%4"},
                                                         {"Twice", "%%1 and %%1"}});
        // The NULL text is inserted through a separately named SQLite connection, so that the
        // session opens the file afresh later.
        QSqlDatabase::addDatabase("QSQLITE", "null-text-setup")
            .setDatabaseName(site.bin() + "/YGMSG.MDB");
        {
            QSqlDatabase db = QSqlDatabase::database("null-text-setup");
            QSqlQuery(db).exec("INSERT INTO Msg VALUES ('Null', NULL)");
        }
        QSqlDatabase::removeDatabase("null-text-setup");
        Session session(recorder);
        InitGlobal(session);
        QVERIFY(InitMsgDB(session));
        // Padding to three fills the missing values with null strings, which count as not given,
        // as the "plain" row needs.
        placeholders.resize(3);
        QCOMPARE(LocalMsg(session, id, placeholders[0], placeholders[1], placeholders[2]),
                 id == u"Null" ? QString() : expected);
        QCOMPARE(YGMSG(session, id, placeholders[0], placeholders[1], placeholders[2]),
                 id == u"Null" ? QString() : expected);
        // No look-up in any row may raise a message box.
        QVERIFY(recorder.boxes.isEmpty());
    }

    void missingFile() {
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        InitGlobal(session);
        QVERIFY(!InitMsgDB(session));
        // A missing file raises exactly one Information box, naming the path with native
        // separators.
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes.first().text,
                 QStringLiteral("Error Open MSGDB:") +
                     QDir::toNativeSeparators(site.bin() + "/YGMSG.MDB"));
        QCOMPARE(recorder.boxes.first().icon, BoxIcon::Information);
        // Afterwards every look-up is empty and leaves a silent record.
        QCOMPARE(LocalMsg(session, QStringLiteral("ErrorDate")), QString());
        QCOMPARE(YGMSG(session, QStringLiteral("Connect_YGMENU_Fail")), QString());
        // Look-ups after the failed open add no box; they only write to the error log under their
        // own routine names.
        QCOMPARE(recorder.boxes.size(), 1);
        const QString err = site.readAnsi(logFiles().err);
        QVERIFY(err.contains(QStringLiteral("處理程序: (LocalMsg)")));
        QVERIFY(err.contains(QStringLiteral("處理程序: (YGMSG)")));
    }

    void unreadableFile() {
        test::TempSite site;
        test::RecordingUi recorder;
        QFile file(site.bin() + "/YGMSG.MDB");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists but is not a database, so the failure is reported as a Warning naming
        // InitMsgDB rather than as the missing-file Information box.
        file.write("this is not a database at all");
        file.close();
        Session session(recorder);
        InitGlobal(session);
        QVERIFY(!InitMsgDB(session));
        QCOMPARE(recorder.boxes.size(), 1);
        QVERIFY(recorder.boxes.first().text.startsWith(QStringLiteral("處理程序: (InitMsgDB)")));
        QCOMPARE(recorder.boxes.first().icon, BoxIcon::Warning);
        QCOMPARE(LocalMsg(session, QStringLiteral("ErrorDate")), QString());
    }

    void configuredFileNameIsRelativeToProgramFolder() {
        test::TempSite site;
        test::RecordingUi recorder;
        test::writeCatalogue(site.bin() + "/OTHER.MDB", {{"ErrorDate", "另一個目錄"}});
        // The ini's YGMSG key names a file that is looked for in the program folder, not in the
        // working directory.
        site.writeIni({QStringLiteral("YGMSG=OTHER.MDB")});
        Session session(recorder);
        InitGlobal(session);
        QVERIFY(InitMsgDB(session));
        QCOMPARE(LocalMsg(session, QStringLiteral("ErrorDate")), QStringLiteral("另一個目錄"));
    }

    void identifierLongerThanParameter() {
        test::TempSite site;
        test::RecordingUi recorder;
        test::writeCatalogue(site.bin() + "/YGMSG.MDB", {});
        Session session(recorder);
        InitGlobal(session);
        QVERIFY(InitMsgDB(session));
        // The catalogue is empty, so a 30-character id comes back unchanged, while a 31-character
        // one gives an empty text without a box.
        QCOMPARE(LocalMsg(session, QString(31, QLatin1Char('A'))), QString());
        QCOMPARE(LocalMsg(session, QString(30, QLatin1Char('A'))), QString(30, QLatin1Char('A')));
        QVERIFY(recorder.boxes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
