/*
 * Checks how InitGlobal fills the Session from an ini file and where it places the ini and log
 * files relative to a TempSite layout, how ReadINI parses single keys from raw files, and the
 * small path and file helpers. The InitGlobal tests create a TempSite first and compare the
 * resulting current directory, ini path and log paths against that layout; one test also confirms
 * that logs over a size limit are deleted at start-up. The ReadINI tests write files byte for
 * byte, in the ANSI codepage or as UTF-8. GetPath is checked for reporting bad input through the
 * recording UI.
 */
#include "basBase/Config.h"
#include "basBase/IniFile.h"
#include "basBase/Log.h"
#include "common/TestSupport.h"
#include "platform/Codepage.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace krv;

namespace {
// Writes the bytes exactly as given and replaces any earlier content, so each test controls the
// file's encoding and size.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
} // namespace

class TestConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingFileGivesDefaults() {
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        // With no ini file present every setting falls back to its default, and the user ID is the
        // login name cut to 20 characters.
        InitGlobal(session, QStringLiteral("YGPARAM.INI"));
        QCOMPARE(session.calendar, QStringLiteral("YYYY/MM/DD"));
        QCOMPARE(session.dateSep, QStringLiteral("/"));
        QCOMPARE(session.amtFmt, QStringLiteral("#,##0"));
        QCOMPARE(session.custName, QString());
        QCOMPARE(session.logoFile, QString());
        QCOMPARE(session.userID, platform::loginUserName().left(20));
        QCOMPARE(session.loginWS, platform::computerName());
        QCOMPARE(session.scrambleKey, QStringLiteral("MQ_ZEV"));
        // The current directory is expected to be the site's bin folder; canonical paths make the
        // comparison independent of symlinks and separators.
        QCOMPARE(QDir(QDir::currentPath()).canonicalPath(), QDir(site.bin()).canonicalPath());
        // The ini and log files sit in sibling DAT and LOG folders reached through bin/.., written
        // in native separators.
        QCOMPARE(session.iniFile, QDir::toNativeSeparators(site.bin() + "/../DAT/YGPARAM.INI"));
        QCOMPARE(logFiles().log, QDir::toNativeSeparators(site.bin() + "/../LOG/KRV0402.LOG"));
        QCOMPARE(logFiles().err, QDir::toNativeSeparators(site.bin() + "/../LOG/KRV0402.ERR"));
        QVERIFY(recorder.boxes.isEmpty());
    }

    void keysAreRead() {
        test::TempSite site;
        site.writeIni({QStringLiteral("CustName=好吃餐飲股份有限公司"),
                       QStringLiteral("Calendar=CC/MM/DD"), QStringLiteral("DateSep=-"),
                       QStringLiteral("LogoFile=logo.png"),
                       QStringLiteral("DefUserID=ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                       QStringLiteral("AmtFmt=#,##0.00")});
        Session session;
        InitGlobal(session);
        QCOMPARE(session.custName, QStringLiteral("好吃餐飲股份有限公司"));
        QCOMPARE(session.calendar, QStringLiteral("CC/MM/DD"));
        QCOMPARE(session.dateSep, QStringLiteral("-"));
        QCOMPARE(session.logoFile, QStringLiteral("logo.png"));
        // A configured user ID is kept whole, even beyond 20 characters.
        QCOMPARE(session.userID, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        QCOMPARE(session.amtFmt, QStringLiteral("#,##0.00"));
    }

    void folderArgument() {
        test::TempSite site;
        Session session;
        // A folder argument replaces the DAT and LOG folders, so both the ini file and the log
        // file are placed directly in it.
        InitGlobal(session, QStringLiteral("OTHER.INI"), site.root());
        QCOMPARE(session.iniFile, QDir::toNativeSeparators(site.root() + "/OTHER.INI"));
        QCOMPARE(logFiles().log, QDir::toNativeSeparators(site.root() + "/KRV0402.LOG"));
    }

    void readerRules_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Each row gives raw file text, a section, a key and the expected value; a key that is
        // absent or sits in another section gives an empty string.
        QTest::newRow("case-insensitive names") << "[param]\ncustname = X \n"
                                                << "PARAM"
                                                << "CustName"
                                                << "X";
        // Only the first of two equal keys is returned.
        QTest::newRow("first match wins") << "[PARAM]\nA=1\nA=2\n"
                                          << "PARAM"
                                          << "A"
                                          << "1";
        QTest::newRow("other section") << "[OTHER]\nA=1\n[PARAM]\nB=2\n"
                                       << "PARAM"
                                       << "A"
                                       << "";
        // Surrounding quotes are stripped and a semicolon inside them stays; the next row shows
        // that an unquoted semicolon is kept too, so it never starts a comment.
        QTest::newRow("quotes removed") << "[PARAM]\nA=\"x;y\"\n"
                                        << "PARAM"
                                        << "A"
                                        << "x;y";
        QTest::newRow("inline semicolon kept") << "[PARAM]\nA=a;b\n"
                                               << "PARAM"
                                               << "A"
                                               << "a;b";
        QTest::newRow("CRLF") << "[PARAM]\r\nA=v\r\n"
                              << "PARAM"
                              << "A"
                              << "v";
        // A 300-character value is cut to 255 characters.
        QTest::newRow("255 characters") << "[PARAM]\nA=" + QString(300, 'x') + "\n"
                                        << "PARAM"
                                        << "A" << QString(255, 'x');
        QTest::newRow("missing key") << "[PARAM]\nA=1\n"
                                     << "PARAM"
                                     << "B"
                                     << "";
    }
    void readerRules() {
        QFETCH(QString, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.ini");
        // The text is stored as codepage bytes, not UTF-8.
        writeBytes(path, platform::toAnsi(content));
        QCOMPARE(ReadINI(path, section, key), expected);
    }

    void big5AndUtf8FilesBothRead() {
        QTemporaryDir dir;
        const QString big5 = dir.filePath("big5.ini");
        const QString utf8 = dir.filePath("utf8.ini");
        const QString text = QStringLiteral("[PARAM]\r\nCustName=台北總公司\r\n");
        // Sets the codepage that toAnsi uses for this test; it is unset at the end so later tests
        // see the default.
        qputenv("KRV_CODEPAGE", "windows-950");
        writeBytes(big5, platform::toAnsi(text));
        // Guards that the first file really holds codepage bytes and not UTF-8, so the reads below
        // prove that ReadINI handles both encodings.
        QCOMPARE(platform::toAnsi(QStringLiteral("台")), QByteArray("\xA5\x78"));
        // The second file holds the same text as UTF-8 behind three leading bytes, so ReadINI must
        // decode each file correctly.
        writeBytes(utf8, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        QCOMPARE(ReadINI(big5, "PARAM", "CustName"), QStringLiteral("台北總公司"));
        QCOMPARE(ReadINI(utf8, "PARAM", "CustName"), QStringLiteral("台北總公司"));
        qunsetenv("KRV_CODEPAGE");
    }

    void getPath() {
        test::RecordingUi recorder;
        // The folder is everything before the last separator, whether a backslash or a slash; a
        // trailing separator yields the folder itself.
        QCOMPARE(GetPath(recorder, QStringLiteral("C:\\A\\B\\x.xls")), QStringLiteral("C:\\A\\B"));
        QCOMPARE(GetPath(recorder, QStringLiteral("/a/b/x.xls")), QStringLiteral("/a/b"));
        QCOMPARE(GetPath(recorder, QStringLiteral("/a/b/")), QStringLiteral("/a/b"));
        QVERIFY(recorder.boxes.isEmpty());
        // A bare file name or an empty path has no folder: the result is empty and each call shows
        // one box naming GetPath.
        QCOMPARE(GetPath(recorder, QStringLiteral("x.xls")), QString());
        QCOMPARE(recorder.boxes.size(), 1);
        QVERIFY(recorder.boxes.first().text.contains(QStringLiteral("(GetPath)")));
        QCOMPARE(GetPath(recorder, QString()), QString());
        QCOMPARE(recorder.boxes.size(), 2);
    }

    void isFileExist() {
        QTemporaryDir dir;
        writeBytes(dir.filePath("f.txt"), "x");
        QVERIFY(IsFileExist(dir.filePath("f.txt")));
        // A directory does not count; only a regular file does.
        QVERIFY(!IsFileExist(dir.path()));
        QVERIFY(!IsFileExist(dir.filePath("missing.txt")));
        QVERIFY(!IsFileExist(QString()));
    }

    void oversizedLogsDeletedAtStart_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("kept");
        // The limit is 1024000 bytes: a file of exactly that size survives start-up and one byte
        // larger is deleted, for both the log file and the error file.
        QTest::newRow("exactly the limit") << qint64(1024000) << true;
        QTest::newRow("one byte more") << qint64(1024001) << false;
    }
    void oversizedLogsDeletedAtStart() {
        QFETCH(qint64, size);
        QFETCH(bool, kept);
        test::TempSite site;
        const QString log = site.log() + "/KRV0402.LOG";
        const QString err = site.log() + "/KRV0402.ERR";
        writeBytes(log, QByteArray(size, 'a'));
        writeBytes(err, QByteArray(size, 'a'));
        Session session;
        InitGlobal(session);
        QCOMPARE(QFile::exists(log), kept);
        QCOMPARE(QFile::exists(err), kept);
    }

    void devModeOffInDeliveredBuild() {
#ifndef KRV_DEV_MODE
        // In a build without KRV_DEV_MODE the variable has no effect; in either build the check is
        // false when it is unset.
        qputenv("KRV_DEV_ENV", "1");
        QVERIFY(!ChkDevEnv());
        qunsetenv("KRV_DEV_ENV");
#endif
        QVERIFY(!ChkDevEnv());
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
