/*
 * Runs the KRV0402 comparison program end to end against a throw-away site. Each test builds a
 * Site, whose constructor fills SQLite head-office and main-menu databases, writes a message
 * catalogue and hands over the connection. The test then either starts the program's compare
 * command as a separate process or builds its MainWindow in-process. Results are checked through
 * the exit status, standard output (the workbook path and a newline), standard error and the
 * workbook's rows as an outside reader sees them. Report names carry today's date, so a test that
 * runs more than once per Site relies on the suffixes _01, _02 that follow an existing file.
 */
#include "../basMS_Excel/XlsProbe.h"
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basBase/Config.h"
#include "bmKRV0402/CompareCommand.h"
#include "common/TestSupport.h"
#include "fmKRV0402/Comparison.h"
#include "fmKRV0402/DateField.h"
#include "fmKRV0402/MainWindow.h"
#include "fmMenuDisp/fmMenuDisp.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"
#include "platform/GridView.h"
#include "platform/SettingsStore.h"
#include "platform/WindowProgress.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <vector>

using namespace krv;

namespace {
// A site the suite's main menu prepared: head office with menu and sales, main-menu
// database, catalogue.
struct Site {
    Site()
        : hq(QStringLiteral("sqlite"), site.root()), menu(QStringLiteral("sqlite"), site.root()) {
        // Schema first, then rows. Quantities the tests expect follow from these rows: 滷肉飯 at A01
        // is 150 in May and 100 in April, at B01 1 in May and 3 in April. 紅茶 sells 2, only at B01
        // in May.
        hq.createHeadOffice();
        // X01 is listed, but the refusals expect the picker to hide it. 沒有類別 has type 9, which
        // menutype lacks, so it counts as not on the menu. A01's May amount 1234.5 shows as 1235
        // in the amount workbooks.
        hq.exec({
            "INSERT INTO store VALUES ('A01', '01', 1, '001')",
            "INSERT INTO store VALUES ('B01', '02', 1, '003')",
            "INSERT INTO store VALUES ('X01', 'XXX', 1, '005')",
            "INSERT INTO menutype VALUES (1, '飯類', '')",
            "INSERT INTO menutype VALUES (2, '飲料', '')",
            "INSERT INTO menuitem VALUES (1, '滷肉飯', 'R1', 'D1', '', '', 1)",
            "INSERT INTO menuitem VALUES (2, '雞肉飯', 'R2', 'D1', '', '', 1)",
            "INSERT INTO menuitem VALUES (1, '紅茶', 'B1', 'D3', '', '', 2)",
            "INSERT INTO menuitem VALUES (1, '沒有類別', 'N1', 'D9', '', '', 9)",
            "INSERT INTO ordersum VALUES ('2024-05-01 00:00:00', 'A01', 'D1', '滷肉飯', 150, "
            "1234.5)",
            "INSERT INTO ordersum VALUES ('2024-04-01 00:00:00', 'A01', 'D1', '滷肉飯', 100, 1000)",
            "INSERT INTO ordersum VALUES ('2024-05-02 00:00:00', 'B01', 'D1', '滷肉飯', 1, 30)",
            "INSERT INTO ordersum VALUES ('2024-04-02 00:00:00', 'B01', 'D1', '滷肉飯', 3, 90)",
            "INSERT INTO ordersum VALUES ('2024-05-03 00:00:00', 'B01', 'D3', '紅茶', 2, 60)",
        });
        // One user and one right row for KRV0402; test::handOverUser(menu) passes this user to a
        // run before it starts.
        menu.createMenu();
        menu.exec(
            {"INSERT INTO YG_User VALUES ('U01', 'x')",
             "INSERT INTO YG_Right VALUES ('G1', 'KRV', 'KRV0402', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"});
        // The catalogue maps ErrorDate to the text the date-check tests look for in standard
        // error.
        test::writeCatalogue(site.bin() + "/YGMSG.MDB", {{"ErrorDate", "日期錯誤"}});
        test::handOverConnection(hq.connectionString());
    }
    using Run = test::ProgramRun;
    // Hands the user over before every start, since each start consumes its hand-off. The program
    // always gets "compare" followed by the given arguments.
    Run compare(const QStringList &arguments) const {
        handOverForParallelRuns();
        return test::runProgram(site, QStringLiteral(KRV0402_EXE),
                                QStringList{"compare"} + arguments);
    }
    // Runs at once, each with a settings store of its own (every start consumes its hand-off);
    // the paths they print, in no particular order.
    QStringList compareInParallel(const QList<QStringList> &argumentLists) const {
        // Every process is started before any is waited on, so the runs overlap.
        std::vector<std::unique_ptr<QProcess>> processes;
        for (qsizetype i = 0; i < argumentLists.size(); ++i) {
            // One folder per run, e.g. settings-0, settings-1, each holding copies of the site's
            // SYS.ini and YG_KIT.ini, so no two runs share a store.
            const QString settings = site.root() + QStringLiteral("/settings-%1").arg(i);
            QDir().mkpath(settings);
            for (const char *store : {"/SYS.ini", "/YG_KIT.ini"})
                QFile::copy(site.settings() + QLatin1String(store),
                            settings + QLatin1String(store));
            test::ProgramPlace place;
            place.settingsDir = settings;
            processes.push_back(test::startProgram(site, QStringLiteral(KRV0402_EXE),
                                                   QStringList{"compare"} + argumentLists.at(i),
                                                   place));
        }
        QStringList printed;
        for (const auto &process : processes) {
            // Up to 180 seconds per process. A failed run's standard error is only warned about,
            // and its trimmed output still goes into the list, so the caller's counts and
            // comparisons catch the failure.
            process->waitForFinished(180000);
            if (process->exitCode() != 0)
                qWarning() << process->readAllStandardError();
            printed << QString::fromUtf8(process->readAllStandardOutput()).trimmed();
        }
        return printed;
    }
    // compare calls this itself; callers of compareInParallel and of direct starts call it first.
    void handOverForParallelRuns() const { test::handOverUser(menu); }
    // The path the program prints for today's report. E.g. suffix "_01" and extension ".xlsx" give
    // <report>/<yyyyMMdd>期間單品銷售比較表_01.xlsx, cleaned and with native separators so it compares
    // equal to standard output.
    QString reportFile(const QString &suffix = {},
                       const QString &extension = QStringLiteral(".xls")) const {
        return QDir::toNativeSeparators(QDir::cleanPath(
            site.report() + QLatin1Char('/') + QDate::currentDate().toString("yyyyMMdd") +
            QStringLiteral("期間單品銷售比較表") + suffix + extension));
    }
    // The configuration file's [PARAM] WorkbookFormat; none when null.
    void setWorkbookFormat(const QString &value) const {
        // WriteOnly truncates, so the file ends up holding only this key, or nothing at all when
        // value is null.
        QFile ini(site.dat() + QStringLiteral("/YGPARAM.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        if (!value.isNull())
            ini.write("[PARAM]\r\nWorkbookFormat=" + value.toUtf8() + "\r\n");
    }
    // Visible files only; hidden entries are not listed.
    QStringList reportFiles() const { return QDir(site.report()).entryList(QDir::Files); }

    // Declared before the databases and the recorder, so it is built first and its root exists
    // when hq and menu open there.
    test::TempSite site;
    // Holds what the window tests inspect: message boxes, status lines, busy level, and the opener
    // hook they replace.
    test::RecordingUi recorder;
    test::TestDatabase hq;
    test::TestDatabase menu;
};

// Red tea before rice on the command line; the picker lists rice (type 1) first.
const QStringList kArgs = {"--item",     "紅茶",        "--item",   "滷肉飯",    "--stores",
                           "A01,B01",    "--base-from", "20240501", "--base-to", "2024/05/31",
                           "--cmp-from", "20240401",    "--cmp-to", "20240430"};

// Reads only the first sheet, through the xlrd reader, every cell as text. Callers use value(), so
// a row past the end reads as an empty list.
QList<QStringList> sheetRows(const QString &file) {
    const test::XlsView xls = test::readXls(file, QStringLiteral("xlrd"));
    QList<QStringList> rows;
    for (int r = 0; r < xls.rowCount(0); ++r)
        rows << xls.row(0, r);
    return rows;
}
} // namespace

// Every slot builds its own Site, so no test sees another's files or rows.
class TestCompareCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed once, before any test builds a window.
    void initTestCase() { platform::installFontSubstitutions(); }

    // What is wrong with a command line is said in the program's words; an item given twice
    // counts once, in the order first given.
    void argumentsRead_data() {
        // error is the exact text expected in the out-parameter, empty when parsing must succeed.
        // items is checked only in that case.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("items");
        // Both periods in full. Slices of it drop options: mid(2) removes --base-from and its
        // value, mid(0, 4) keeps only the base period.
        const QStringList dates{"--base-from", "20240501", "--base-to", "20240531",
                                "--cmp-from",  "20240401", "--cmp-to",  "20240430"};
        QTest::newRow("as given") << dates + QStringList{"--item", "紅茶",   "--item",
                                                         "滷肉飯", "--item", "紅茶"}
                                  << "" << QStringList{"紅茶", "滷肉飯"};
        QTest::newRow("value after =")
            << dates + QStringList{"--item=紅茶", "--format=xlsx"} << "" << QStringList{"紅茶"};
        QTest::newRow("unknown option")
            << dates + QStringList{"--bogus"} << "無法辨識的選項: --bogus" << QStringList();
        QTest::newRow("missing value")
            << dates + QStringList{"--item"} << "選項缺少值: --item" << QStringList();
        // A switch takes no value: --open=1 is refused as an unknown option rather than read as
        // the switch.
        QTest::newRow("value to a switch")
            << dates + QStringList{"--open=1"} << "無法辨識的選項: --open=1" << QStringList();
        QTest::newRow("missing date")
            << dates.mid(2) << "必須指定 --base-from、--base-to、--cmp-from 與 --cmp-to"
            << QStringList();
        QTest::newRow("format") << dates + QStringList{"--format", "ods"}
                                << "--format 必須是 xls 或 xlsx: ods" << QStringList();
        QTest::newRow("measure") << dates + QStringList{"--by", "weight"}
                                 << "--by 必須是 quantity 或 amount: weight" << QStringList();
        const QStringList base = dates.mid(0, 4);
        QTest::newRow("comparison by a rule")
            << base + QStringList{"--item", "紅茶", "--cmp", "previous-year-weekday"} << ""
            << QStringList{"紅茶"};
        QTest::newRow("unknown rule")
            << base + QStringList{"--cmp", "last-week"}
            << "--cmp 必須是 previous-period、previous-year 或 previous-year-weekday: last-week"
            << QStringList();
        // Any comparison date given together with --cmp is refused, both dates here and one alone
        // in the next row.
        QTest::newRow("rule and dates")
            << dates + QStringList{"--cmp", "previous-year"}
            << "--cmp 不可與 --cmp-from、--cmp-to 同時指定" << QStringList();
        QTest::newRow("rule and one date")
            << base + QStringList{"--cmp-to", "20240430", "--cmp", "previous-year"}
            << "--cmp 不可與 --cmp-from、--cmp-to 同時指定" << QStringList();
        // With a rule the base's end is needed to derive the comparison, so a base start alone is
        // refused.
        QTest::newRow("rule without the base's end")
            << dates.mid(0, 2) + QStringList{"--cmp", "previous-period"}
            << "必須指定 --base-from 與 --base-to" << QStringList();
    }
    void argumentsRead() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QFETCH(QStringList, items);
        CompareRequest request;
        QString said;
        // The return value means success, so it must be true exactly when no error is expected.
        QCOMPARE(parseCompareArguments(arguments, request, said), error.isEmpty());
        QCOMPARE(said, error);
        if (error.isEmpty()) {
            QCOMPARE(request.items, items);
            // The date stays as typed; parsing does not normalise it.
            QCOMPARE(request.baseFrom, QStringLiteral("20240501"));
            // contains() matches whole elements, so only "--cmp" itself counts, not "--cmp-from".
            // The one passing row with a rule uses previous-year-weekday.
            QCOMPARE(request.cmpRule.has_value(), arguments.contains(QStringLiteral("--cmp")));
            if (request.cmpRule)
                QCOMPARE(*request.cmpRule, PeriodRule::PreviousYearWeekday);
        }
    }

    // "--cmp" derives the comparison period from the base period as the window's choice does,
    // in the site's calendar; the workbook shows both periods' dates.
    void comparisonPeriodByRule_data() {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("baseRow");
        QTest::addColumn<QStringList>("comparisonRow");
        // Rows hold the period label, A01, B01 and the total, in quantities: May gives 150 + 1 =
        // 151, April 100 + 3 = 103.
        QTest::newRow("previous-period")
            << ""
            << "previous-period" << QStringList{"20240501", "2024/05/31"}
            << QStringList{"2024/05/01-2024/05/31", "150", "1", "151"}
            << QStringList{"2024/04/01-2024/04/30", "100", "3", "103"};
        // A one-day base on 05/02 steps back one day to 05/01. Only A01 sold then, giving 150, 0,
        // 150; the base has just B01's 1.
        QTest::newRow("previous-period, days")
            << ""
            << "previous-period" << QStringList{"2024/05/02", "2024/05/02"}
            << QStringList{"2024/05/02-2024/05/02", "0", "1", "1"}
            << QStringList{"2024/05/01-2024/05/01", "150", "0", "150"};
        // Nothing was sold in 2023, so the comparison row is all zeros.
        QTest::newRow("previous-year") << ""
                                       << "previous-year" << QStringList{"20240501", "20240531"}
                                       << QStringList{"2024/05/01-2024/05/31", "150", "1", "151"}
                                       << QStringList{"2023/05/01-2023/05/31", "0", "0", "0"};
        // Expected dates are 364 days earlier: Wednesday 2024/05/01 maps to Wednesday 2023/05/03,
        // and Friday 2024/05/31 to Friday 2023/06/02.
        QTest::newRow("previous-year-weekday")
            << ""
            << "previous-year-weekday" << QStringList{"20240501", "20240531"}
            << QStringList{"2024/05/01-2024/05/31", "150", "1", "151"}
            << QStringList{"2023/05/03-2023/06/02", "0", "0", "0"};
        // Under CC/MM/DD year 113 is 2024, so the figures match the first row. The base is typed
        // compact and slashed, and labels print as 113/MM/DD.
        QTest::newRow("ROC site") << "CC/MM/DD"
                                  << "previous-period" << QStringList{"1130501", "113/05/31"}
                                  << QStringList{"113/05/01-113/05/31", "150", "1", "151"}
                                  << QStringList{"113/04/01-113/04/30", "100", "3", "103"};
    }
    void comparisonPeriodByRule() {
        QFETCH(QString, calendar);
        QFETCH(QString, rule);
        QFETCH(QStringList, base);
        QFETCH(QStringList, baseRow);
        QFETCH(QStringList, comparisonRow);
        Site s;
        // An empty calendar leaves the site's default setting.
        if (!calendar.isEmpty())
            s.site.writeIni({QStringLiteral("Calendar=") + calendar});
        const Site::Run run =
            s.compare({"--item", "滷肉飯", "--stores", "A01,B01", "--by", "quantity", "--base-from",
                       base[0], "--base-to", base[1], "--cmp", rule});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(run.out, s.reportFile() + QLatin1Char('\n'));
        const QList<QStringList> rows = sheetRows(s.reportFile());
        // Label cells first, so a wrong period fails with a short message before the full rows are
        // compared.
        QCOMPARE(rows.value(4).mid(0, 1), baseRow.mid(0, 1));
        QCOMPARE(rows.value(5).mid(0, 1), comparisonRow.mid(0, 1));
        // The figures as xlrd reads them: whole numbers without ".0".
        QCOMPARE(rows.value(4), baseRow);
        QCOMPARE(rows.value(5), comparisonRow);
    }

    // A base period that is no period stops the run at its check: exit 1, the message, no
    // workbook.
    void comparisonRuleRefusesABasePeriodThatIsNone_data() {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QString>("message");
        QTest::newRow("reversed") << QStringList{"20240531", "20240501"}
                                  << "KRV0402: 基準區間的起日晚於迄日";
        QTest::newRow("empty end")
            << QStringList{"20240501", ""} << "KRV0402: 請輸入基準區間的統計日期";
    }
    void comparisonRuleRefusesABasePeriodThatIsNone() {
        QFETCH(QStringList, base);
        QFETCH(QString, message);
        Site s;
        const Site::Run run = s.compare({"--item", "滷肉飯", "--stores", "A01", "--base-from",
                                         base[0], "--base-to", base[1], "--cmp", "previous-year"});
        // Exit 1, the status of the run's own checks, as against 2 for command-line errors in the
        // refusals.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QVERIFY(s.reportFiles().isEmpty());
    }

    void workbookAndRunningNumbers() {
        Site s;
        // Quantities; without --by the measure is amount, as the --one-file run below shows.
        const Site::Run run = s.compare(kArgs + QStringList{"--by", "quantity"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, s.reportFile() + QLatin1Char('\n'));
        const QList<QStringList> rows = sheetRows(s.reportFile());
        QCOMPARE(rows.value(0), QStringList{"期間單品銷售比較表"});
        QCOMPARE(rows.value(1), QStringList{"類型：依數量統計"});
        QCOMPARE(rows.value(2), QStringList{"單品：滷肉飯"});
        // Row 3 is the header: the stores in the order given, then the total.
        QCOMPARE(rows.value(3), (QStringList{"", "A01", "B01", "合計"}));
        QCOMPARE(rows.value(4), (QStringList{"2024/05/01-2024/05/31", "150", "1", "151"}));
        QCOMPARE(rows.value(5), (QStringList{"2024/04/01-2024/04/30", "100", "3", "103"}));
        // The difference row divides base by comparison: 150/100 = 1.5, 1/3 ≈ 0.3333, 151/103 ≈
        // 1.466.
        QCOMPARE(rows.value(6), (QStringList{"差異數", "1.5", "0.3333", "1.466"}));
        // 紅茶 came first on the command line but its block starts at row 8, after 滷肉飯's.
        QCOMPARE(rows.value(8), QStringList{"單品：紅茶"});
        // 紅茶 sold only at B01 in May: 0, 2, total 2.
        QCOMPARE(rows.value(10), (QStringList{"2024/05/01-2024/05/31", "0", "2", "2"}));

        // The day's file exists: the next runs are numbered, unless one file is kept.
        QCOMPARE(s.compare(kArgs).out, s.reportFile("_01") + QLatin1Char('\n'));
        QCOMPARE(s.compare(kArgs).out, s.reportFile("_02") + QLatin1Char('\n'));
        // --one-file writes over the unnumbered file, so the count stays at 3 and that file now
        // holds this amount run.
        const Site::Run oneFile = s.compare(kArgs + QStringList{"--one-file"});
        QCOMPARE(oneFile.out, s.reportFile() + QLatin1Char('\n'));
        QCOMPARE(s.reportFiles().size(), 3);
        QCOMPARE(sheetRows(s.reportFile()).value(1), QStringList{"類型：依金額統計"});
        // A01's 1234.5 plus B01's 30 is 1264.5, shown as 1265.
        QCOMPARE(sheetRows(s.reportFile()).value(4),
                 (QStringList{"2024/05/01-2024/05/31", "1235", "30", "1265"})); // 1,235 typed
    }

    // Many runs at once, on two base dates (two sequences of numbers for one day's names):
    // every run keeps its own workbook, none is deleted or written over.
    void parallelRunsKeepEveryWorkbook() {
        Site s;
        // compareInParallel does not hand the user over itself, so it is done here first.
        s.handOverForParallelRuns();
        QList<QStringList> runs;
        // 48 runs: odd i with base 20240501, even i with 20240502.
        for (int i = 0; i < 48; ++i) {
            QStringList arguments = kArgs;
            arguments[arguments.indexOf("--base-from") + 1] = i % 2 ? "20240501" : "20240502";
            runs << arguments;
        }
        const QStringList printed = s.compareInParallel(runs);
        // As many distinct paths and as many files as runs, so no two runs ended up on one name.
        QCOMPARE(QSet<QString>(printed.cbegin(), printed.cend()).size(), 48);
        QCOMPARE(s.reportFiles().size(), 48);
        // Every file has content, so none was emptied or cut short by another run.
        for (const QString &path : printed)
            QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
        // printed keeps start order, so its last entry is the 48th run's workbook.
        QCOMPARE(sheetRows(printed.last()).value(2), QStringList{"單品：滷肉飯"});
    }

    // Killed while it writes the workbook: no name of the day is taken, no empty workbook shows
    // under one; the next run takes the first name as if the killed one had never been.
    void killedRunTakesNoName() {
        Site s;
        QStringList stores;
        // S001 to S120, joined by commas as the --stores value.
        for (int i = 1; i <= 120; ++i)
            stores << QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
        // Adds 120 stores with list numbers 1 to 120 and 40 items 品項1 to 品項40 numbered 11 to 50.
        // It also adds one ordersum row per store, item and day, 9,600 rows in all. E.g. S008 with
        // 品項3 (ItemNo 13) has quantity 1 + 8 % 7 = 2 and amount 30 * (1 + 13 % 5) = 120.
        s.hq.exec({QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 120) INSERT INTO store SELECT printf('S%03d', i), "
                                  "'01', i, '' FROM n"),
                   QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 40) INSERT INTO menuitem SELECT 10 + i, '品項' || i, "
                                  "'P' || i, 'D1', '', '', 1 FROM n"),
                   QStringLiteral("INSERT INTO ordersum SELECT d.day, s.StoreID, 'D1', m.ItemName, "
                                  "1 + s.listno % 7, 30 * (1 + m.ItemNo % 5) FROM store s, "
                                  "menuitem m, (SELECT '2024-05-01 00:00:00' AS day UNION ALL "
                                  "SELECT '2024-04-01 00:00:00') d WHERE s.StoreID LIKE 'S%' AND "
                                  "m.ItemName LIKE '品項%'")});
        // Begins with "compare" because these runs go through startProgram and runProgram
        // directly, not through Site::compare.
        QStringList args = {"compare",  "--stores",  stores.join(u','), "--base-from",
                            "20240501", "--base-to", "20240531",        "--cmp-from",
                            "20240401", "--cmp-to",  "20240430",        "--format",
                            "xlsx"};
        for (int i = 1; i <= 40; ++i)
            args << "--item" << QStringLiteral("品項%1").arg(i);
        // Direct starts skip Site::compare's hand-off, so it is done here, and again before the
        // next run.
        s.handOverForParallelRuns();
        const auto killed = test::startProgram(s.site, QStringLiteral(KRV0402_EXE), args);
        bool writing = false;
        QVERIFY(killed->waitForStarted());
        // Polls for at most 6000 rounds of 5 ms, about 30 seconds, ending early once the process
        // is seen writing or has exited.
        for (int i = 0; i < 6000 && !writing && killed->state() == QProcess::Running; ++i) {
            const QString fds = QStringLiteral("/proc/%1/fd").arg(killed->processId());
            for (const QFileInfo &fd :
                 QDir(fds).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                writing = writing || fd.symLinkTarget().startsWith(s.site.report() + u'/');
            if (!writing)
                QTest::qWait(5);
        }
        QVERIFY2(writing, "the run was not seen writing its workbook");
        ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
        QVERIFY(killed->waitForFinished(30000));
        // Without Hidden, only visible names are checked: none may be taken.
        QCOMPARE(QDir(s.site.report()).entryList(QDir::Files), QStringList());

        s.handOverForParallelRuns();
        const Site::Run next = test::runProgram(s.site, QStringLiteral(KRV0402_EXE), args);
        QCOMPARE(next.status, 0);
        QCOMPARE(next.out, s.reportFile({}, QStringLiteral(".xlsx")) + QLatin1Char('\n'));
        // Hidden entries included, the folder holds only the new workbook; nothing from the killed
        // run remains beside it.
        QCOMPARE(QDir(s.site.report()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(s.reportFile({}, QStringLiteral(".xlsx"))).fileName()});
    }

    // No number can be drawn while another workstation holds the database: the runs take the
    // suffixes after the highest in the folder, each its own, and the failed draws are logged
    // once the database is free again.
    void lockedDatabaseTakesNextFreeSuffixes() {
        Site s;
        // The first run takes the unnumbered name. Its copy as _05 makes 05 the highest suffix in
        // the folder.
        QCOMPARE(s.compare(kArgs).status, 0);
        QVERIFY(QFile::copy(s.reportFile(), s.reportFile("_05")));
        s.handOverForParallelRuns();
        QProcess holder;
        // The helper opens the database file named after "Data Source=", takes a write lock with
        // BEGIN IMMEDIATE, prints "locked" and holds the lock for 12 seconds.
        holder.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3,sys,time\n"
                                     "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                                     "c.execute('BEGIN IMMEDIATE')\nprint('locked',flush=True)\n"
                                     "time.sleep(12)\nc.execute('COMMIT')\n"),
                      s.hq.connectionString().section(QStringLiteral("Data Source="), 1)});
        // Waits for "locked", so both runs start while the lock is held.
        QVERIFY(holder.waitForReadyRead(30000));
        const QStringList printed = s.compareInParallel({kArgs, kArgs});
        QVERIFY(holder.waitForFinished(30000));
        // After _05 come _06 and _07, one for each run, in either order.
        QCOMPARE(QSet<QString>(printed.cbegin(), printed.cend()),
                 (QSet<QString>{s.reportFile("_06"), s.reportFile("_07")}));
        // Unnumbered, _05, _06 and _07.
        QCOMPARE(s.reportFiles().size(), 4);
        Session session(s.recorder);
        test::openMainConnection(session, s.hq.connectionString());
        // One getNoMDB entry per run, two in all, read through an in-process session opened after
        // the runs.
        Recordset logged = session.main().query(
            SqlText("Select count(*) From xxAPLOG Where ActionID = 'getNoMDB'"));
        QCOMPARE(logged.text(0), QStringLiteral("2"));
        logged.close();
        session.connection.reset();
    }

    // An empty base date is refused by the date check before the comparison runs, whether or
    // not the day's workbook exists.
    void emptyBaseDateRefusedFirst_data() {
        QTest::addColumn<bool>("dayFileExists");
        QTest::newRow("first run of the day") << false;
        QTest::newRow("day's workbook exists") << true;
    }
    void emptyBaseDateRefusedFirst() {
        QFETCH(bool, dayFileExists);
        Site s;
        // The earlier successful run creates the day's file, so this row checks a run that would
        // otherwise take a numbered name.
        if (dayFileExists)
            QCOMPARE(s.compare(kArgs).status, 0);
        const QStringList files = s.reportFiles();
        QStringList arguments = kArgs;
        // An empty string rather than a missing option, so parsing accepts it and the date check
        // has to refuse it.
        arguments[arguments.indexOf("--base-from") + 1] = QString();
        const Site::Run run = s.compare(arguments);
        QCOMPARE(run.status, 1);
        // The text comes from the ErrorDate catalogue entry that Site writes.
        QVERIFY2(run.err.contains(QStringLiteral("KRV0402: 日期錯誤")), qPrintable(run.err));
        QVERIFY(!run.err.contains(QStringLiteral("Type mismatch")));
        QVERIFY(run.out.isEmpty());
        // The file list is exactly as before the refused run.
        QCOMPARE(s.reportFiles(), files);
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Replaces the value after the first occurrence of option, or removes the option and its
        // value when value is null. E.g. with("--item", "漢堡") changes 紅茶 only and keeps 滷肉飯.
        auto with = [](const QString &option, const QString &value) {
            QStringList arguments = kArgs;
            const qsizetype at = arguments.indexOf(option);
            if (value.isNull())
                arguments.remove(at, 2);
            else
                arguments[at + 1] = value;
            return arguments;
        };
        // Exit 2 for what is refused before the run starts, 1 for the run's own field checks.
        QTest::newRow("item not on the menu")
            << with("--item", "漢堡") << 2 << "菜單中沒有這個單品: 漢堡";
        QTest::newRow("item of no listed type")
            << with("--item", "沒有類別") << 2 << "菜單中沒有這個單品: 沒有類別";
        QTest::newRow("store the picker hides")
            << with("--stores", "A01,X01") << 2 << "分店不在可選擇的分店之中: X01";
        // Status 2 like the other command-line refusals, yet worded with the program's prefix.
        QTest::newRow("store named twice")
            << with("--stores", "A01,B01,A01") << 2 << "KRV0402: 分店重複: A01";
        // Removing --cmp-to leaves the comparison period incomplete.
        QTest::newRow("date missing") << with("--cmp-to", QString()) << 2 << "必須指定";
        QTest::newRow("unknown option")
            << kArgs + QStringList{"--xls", "o.xls"} << 2 << "無法辨識的選項: --xls";
        // Month 13 passes parsing and fails the date field check.
        QTest::newRow("field check") << with("--cmp-from", "20241301") << 1 << "KRV0402: 日期錯誤";
        // mid(4) drops both --item pairs.
        QTest::newRow("no item") << QStringList(kArgs.mid(4)) << 1 << "KRV0402: 請選擇一項單品";
        QTest::newRow("no store") << with("--stores", QString()) << 1 << "KRV0402: 請選擇分店";
        QTest::newRow("unknown format")
            << kArgs + QStringList{"--format", "ods"} << 2 << "--format 必須是 xls 或 xlsx: ods";
    }
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        Site s;
        const Site::Run run = s.compare(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QVERIFY(s.reportFiles().isEmpty());
    }

    // A workbook that cannot be written fails the run: exit 1, the error report, no path on
    // standard output, and the day's earlier workbook as it was.
    void writeFailures_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("format");
        // Three faults, each in both formats: six rows.
        for (const char *fault : {"missing", "read-only", "full"}) {
            QTest::newRow(fault) << QString::fromLatin1(fault) << "xls";
            QTest::addRow("%s, xlsx", fault) << QString::fromLatin1(fault) << "xlsx";
        }
    }
    void writeFailures() {
        QFETCH(QString, fault);
        QFETCH(QString, format);
        Site s;
        // The report folder is made to fail in the named way. Where the environment cannot produce
        // that fault, the row is skipped.
        test::FaultyFolder folder(s.site.report(), test::FaultyFolder::faultNamed(fault));
        if (!folder.usable())
            QSKIP(qPrintable(folder.skipReason()));
        const QString file = s.reportFile({}, u'.' + format);
        // Except when the folder is missing, a file of the target name is placed first, the one
        // --one-file would write over.
        if (fault != u"missing")
            folder.put(QFileInfo(file).fileName(), "the earlier workbook");
        QVERIFY(folder.breakIt());
        // Taken after breaking the folder, so the comparison covers only what the run did.
        const QString before = folder.contents();
        const Site::Run run = s.compare(kArgs + QStringList{"--one-file", "--format", format});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QString());
        // The error report names the routine and the target path.
        QVERIFY2(run.err.contains(QStringLiteral("(fmKRV0301_PrintToExcel)")), qPrintable(run.err));
        QVERIFY2(run.err.contains(file), qPrintable(run.err));
        QCOMPARE(folder.contents(), before);
    }

    // The workbook's format: "--format", else the setting WorkbookFormat, else the classic
    // one; the .xlsx names are numbered as the classic ones are.
    void formatFromOptionOrSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("extension");
        // setting goes into YGPARAM.INI; null leaves that file empty. Spaces and capitals are
        // tolerated, an unknown value falls back to .xls, and --format wins over the setting.
        QTest::newRow("neither") << QString() << QString() << ".xls";
        QTest::newRow("setting xlsx") << "xlsx" << QString() << ".xlsx";
        QTest::newRow("setting in capitals") << " XLSX " << QString() << ".xlsx";
        QTest::newRow("setting xls") << "xls" << QString() << ".xls";
        QTest::newRow("setting unknown") << "ods" << QString() << ".xls";
        QTest::newRow("option over setting") << "xlsx"
                                             << "xls"
                                             << ".xls";
        QTest::newRow("option alone") << QString() << "xlsx"
                                      << ".xlsx";
    }
    void formatFromOptionOrSetting() {
        QFETCH(QString, setting);
        QFETCH(QString, option);
        QFETCH(QString, extension);
        Site s;
        s.setWorkbookFormat(setting);
        // An empty option means no --format at all.
        const QStringList arguments =
            option.isEmpty() ? kArgs : kArgs + QStringList{"--format", option};
        const Site::Run first = s.compare(arguments);
        QCOMPARE(first.status, 0);
        QCOMPARE(first.out, s.reportFile({}, extension) + QLatin1Char('\n'));
        // The second run is numbered in the same format.
        QCOMPARE(s.compare(arguments).out, s.reportFile("_01", extension) + QLatin1Char('\n'));
        QCOMPARE(s.reportFiles().size(), 2);
    }

    // With the setting WorkbookFormat=xlsx the window's button writes the .xlsx workbook the
    // command writes, numbered after it.
    void windowFollowsTheWorkbookFormatSetting() {
        Site s;
        s.setWorkbookFormat(QStringLiteral("xlsx"));
        // This command run takes the unnumbered .xlsx name, so the window's workbook must come out
        // as _01.xlsx.
        QCOMPARE(s.compare(kArgs + QStringList{"--by", "quantity"}).status, 0);

        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        MainWindow window(session);
        window.ensureLoaded();
        QStringList opened;
        // Collects the paths the window would open instead of opening them.
        s.recorder.opener = [&](const QString &path) {
            opened << path;
            return true;
        };
        // Stands in for the picker dialog, returning rice before red tea.
        window.selectMenuItems = [&](QStringList &items) {
            items = QStringList{"滷肉飯", "紅茶"};
            return true;
        };
        window.txtDateB->setText(QStringLiteral("2024/05/01"));
        window.txtDateE->setText(QStringLiteral("2024/05/31"));
        window.txtDateBB->setText(QStringLiteral("2024/04/01"));
        window.txtDateEE->setText(QStringLiteral("2024/04/30"));
        window.optQty->setChecked(true);
        // One grid row per store, with the id in column 0.
        platform::Grid &stores = window.fgStore->grid();
        for (const QString id : {"A01", "B01"}) {
            stores.addItem(QString());
            stores.setTextMatrix(stores.rows() - 1, 0, id);
        }
        window.cmdEXECMenuItem->click();
        // Cleared right after the click, since the lambda holds a reference to the local list.
        s.recorder.opener = {};
        // No message box was raised during the run.
        QVERIFY(s.recorder.boxes.isEmpty());
        QCOMPARE(opened, QStringList{s.reportFile("_01", ".xlsx")});
        // Loads each file with openpyxl, turns every value of the first sheet into a string, and
        // prints both sheets as one JSON array.
        const QString script =
            QStringLiteral("import sys,json,openpyxl\n"
                           "def rows(f):\n"
                           "    return [[str(v) for v in r] for r in "
                           "openpyxl.load_workbook(f).worksheets[0].iter_rows(values_only=True)]\n"
                           "print(json.dumps([rows(sys.argv[1]), rows(sys.argv[2])]))\n");
        const QJsonArray both =
            QJsonDocument::fromJson(test::runPython({"-c", script, s.reportFile({}, ".xlsx"),
                                                     s.reportFile("_01", ".xlsx")}))
                .array();
        QCOMPARE(both.size(), 2);
        // More than ten rows rules out an empty sheet. Row 3, column 1 is the header's first
        // store.
        QVERIFY(both.at(0).toArray().size() > 10);
        // The two sheets match cell for cell.
        QCOMPARE(both.at(1), both.at(0));
        QCOMPARE(both.at(0).toArray().at(3).toArray().at(1).toString(), QStringLiteral("A01"));
        session.connection.reset();
    }

    void windowWritesWhatTheCommandWrites() {
        Site s;
        QCOMPARE(s.compare(kArgs + QStringList{"--by", "quantity"}).status, 0);

        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        MainWindow window(session);
        window.ensureLoaded();
        QStringList opened;
        s.recorder.opener = [&](const QString &path) {
            opened << path;
            return true;
        };
        bool disabledWhilePicking = false;
        bool pickerUsable = false;
        window.selectMenuItems = [&](QStringList &items) {
            // Sampled inside the picker call, so both show the state while the picker is open.
            disabledWhilePicking = !window.isEnabled();
            // The picker is a window of its own: the disabled main window leaves it usable.
            pickerUsable = window.menuPicker().isEnabled();
            items = QStringList{"滷肉飯", "紅茶"};
            return true;
        };
        window.txtDateB->setText(QStringLiteral("2024/05/01"));
        window.txtDateE->setText(QStringLiteral("2024/05/31"));
        window.txtDateBB->setText(QStringLiteral("2024/04/01"));
        window.txtDateEE->setText(QStringLiteral("2024/04/30"));
        window.optQty->setChecked(true);
        platform::Grid &stores = window.fgStore->grid();
        for (const QString id : {"A01", "B01"}) {
            stores.addItem(QString());
            stores.setTextMatrix(stores.rows() - 1, 0, id);
        }
        window.cmdEXECMenuItem->click();
        s.recorder.opener = {};

        QVERIFY(disabledWhilePicking);
        QVERIFY(pickerUsable);
        QVERIFY(window.isEnabled());
        QCOMPARE(window.fgList->grid().rows(), 12);
        // The command's file was there: the window's is numbered.
        QCOMPARE(opened, QStringList{s.reportFile("_01")});
        // The window's sheet matches the command's row for row.
        QCOMPARE(sheetRows(s.reportFile("_01")), sheetRows(s.reportFile()));
        QVERIFY(s.recorder.boxes.isEmpty());
        session.connection.reset();
    }

    // The window's one-click choice and "--cmp" give the same comparison: the same workbook.
    void windowChoiceWritesWhatTheRuleWrites() {
        Site s;
        // ROC calendar; the base is typed once compact and once slashed.
        s.site.writeIni({QStringLiteral("Calendar=CC/MM/DD")});
        QCOMPARE(
            s.compare({"--item", "紅茶", "--item", "滷肉飯", "--stores", "A01,B01", "--base-from",
                       "113/05/02", "--base-to", "113/05/03", "--cmp", "previous-period"})
                .status,
            0);
        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        MainWindow window(session);
        window.ensureLoaded();
        s.recorder.opener = [](const QString &) { return true; };
        window.selectMenuItems = [&](QStringList &items) {
            items = QStringList{"滷肉飯", "紅茶"};
            return true;
        };
        platform::Grid &stores = window.fgStore->grid();
        for (const QString id : {"A01", "B01"}) {
            stores.addItem(QString());
            stores.setTextMatrix(stores.rows() - 1, 0, id);
        }
        window.txtDateB->setText(QStringLiteral("1130502"));
        window.txtDateE->setText(QStringLiteral("113/05/03"));
        // The choice fills the comparison dates. The two-day base 05/02–05/03 steps back two days,
        // to 113/04/30–113/05/01.
        window.periodButton(PeriodRule::PreviousPeriod)->click();
        QCOMPARE(window.txtDateBB->text(), QStringLiteral("113/04/30"));
        QCOMPARE(window.txtDateEE->text(), QStringLiteral("113/05/01"));
        window.cmdEXECMenuItem->click();
        s.recorder.opener = {};
        QVERIFY(s.recorder.boxes.isEmpty());
        const QList<QStringList> rows = sheetRows(s.reportFile("_01"));
        // The window's _01 file equals the command's workbook.
        QCOMPARE(rows, sheetRows(s.reportFile()));
        // Amounts, since neither side chose quantity. A01's 1234.5 on 2024/05/01 falls in the
        // comparison and shows 1235; B01 sold no 滷肉飯 then.
        QCOMPARE(rows.value(5), (QStringList{"113/04/30-113/05/01", "1235", "0", "1235"}));
        session.connection.reset();
    }

    // Cancelled in the progress window, while reading or while the workbook is written: no
    // workbook, the window usable again with its pointer, and the status line says so.
    void windowComparisonCancelled_data() {
        QTest::addColumn<QString>("stage");
        QTest::newRow("reading") << "讀取銷售資料";
        QTest::newRow("writing the workbook") << "寫入 Excel 檔";
    }
    void windowComparisonCancelled() {
        QFETCH(QString, stage);
        Site s;
        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        MainWindow window(session);
        window.ensureLoaded();
        QStringList opened;
        s.recorder.opener = [&](const QString &path) {
            opened << path;
            return true;
        };
        window.selectMenuItems = [&](QStringList &items) {
            items = QStringList{"滷肉飯", "紅茶"};
            return true;
        };
        platform::Grid &stores = window.fgStore->grid();
        for (const QString id : {"A01", "B01"}) {
            stores.addItem(QString());
            stores.setTextMatrix(stores.rows() - 1, 0, id);
        }
        window.txtDateB->setText(QStringLiteral("2024/05/01"));
        // Press "取消" as soon as the progress window shows the stage.
        platform::WindowProgress::setShowDelay(0);
        bool pressed = false;
        QTimer look;
        look.setInterval(0);
        // A 0 ms timer runs while the click's work keeps events flowing. It looks for the visible
        // frmProgress whose lblStep starts with the stage and clicks its cmdCancel. pressed stops
        // a second click.
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() != u"frmProgress" || !w->isVisible() || pressed)
                    continue;
                if (w->findChild<QLabel *>(QStringLiteral("lblStep"))->text().startsWith(stage)) {
                    w->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                    pressed = true;
                }
            }
        });
        look.start();
        window.cmdEXECMenuItem->click();
        look.stop();
        // Back to 500 ms for later tests.
        platform::WindowProgress::setShowDelay(500);
        s.recorder.opener = {};
        QVERIFY(pressed);
        QVERIFY(opened.isEmpty());
        // Hidden entries included: no partial or temporary file is left either.
        QCOMPARE(QDir(s.site.report()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(window.isEnabled());
        // Busy level back to zero, so the pointer was restored.
        QCOMPARE(s.recorder.busyLevels, 0);
        QCOMPARE(s.recorder.statuses.last(), QStringLiteral("作業已取消"));
        session.connection.reset();
    }
};

// Creates the application object and runs every slot of the class in declaration order.
QTEST_MAIN(TestCompareCommand)
#include "tst_comparecommand.moc"
