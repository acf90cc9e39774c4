/*
 * Tests the logging side of basBase through QtTest. It covers Qt messages sent to standard error
 * and the log, the text and byte layout of error records and log lines, password masking,
 * switching log files, concurrent writers and the status line. Tests that write files build a
 * temporary site with test::TempSite; all but the one that sets the files itself create a Session
 * and call InitGlobal before writing. They then read the files back through readBytes.
 * platform::fromAnsi decodes the Big5 output for text comparisons, while byte checks compare the
 * exact encoding.
 */
#include "basBase/Config.h"
#include "basBase/Log.h"
#include "basBase/Secrets.h"
#include "common/TestSupport.h"
#include "platform/Codepage.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <thread>
#include <vector>

using namespace krv;

namespace {
// The category name is chosen so the handler's "category: " prefix can be checked in the expected
// standard error text.
Q_LOGGING_CATEGORY(sqlCategory, "qt.sql.test")
}

class TestLog : public QObject {
    Q_OBJECT

    QByteArray readBytes(const QString &path) {
        QFile file(path);
        // A file that cannot be opened reads as an empty array, so a missing file makes the
        // following checks fail instead of stopping the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Qt's own messages in the program's form: one line with the program's prefix on standard
    // error and a line in the log; debug noise neither.
    void qtMessagesPrefixedAndLogged() {
        test::TempSite site;
        Session session;
        InitGlobal(session);
        const QtMessageHandler testlib = qInstallMessageHandler(nullptr);
        routeQtMessages();
        QString text;
        {
            // The capture lives only in this block, so it ends before QtTest's handler returns and
            // its output is not mixed into the captured text.
            test::StderrCapture err;
            qWarning("QPainter::begin(): Returned false");
            qDebug("noise for developers");
            qCritical("two\nlines");
            qCWarning(sqlCategory, "Unable to free statement");
            text = err.text();
        }
        qInstallMessageHandler(testlib);
        // The debug message is dropped, the embedded newline becomes " / ", and the category name
        // goes between the prefix and the text.
        QCOMPARE(text, QStringLiteral("KRV0402: QPainter::begin(): Returned false\n"
                                      "KRV0402: two / lines\n"
                                      "KRV0402: qt.sql.test: Unable to free statement\n"));
        const QString log = site.readAnsi(logFiles().log);
        // Log lines use " => " between stamp and text and end in CR LF.
        QVERIFY(log.contains(QStringLiteral(" => QPainter::begin(): Returned false\r\n")));
        QVERIFY(!log.contains(QStringLiteral("noise")));
    }

    void reportTextLines_data() {
        QTest::addColumn<qlonglong>("number");
        QTest::addColumn<QString>("numberLine");
        // A non-negative code gets a space where a minus sign would stand, so 5 prints as "  5"
        // after the colon and -2147217900 as " -2147217900"; zero counts as non-negative.
        QTest::newRow("positive: two spaces") << qlonglong(5) << "執行錯誤, 代碼:  5";
        QTest::newRow("negative: one space")
            << qlonglong(-2147217900) << "執行錯誤, 代碼: -2147217900";
        QTest::newRow("zero") << qlonglong(0) << "執行錯誤, 代碼:  0";
    }
    void reportTextLines() {
        QFETCH(qlonglong, number);
        QFETCH(QString, numberLine);
        const QString text =
            errorReportText(QStringLiteral("T"), ErrInfo{number, QStringLiteral("D")});
        // The layout is the procedure in parentheses, the code line, a "訊息: " line, the message
        // indented by five spaces, and a blank line, all ending in CR LF.
        QCOMPARE(text, QStringLiteral("處理程序: (T)\r\n") + numberLine +
                           QStringLiteral("\r\n訊息: \r\n     D\r\n\r\n"));
    }

    void errorRecordBytesInBig5() {
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        InitGlobal(session);
        const QDateTime before = QDateTime::currentDateTime();
        WriteErrLog(recorder, QStringLiteral("fmKRV0402_cmdPrintRptC_Click"),
                    ErrInfo{5, QStringLiteral("無效的程序呼叫")});
        const QByteArray bytes = readBytes(logFiles().err);
        const QString expectedTail =
            QStringLiteral(" \r\n處理程序: (fmKRV0402_cmdPrintRptC_Click)\r\n"
                           "執行錯誤, 代碼:  5\r\n訊息: \r\n     無效的程序呼叫\r\n\r\n");
        // Both ends are compared in the ANSI encoding because the stamp in the middle differs on
        // every run.
        QVERIFY(bytes.startsWith(platform::toAnsi(QStringLiteral("**記錄時間 - "))));
        QVERIFY(bytes.endsWith(platform::toAnsi(expectedTail)));
        // Big5 as Windows writes it, not UTF-8.
        QVERIFY(bytes.contains(QByteArray("\xB0\x4F\xBF\xFD")));
        const QString text = platform::fromAnsi(bytes);
        const QRegularExpression stamp(
            QStringLiteral("^\\*\\*記錄時間 - (\\d\\d/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d) \r\n"));
        const auto m = stamp.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        const QDateTime written =
            QDateTime::fromString("20" + m.captured(1), "yyyy/MM/dd, HH:mm:ss");
        // Two seconds of slack allow for crossing a second boundary between taking "before" and
        // writing.
        QVERIFY(qAbs(written.secsTo(before)) <= 2);
        // The box shows the report text, with the warning icon, then the pointer is normal.
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes.first().icon, BoxIcon::Warning);
        QCOMPARE(recorder.boxes.first().caption, kAppTitle);
        QVERIFY(recorder.boxes.first().text.startsWith(
            QStringLiteral("處理程序: (fmKRV0402_cmdPrintRptC_Click)")));
        QCOMPARE(recorder.beeps, 1);
        // The busy pointer shown while the box is up must be normal again afterwards.
        QVERIFY(!recorder.busyNow);
        // Records follow each other without separator.
        WriteErrLogSilent(QStringLiteral("getParamValue"), ErrInfo{-1, QStringLiteral("x")});
        const QString both = platform::fromAnsi(readBytes(logFiles().err));
        // Two stamp headers in the file prove the second record was appended, not written over the
        // first.
        QCOMPARE(both.count(QStringLiteral("**記錄時間 - ")), 2);
        QVERIFY(both.endsWith(QStringLiteral(
            "處理程序: (getParamValue)\r\n執行錯誤, 代碼: -1\r\n訊息: \r\n     x\r\n\r\n")));
        QCOMPARE(recorder.boxes.size(), 1); // silent: no further box
        QCOMPARE(recorder.beeps, 1);
    }

    void logLine() {
        test::TempSite site;
        Session session;
        InitGlobal(session);
        WriteLog(QStringLiteral("Retry count = 1"));
        WriteLog(QString());
        const QString text = platform::fromAnsi(readBytes(logFiles().log));
        // An empty string still produces a full line with nothing after " => "; the $ anchor
        // proves there are exactly these two lines.
        const QRegularExpression line(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d => Retry count = "
                           "1\r\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d => \r\n$"));
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    }

    // A customer name with the ETEN characters of code page 950, read from a Big5
    // configuration file and written to the log and error files, keeps its characters.
    void etenCharactersThroughIniLogAndErrorFile_data() {
        QTest::addColumn<QByteArray>("codepage");
        // An empty KRV_CODEPAGE and an explicit cp950 must decode and encode the same bytes.
        QTest::newRow("default") << QByteArray();
        QTest::newRow("cp950") << QByteArray("cp950");
    }
    void etenCharactersThroughIniLogAndErrorFile() {
        QFETCH(QByteArray, codepage);
        qputenv("KRV_CODEPAGE", codepage);
        test::TempSite site;
        test::RecordingUi recorder;
        // Raw Big5 bytes go straight into the file, so the configuration reader has to decode them
        // itself.
        const QByteArray big5Name = QByteArray::fromHex("f9d6f9d7f9d8f9d9f9daf9dbf9dc20c05cb6bc");
        QFile ini(site.dat() + QStringLiteral("/YGPARAM.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[PARAM]\r\nCustName=" + big5Name + "\r\n");
        ini.close();
        Session session(recorder);
        InitGlobal(session);
        QCOMPARE(session.custName, QStringLiteral("碁銹裏墻恒粧嫺 餐飲"));
        WriteLog(session.custName);
        WriteErrLogSilent(QStringLiteral("T"), ErrInfo{5, session.custName});
        // Finding the exact input bytes again in both files proves the round trip lost or replaced
        // no character.
        QVERIFY(
            readBytes(logFiles().log).contains(QByteArray(" => ").append(big5Name).append("\r\n")));
        QVERIFY(readBytes(logFiles().err)
                    .contains(QByteArray("     ").append(big5Name).append("\r\n")));
        qunsetenv("KRV_CODEPAGE");
    }

    void missingLogFolderIsSilent() {
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        InitGlobal(session);
        // The folder is removed after InitGlobal, so the writers meet a missing folder rather than
        // one that was never set up.
        QVERIFY(QDir(site.log()).removeRecursively());
        WriteLog(QStringLiteral("x"));
        WriteErrLog(recorder, QStringLiteral("T"), ErrInfo{5, QStringLiteral("D")});
        QCOMPARE(recorder.boxes.size(), 1); // only the error box itself; nothing about the log
        QVERIFY(!QFile::exists(logFiles().log));
    }

    void passwordsNeverWritten_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        // Only the value is replaced by "****"; the key keeps its spelling and the following ";"
        // stays.
        QTest::newRow("Password") << "Provider=SQLOLEDB;User ID=sa;Password=secret;"
                                  << "Provider=SQLOLEDB;User ID=sa;Password=****;";
        QTest::newRow("PWD at end") << "DSN=x;UID=u;PWD=s3cr3t"
                                    << "DSN=x;UID=u;PWD=****";
        QTest::newRow("Jet") << "Data Source=a.mdb;Jet OLEDB:Database Password=abc;"
                             << "Data Source=a.mdb;Jet OLEDB:Database Password=****;";
        // Keys match regardless of case; the space after "=" is kept and the space before ";" is
        // dropped with the value.
        QTest::newRow("lower case, spaces") << "password = abc ; x=1"
                                            << "password = ****; x=1";
        // An empty value is masked too, so the output never shows whether a password was set.
        QTest::newRow("empty password") << "A=1;Password=;"
                                        << "A=1;Password=****;";
        QTest::newRow("nothing to mask") << "Provider=SQLite;Data Source=x.db"
                                         << "Provider=SQLite;Data Source=x.db";
        // A value that holds ";", quotes or braces is masked whole, however it is enclosed.
        QTest::newRow("double quotes") << "A=1;Password=\"pa;ssTail9XY\";B=2"
                                       << "A=1;Password=****;B=2";
        QTest::newRow("single quotes") << "A=1;Password='ab;cd;ef';B=2"
                                       << "A=1;Password=****;B=2";
        // Inside double quotes a doubled quote is an escaped quote, so the value runs on to the
        // quote before ";User ID".
        QTest::newRow("doubled quote inside") << "Password=\"a\"\";b\";User ID=u"
                                              << "Password=****;User ID=u";
        // Inside braces "}}" is an escaped closing brace, so the value ends only at the single "}"
        // before ";ef".
        QTest::newRow("braces") << "Driver={x};PWD={ab;cd}};ef};UID=u"
                                << "Driver={x};PWD=****;UID=u";
        // With no closing quote the mask takes everything to the end, line break included.
        QTest::newRow("unclosed quote runs to the end") << "Password='ab;cd\r\nnext"
                                                        << "Password=****";
        // A quoted value ends at its closing quote, so the CR LF after it and the text before it
        // survive.
        QTest::newRow("message around it") << "連線失敗!\r\nProvider=X;Password='a;b'\r\n"
                                           << "連線失敗!\r\nProvider=X;Password=****\r\n";
    }
    void passwordsNeverWritten() {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(maskPasswords(text), masked);
    }

    // Lines and records go to the files set last; once the files are reset nothing is
    // written anywhere.
    void logFilesFollowTheLastSetting() {
        test::TempSite site;
        test::RecordingUi recorder;
        // No InitGlobal here: the files are set directly, and the recorder only checks that
        // nothing reports a problem.
        const LogFiles first{site.log() + QStringLiteral("/first.LOG"),
                             site.log() + QStringLiteral("/first.ERR")};
        const LogFiles second{site.log() + QStringLiteral("/second.LOG"),
                              site.log() + QStringLiteral("/second.ERR")};
        setLogFiles(first);
        WriteLog(QStringLiteral("one"));
        WriteErrLogSilent(QStringLiteral("T1"), ErrInfo{5, QStringLiteral("e1")});
        setLogFiles(second);
        QCOMPARE(logFiles().log, second.log);
        QCOMPARE(logFiles().err, second.err);
        WriteLog(QStringLiteral("two"));
        QVERIFY(readBytes(first.log).endsWith(" => one\r\n"));
        QVERIFY(!readBytes(first.log).contains("two"));
        QVERIFY(readBytes(second.log).endsWith(" => two\r\n"));
        QVERIFY(!readBytes(second.log).contains("one"));
        QVERIFY(readBytes(first.err).contains("(T1)"));
        // No error record is written after the switch, so the second error file is never created.
        QVERIFY(!QFile::exists(second.err));
        // An empty LogFiles turns writing off; the next WriteLog must neither reach a file nor
        // raise a box.
        setLogFiles({});
        QCOMPARE(logFiles().log, QString());
        QCOMPARE(logFiles().err, QString());
        WriteLog(QStringLiteral("three"));
        QVERIFY(!readBytes(first.log).contains("three"));
        QVERIFY(!readBytes(second.log).contains("three"));
        QVERIFY(recorder.boxes.isEmpty());
    }

    // Store readers log from threads of their own: every line arrives whole, none is lost.
    void linesFromThreadsArriveWhole() {
        test::TempSite site;
        Session session;
        InitGlobal(session);
        constexpr int kThreads = 4;
        constexpr int kLines = 200;
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([t] {
                for (int i = 0; i < kLines; ++i)
                    WriteLog(QStringLiteral("reader %1 line %2").arg(t).arg(i));
            });
        for (std::thread &writer : writers)
            writer.join();
        const QList<QByteArray> lines = readBytes(logFiles().log).split('\n');
        // 4 threads times 200 lines give 800 lines; splitting on LF yields 801 pieces because the
        // text ends in LF.
        QCOMPARE(lines.size(), kThreads * kLines + 1); // after the last CR LF: nothing
        QVERIFY(lines.last().isEmpty());
        const QRegularExpression whole(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d => reader (\\d) line (\\d+)\\r$"));
        QSet<QString> seen;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // Latin-1 decoding is enough because every written line is ASCII.
            const QRegularExpressionMatch match = whole.match(QString::fromLatin1(lines.at(i)));
            QVERIFY2(match.hasMatch(), lines.at(i).constData());
            // Keys like "2/17" are unique per thread and line, so 800 distinct keys mean no line
            // was lost, duplicated or merged.
            seen.insert(match.captured(1) + QLatin1Char('/') + match.captured(2));
        }
        QCOMPARE(seen.size(), kThreads * kLines);
    }

    void passwordMaskedInRecordsAndLog() {
        test::TempSite site;
        test::RecordingUi recorder;
        Session session(recorder);
        InitGlobal(session);
        // The password sits in the procedure name, so masking must cover that field of the record
        // and not only the message.
        WriteErrLogSilent(QStringLiteral("ConnectADO:Provider=X;Password=topsecret;"),
                          ErrInfo{-1, QStringLiteral("e")});
        WriteLog(QStringLiteral("Provider=X;PWD=topsecret"));
        QVERIFY(!readBytes(logFiles().err).contains("topsecret"));
        QVERIFY(!readBytes(logFiles().log).contains("topsecret"));
        QVERIFY(readBytes(logFiles().err).contains("Password=****"));
    }

    void statusLineWithoutBeeps() {
        test::RecordingUi recorder;
        DispElaMsg(recorder, QStringLiteral("請輸入統計日期"), 0);
        QCOMPARE(recorder.statuses, QStringList{QStringLiteral("請輸入統計日期")});
        // The recorder sees the bar filled to 100 and then emptied to 0.
        QCOMPARE(recorder.floods, (QList<int>{100, 0}));
        QCOMPARE(recorder.beeps, 0);
        // At least one pass of the event loop lets the status text show before the call returns.
        QVERIFY(recorder.eventPasses >= 1);
        DispElaMsg(recorder, QStringLiteral("x"));
        // Without the third argument the call is expected to beep twice.
        QCOMPARE(recorder.beeps, 2);
    }

    // The full bar stays for 0.2 s before it empties again.
    void statusLineHoldsTheFullBar() {
        test::RecordingUi recorder;
        DispElaMsg(recorder, QStringLiteral("開始列印..."));
        QCOMPARE(recorder.holds, QList<int>{200});
        // The bar still goes full then empty around the 200 ms hold.
        QCOMPARE(recorder.floods, (QList<int>{100, 0}));
    }
};

// QCoreApplication runs the tests, so no widget appears; boxes and beeps are only recorded.
QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
