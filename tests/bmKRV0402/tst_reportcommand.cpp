/*
 * Drives the KRV0402 report command end to end. Most tests build a temporary site with SQLite
 * head-office and main-menu databases, run the program's report (or doctor or compare) command as
 * a child process, then read what it wrote with readers it did not write: Python's csv, xlrd,
 * openpyxl, Gnumeric's ssconvert and a PDF text helper. Other tests call parseReportArguments and
 * runReportRequest in process. Window tests open MainWindow on the same head office and replace
 * its preview hook with a lambda that presses the preview's buttons, so the window's files can be
 * compared byte for byte with the command line's. Helpers press Cancel on the progress window at a
 * chosen step, watch a process's open files under /proc, and script signals, terminals and unusual
 * targets through bash and Python.
 */
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/MsgCatalogue.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"
#include "bmKRV0402/ReportCommand.h"
#include "common/TestSupport.h"
#include "fmKRV0402/DateField.h"
#include "fmKRV0402/MainWindow.h"
#include "frmPrint/frmPrint.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"
#include "platform/GridView.h"
#include "platform/SettingsStore.h"
#include "platform/WindowProgress.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace krv;

namespace {
// A site the suite's main menu prepared: head office, main-menu database, catalogue.
struct Site {
    // Members are initialised in declaration order, so site is built before hq and menu open their
    // databases in its root folder, and they are destroyed before it.
    Site()
        : hq(QStringLiteral("sqlite"), site.root()), menu(QStringLiteral("sqlite"), site.root()) {
        hq.createHeadOffice();
        // Store A'2 carries a quote (doubled here for SQL), so every place that quotes store ids
        // is exercised. X01 and H01 back the refusals rows "zone XXX" and "hidden by rights". The
        // amounts exercise rounding and thousands separators: 1234567.4 shows as 1,234,567, 750.5
        // as 751, and 1234567.4 + 750.5 + 90 = 1235407.9 shows as 1,235,408. The department name
        // "麵類, 特價" holds a comma, which also exercises CSV quoting.
        hq.exec(
            {"INSERT INTO xxCode VALUES ('KPTYPE', 'D1', '飯類')",
             "INSERT INTO xxCode VALUES ('KPTYPE', 'D2', '麵類, 特價')",
             "INSERT INTO store VALUES ('A01', '01', 1, '001')",
             "INSERT INTO store VALUES ('A''2', '01', 2, '002')",
             "INSERT INTO store VALUES ('B01', '02', 1, '003')",
             "INSERT INTO store VALUES ('H01', '02', 2, '004')",
             "INSERT INTO store VALUES ('X01', 'XXX', 1, '005')",
             "INSERT INTO StoreRight VALUES ('H01', 'KRV', 'G1', 'Y')",
             "INSERT INTO ordersum VALUES ('2024-05-01 00:00:00', 'A01', 'D1', '滷肉飯', 10, "
             "1234567.4)",
             "INSERT INTO ordersum VALUES ('2024-05-02 00:00:00', 'A''2', 'D2', '牛肉麵', 5, "
             "750.5)",
             "INSERT INTO ordersum VALUES ('2024-05-03 00:00:00', 'B01', 'D1', '雞肉飯', 3, 90)"});
        // The main-menu database gets user U01 and a YG_Right row for program KRV0402 under G1,
        // with every flag set to 'Y'.
        menu.createMenu();
        menu.exec(
            {"INSERT INTO YG_User VALUES ('U01', 'x')",
             "INSERT INTO YG_Right VALUES ('G1', 'KRV', 'KRV0402', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"});
        // The message catalogue goes in the site's bin folder; relativeProgramFolder expects the
        // program to report it found there.
        test::writeCatalogue(site.bin() + "/YGMSG.MDB", {{"ProgStopRun", "程式停止執行"}});
        // The head office's connection string is handed over once per site. The user is handed
        // over per run by handOver, and without that the program answers 3
        // (noHandOffRefusesToStart).
        test::handOverConnection(hq.connectionString());
    }
    void handOver() const { test::handOverUser(menu); }
    using Run = test::ProgramRun;
    // Runs the report command with the given arguments. withHandOff false leaves out the user
    // hand-off, so the refusal to start can be checked.
    Run report(const QStringList &arguments, bool withHandOff = true) const {
        if (withHandOff)
            handOver();
        return run(QStringLiteral(KRV0402_EXE), QStringList{"report"} + arguments);
    }
    // The program (or a shell that starts it) in the site, the program folder given as given.
    Run run(const QString &program, const QStringList &arguments,
            const QString &programDir = {}) const {
        // Every run from here skips the leak check. An empty programDir leaves the program folder
        // to runProgram, while relativeProgramFolder passes "bin" to check that a relative folder
        // is resolved.
        test::ProgramPlace place;
        place.programDir = programDir;
        place.withoutLeakCheck = true;
        return test::runProgram(site, program, arguments, place);
    }
    // Absolute path of a name in the site's root. The tests expect relative output names such as
    // out.csv to land here.
    QString path(const QString &name) const { return site.root() + QLatin1Char('/') + name; }
    test::TempSite site;
    // Window tests hand this recorder to their Session, then read its statuses, message boxes and
    // busy level.
    test::RecordingUi recorder;
    test::TestDatabase hq;
    test::TestDatabase menu;
};

// Report C over May 2024 for three stores. --from is written as YYYYMMDD and --to as YYYY/MM/DD,
// so both date forms are read. A'2 puts a quote in the store list. Tests add their outputs, and
// kArgs.mid(1) drops the letter where another report is wanted.
const QStringList kArgs = {"C",          "--from",   "20240501",   "--to",
                           "2024/05/31", "--stores", "A01,A'2,B01"};

// Rows of a workbook's sheet through xlrd, or of a CSV file through Python's csv reader:
// readers this program did not write.
QList<QStringList> readWithPython(const QString &kind, const QString &file) {
    // Each kind is a small Python program run with -c, with the file as argv[1]. It prints the
    // rows as JSON with every cell turned into a string, and the JSON is read back into lists. The
    // plain csv kind decodes with utf-8-sig, which drops a leading byte-order mark if there is
    // one, so the first cell compares the same with or without it.
    const QString script =
        kind == u"xls"
            ? QStringLiteral(
                  "import sys,json,xlrd\n"
                  "s=xlrd.open_workbook(sys.argv[1]).sheet_by_name('REPORT')\n"
                  "print(json.dumps([[str(c.value) for c in s.row(r)] for r in range(s.nrows)]))\n")
        : kind == u"xlsx"
            // openpyxl, rows padded to the widest as xlrd gives them
            ? QStringLiteral("import sys,json,openpyxl\n"
                             "b=openpyxl.load_workbook(sys.argv[1],read_only=True)\n"
                             "r=[['' if v is None else str(v) for v in row] for row in "
                             "b['REPORT'].iter_rows(values_only=True)]\n"
                             "w=max([len(x) for x in r]+[0])\n"
                             "print(json.dumps([x+['']*(w-len(x)) for x in r]))\n")
            : kind == u"csv950"
                  // Microsoft's code page 950 as Python maps it
                  ? QStringLiteral(
                        "import sys,json,csv\n"
                        "print(json.dumps(list(csv.reader(open(sys.argv[1],encoding='cp950',"
                        "newline='')))))\n")
                  : QStringLiteral(
                        "import sys,json,csv\n"
                        "print(json.dumps(list(csv.reader(open(sys.argv[1],encoding='utf-8-"
                        "sig',newline='')))))\n");
    // Python is started by absolute path and given at most 60 seconds. Its exit status is not
    // read; an empty result is what shows a failure.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    python.waitForFinished(60000);
    QList<QStringList> rows;
    const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const auto &row : array) {
        QStringList cells;
        for (const auto &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    // Nothing parsed means the script failed or the file held no rows. Its error output is logged,
    // so the comparison that follows fails with the reason beside it.
    if (rows.isEmpty())
        qWarning() << python.readAllStandardError();
    return rows;
}

// The template "Report.xls" with a heading row and filler rows below it, up to `rows` rows.
void writeTemplate(const QString &file, int rows) {
    // The heading goes in row 0 and each later row up to rows − 1 gets a "-". So
    // writeTemplate(file, 1) writes only the heading, and 65530 fills the sheet close to the 65536
    // rows an .xls sheet can hold.
    QProcess xlwt;
    xlwt.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys,xlwt\nb=xlwt.Workbook(encoding='utf-8')\n"
                               "s=b.add_sheet('REPORT')\ns.write(0,0,'龍興餐飲 報表')\n"
                               "for r in range(1,int(sys.argv[2])): s.write(r,0,'-')\n"
                               "b.save(sys.argv[1])\n"),
                file, QString::number(rows)});
    // QVERIFY and QCOMPARE return from this helper only. A failure is recorded, but the caller
    // still goes on to run the report.
    QVERIFY(xlwt.waitForFinished(60000));
    QCOMPARE(xlwt.exitCode(), 0);
}

// Everything the program says on standard error is in its own form, Qt's messages included.
bool allLinesPrefixed(const QString &err) {
    // Lines are split on newlines with empty ones dropped. A trailing newline is therefore fine,
    // and an empty error stream counts as all prefixed.
    const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return std::all_of(lines.begin(), lines.end(),
                       [](const QString &line) { return line.startsWith(u"KRV0402: "); });
}

// A store database with many checks of one line each, reached by the stores given: long enough
// a Report E to cancel it in the middle.
void addBusyStore(const Site &s, const test::TestDatabase &store, const QStringList &storeIds,
                  int checks) {
    // Creates `checks` numbered checks (printf('%06d', 1) gives 000001), each with one order line
    // of 35, all dated 2024-05-01 and so inside kArgs' range. Every store id given is pointed at
    // this same database file, so three stores with 20000 checks give report E 60000 lines to
    // read.
    store.createStore();
    store.exec(
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < %1) INSERT INTO ocheck SELECT printf('%06d', i), '1', "
                        "85, '', '2024-05-01 00:00:00' FROM n")
             .arg(checks),
         QStringLiteral("INSERT INTO orderi SELECT checkno, 1, '滷肉飯', 'R1', 1, 35, 35, '' "
                        "FROM ocheck")});
    // The store database's file is whatever follows "Data Source=" in its connection string.
    const QString file = store.connectionString().section(QStringLiteral("Data Source="), 1);
    for (const QString &id : storeIds)
        s.hq.exec(QStringLiteral("UPDATE store SET CompNo = '%1' WHERE StoreID = '%2'")
                      .arg(file, QString(id).replace(u'\'', QStringLiteral("''"))));
    // The yg_apsys row holds an SQLite connection string with [DBNAME] in it.
    // reportEFromWindowAndCommandLine shows that a CompNo naming no file makes connecting to that
    // store fail.
    s.hq.exec(QStringLiteral(
        "INSERT INTO yg_apsys VALUES ('AP01', 'Provider=SQLite;Data Source=[DBNAME]', '')"));
}

// The files of a folder, temporary ones included.
QStringList filesIn(const QString &folder) {
    // Hidden entries are included so temporary files named with a leading dot are caught. Sorting
    // by name lets lists be compared in order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A file that cannot be opened reads as "<missing>". A comparison with expected content then fails
// with a visible value rather than an empty one.
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Presses "取消" of the progress window once it shows a step beginning with the given text
// (with its counts at least `atLeast` done), and remembers the bar's counts it saw.
class CancelWhenShown : public QObject {
public:
    // A zero show delay makes the progress window appear at once. The zero-interval timer calls
    // look whenever the running work lets the event loop turn. The destructor puts the delay back
    // to 500 for the tests that follow.
    explicit CancelWhenShown(QString step, int atLeast = 0)
        : m_step(std::move(step)), m_atLeast(atLeast) {
        platform::WindowProgress::setShowDelay(0);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &CancelWhenShown::look);
        m_timer.start();
    }
    ~CancelWhenShown() override { platform::WindowProgress::setShowDelay(500); }
    // Set once Cancel has been clicked. From then on look ignores every window, so at most one
    // click is made.
    bool pressed = false;
    // Each distinct step text in the order seen; a repeat of the last one is not added again.
    QStringList stepsSeen;
    // The bar's value at every look, so tests can check that the count only rises.
    QList<int> valuesSeen;
    // The largest bar maximum seen. It stays -1 until a progress window has been looked at.
    int maximumSeen = -1;

private:
    // Only a visible top-level widget named frmProgress is looked at. Its step label, bar and
    // Cancel button are found by object name, and findChild's result is used without a null check.
    void look() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != u"frmProgress" || !w->isVisible() || pressed)
                continue;
            const QString step = w->findChild<QLabel *>(QStringLiteral("lblStep"))->text();
            const auto *bar = w->findChild<QProgressBar *>(QStringLiteral("barProgress"));
            if (stepsSeen.isEmpty() || stepsSeen.last() != step)
                stepsSeen << step;
            valuesSeen << bar->value();
            maximumSeen = std::max(maximumSeen, bar->maximum());
            // Cancel is clicked when the step starts with m_step and, if m_atLeast is above zero,
            // the bar has reached it. For example, m_atLeast 2 with three stores clicks at 2/3 or
            // 3/3, never at 0/3 or 1/3.
            if (step.startsWith(m_step) && (m_atLeast == 0 || bar->value() >= m_atLeast)) {
                w->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                pressed = true;
            }
        }
    }
    QString m_step;
    int m_atLeast;
    QTimer m_timer;
};

// Removes spaces around each cell. The workbook readers give cells without them, while the CSV can
// keep them: Report B's total row begins with a cell of two spaces.
QList<QStringList> trimmedRows(QList<QStringList> rows) {
    for (QStringList &row : rows)
        for (QString &cell : row)
            cell = cell.trimmed();
    return rows;
}

// The files a running process holds open, as the system names them.
QStringList openFilesOf(qint64 pid) {
    // Each entry of /proc/<pid>/fd is a link to what that descriptor has open. readlink does not
    // end the text with a null byte, so only `length` bytes are taken. An entry closed meanwhile
    // gives -1 and is skipped, and a name longer than 4096 bytes comes back cut short.
    QStringList files;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd :
         QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length =
            ::readlink(QFile::encodeName(fds + u'/' + fd).constData(), target, sizeof target);
        if (length > 0)
            files << QFile::decodeName(QByteArray(target, length));
    }
    return files;
}

// Waits until the process holds a file open in folder (it is writing there); false when it
// ended first or it took too long.
bool waitUntilWritingIn(QProcess &process, const QString &folder) {
    // Polls every 10 ms, at most 6000 times (about a minute), while the process runs. The "/"
    // appended to folder keeps a sibling such as "out2" from matching "out".
    process.waitForStarted();
    for (int i = 0; i < 6000 && process.state() == QProcess::Running; ++i) {
        const QStringList files = openFilesOf(process.processId());
        if (std::any_of(files.begin(), files.end(),
                        [&](const QString &f) { return f.startsWith(folder + u'/'); }))
            return true;
        QTest::qWait(10);
    }
    return false;
}
} // namespace

// Qt Test runs each private slot below as a test function. A _data slot fills the table its
// namesake reads with QFETCH, one run per row.
class TestReportCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test function, so every PDF and window in the suite is laid out with
    // the same font substitutions.
    void initTestCase() { platform::installFontSubstitutions(); }

    // What is wrong with a command line is said in the program's words, whatever form the
    // option takes; "--name=value" is read as "--name value".
    void argumentsRead_data() {
        // Each row pairs arguments with the exact message expected and the --from text expected
        // after parsing. An empty message means parsing must succeed.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("from");
        const QStringList ok = kArgs + QStringList{"--csv", "o.csv"};
        QTest::newRow("as given") << ok << ""
                                  << "20240501";
        // "--from=2024/05/02" is split into option and value, and the lowercase "c" is accepted;
        // argumentsRead checks that it comes out as C.
        QTest::newRow("value after =")
            << QStringList{"c", "--from=2024/05/02", "--to", "2024/05/31", "--csv", "o.csv"} << ""
            << "2024/05/02";
        QTest::newRow("unknown option") << ok + QStringList{"--bogus"} << "無法辨識的選項: --bogus"
                                        << "";
        QTest::newRow("unknown short option") << ok + QStringList{"-x"} << "無法辨識的選項: -x"
                                              << "";
        // --print takes no value, so "--print=yes" is refused whole rather than split.
        QTest::newRow("value to a switch")
            << ok + QStringList{"--print=yes"} << "無法辨識的選項: --print=yes"
            << "";
        QTest::newRow("word that is no option")
            << ok + QStringList{"extra"} << "無法辨識的選項: extra"
            << "";
        QTest::newRow("missing value")
            << QStringList{"C", "--csv", "o.csv", "--from"} << "選項缺少值: --from"
            << "";
        // --from takes "--to" as its value, which leaves "2024/05/31" as a word that is no option.
        QTest::newRow("option taken as a value")
            << QStringList{"C", "--from", "--to", "2024/05/31", "--csv", "o.csv"}
            << "無法辨識的選項: 2024/05/31"
            << "";
        QTest::newRow("no such report")
            << QStringList{"X", "--from", "1", "--to", "2", "--csv", "o.csv"}
            << "報表代號必須是 B、C、D 或 E: X"
            << "";
        QTest::newRow("no output")
            << kArgs << "至少要指定一種輸出: --pdf、--csv、--xls、--xlsx 或 --print"
            << "";
        QTest::newRow("measure") << ok + QStringList{"--by", "weight"}
                                 << "--by 必須是 amount 或 quantity: weight"
                                 << "";
        QTest::newRow("chart of E")
            << QStringList{"E", "--from", "1", "--to", "2", "--pdf", "o.pdf", "--chart"}
            << "--chart 只適用於報表 B、C、D"
            << "";
        QTest::newRow("CSV encoding") << ok + QStringList{"--csv-encoding", "latin1"}
                                      << "--csv-encoding 必須是 utf-8 或 950: latin1"
                                      << "";
        // The message names the absolute, native form of the path, resolved against the test
        // process's current folder as the parser resolves it.
        QTest::newRow("one file twice")
            << ok + QStringList{"--xls", "o.csv"}
            << "同一個檔案不能做兩種輸出: " +
                   QDir::toNativeSeparators(QFileInfo("o.csv").absoluteFilePath())
            << "";
    }
    // Calls parseReportArguments in process, with no site. The return must be true exactly when no
    // message is expected, and the message must match word for word.
    void argumentsRead() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QFETCH(QString, from);
        ReportRequest request;
        QString said;
        // Comparing against error.isEmpty() checks success and failure with one line: "as given"
        // must return true, "--bogus" false.
        QCOMPARE(parseReportArguments(arguments, request, said), error.isEmpty());
        QCOMPARE(said, error);
        // On success, --from keeps the text as given (20240501 is not reformatted) and --csv
        // becomes an absolute path.
        if (error.isEmpty()) {
            QCOMPARE(request.from, from);
            QCOMPARE(request.letter, QStringLiteral("C"));
            QCOMPARE(request.csv, QFileInfo("o.csv").absoluteFilePath());
        }
    }

    // The CSV in code page 950 without a mark, for the tools an office has, when the setting
    // CsvEncoding or --csv-encoding asks for it; the option wins over the setting. Read back
    // by Python's own code page 950, the rows those of the UTF-8 file.
    void csvEncoding_data() {
        // setting is a line written to the site's INI. option, when not empty, is passed as
        // --csv-encoding. codepage950 says whether the file must come out in code page 950.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("codepage950");
        QTest::newRow("neither: UTF-8") << ""
                                        << "" << false;
        QTest::newRow("the setting") << "CsvEncoding=950"
                                     << "" << true;
        QTest::newRow("the setting, by another name") << "CsvEncoding=Big5"
                                                      << "" << true;
        QTest::newRow("the option") << ""
                                    << "950" << true;
        // An explicit utf-8 option beats a 950 setting.
        QTest::newRow("the option over the setting") << "CsvEncoding=950"
                                                     << "utf-8" << false;
        // An unknown setting falls back to UTF-8 and the run succeeds, whereas argumentsRead shows
        // an unknown option is refused.
        QTest::newRow("a setting that is none") << "CsvEncoding=latin1"
                                                << "" << false;
    }
    // Each row runs report C to out.csv with its own setting and option.
    void csvEncoding() {
        QFETCH(QString, setting);
        QFETCH(QString, option);
        QFETCH(bool, codepage950);
        Site s;
        if (!setting.isEmpty())
            s.site.writeIni({setting});
        QStringList arguments = kArgs + QStringList{"--csv", "out.csv"};
        if (!option.isEmpty())
            arguments << "--csv-encoding" << option;
        const Site::Run run = s.report(arguments);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QFile file(s.path("out.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The UTF-8 file begins with the three-byte mark EF BB BF and the code-page file does not.
        // Each is then decoded by Python in its own encoding, and the same rows must come out.
        QCOMPARE(file.read(3) == QByteArray("\xEF\xBB\xBF"), !codepage950);
        const QList<QStringList> rows = readWithPython(
            codepage950 ? QStringLiteral("csv950") : QStringLiteral("csv"), s.path("out.csv"));
        QCOMPARE(rows.value(0).value(0), QStringLiteral("部門銷售金額統計表"));
        QCOMPARE(rows.value(3), (QStringList{"部門", "A01", "A'2", "B01", "合計"}));
        // Row 5 is 麵類: only A'2's 750.5, rounded to 751, and its total. Empty cells are stores
        // without sales, and the quoted name stays one cell.
        QCOMPARE(rows.value(5), (QStringList{"麵類, 特價", "", "751", "", "751"}));
    }

    // A report holding a character code page 950 has no code for is refused, naming the
    // character and its line, rather than written with "?" in its place: no file is written.
    void csvEncodingRefusesWhatItCannotHold() {
        // Adds a department whose name holds a character that code page 950 has no code for, with
        // one sale at A01 inside the range so it reaches the report.
        Site s;
        s.hq.exec({"INSERT INTO xxCode VALUES ('KPTYPE', 'D3', '堃記套餐')",
                   "INSERT INTO ordersum VALUES ('2024-05-04 00:00:00', 'A01', 'D3', '便當', 1, "
                   "100)"});
        const Site::Run run = s.report(
            kArgs + QStringList{"--csv", "out.csv", "--pdf", "out.pdf", "--csv-encoding", "950"});
        // The PDF, which could hold the text, is not written either: the whole run fails with
        // status 1.
        QCOMPARE(run.status, 1);
        // The title, the dates, the stores, the captions, 飯類, 麵類, then the seventh line.
        QVERIFY2(run.err.contains(QStringLiteral("第 7 列的「堃」(U+5803)")), qPrintable(run.err));
        QVERIFY(!QFile::exists(s.path("out.csv")));
        QVERIFY(!QFile::exists(s.path("out.pdf")));
        // UTF-8 holds it.
        QCOMPARE(s.report(kArgs + QStringList{"--csv", "out.csv"}).status, 0);
        QCOMPARE(readWithPython(QStringLiteral("csv"), s.path("out.csv")).value(6).value(0),
                 QStringLiteral("堃記套餐"));
    }

    // Report C is written as CSV, .xls and PDF in one run, and each file is read back by a reader
    // the program did not write. Rows 0 to 2 are the title, the date range and the stores; row 3
    // holds the store captions and 合計; then comes one row per department and 總計.
    void filesReadBackAlike() {
        Site s;
        const Site::Run run = s.report(
            kArgs + QStringList{"--csv", "out.csv", "--xls", "out.xls", "--pdf", "out.pdf"});
        QCOMPARE(run.status, 0);
        // Progress is said on standard error with the program's prefix, even though no terminal is
        // attached.
        QVERIFY(run.err.contains(QStringLiteral("KRV0402: 開始列印...")));
        const QList<QStringList> csv = readWithPython(QStringLiteral("csv"), s.path("out.csv"));
        QCOMPARE(csv.value(0).value(0), QStringLiteral("部門銷售金額統計表"));
        QCOMPARE(csv.value(1).value(0), QStringLiteral("統計日期：2024/05/01 - 2024/05/31"));
        QCOMPARE(csv.value(2).value(0), QStringLiteral("分店別：A01,A2,B01"));
        QCOMPARE(csv.value(3), (QStringList{"部門", "A01", "A'2", "B01", "合計"}));
        // 飯類's total, 1,234,657, is A01's 1234567.4 plus B01's 90. The grand total, 1,235,408,
        // adds 麵類's 750.5 to that and shows 1235407.9 rounded.
        QCOMPARE(csv.value(4), (QStringList{"飯類", "1,234,567", "", "90", "1,234,657"}));
        QCOMPARE(csv.value(5), (QStringList{"麵類, 特價", "", "751", "", "751"}));
        QCOMPARE(csv.value(6), (QStringList{"總計", "1,234,567", "751", "90", "1,235,408"}));
        // The workbook: the column names, then exactly the CSV's lines.
        const QList<QStringList> xls = readWithPython(QStringLiteral("xls"), s.path("out.xls"));
        QCOMPARE(xls.value(0), (QStringList{"F0", "F1", "F2", "F3", "F4"}));
        // The .xls starts with a row of column names, F0 to F4; after it, the rows equal the
        // trimmed CSV.
        QCOMPARE(xls.mid(1), trimmedRows(csv));
        // Gnumeric reads the workbook the same way.
        QProcess ssconvert;
        // ssconvert is found on PATH and turns the .xls into ss.csv. Its first line is left out
        // just like the F0–F4 row.
        ssconvert.start(QStringLiteral("ssconvert"), {s.path("out.xls"), s.path("ss.csv")});
        QVERIFY(ssconvert.waitForFinished(60000));
        QCOMPARE(readWithPython(QStringLiteral("csv"), s.path("ss.csv")).mid(1), trimmedRows(csv));
        const QString pdf = test::pdfText(s.path("out.pdf"));
        QVERIFY(pdf.contains(QStringLiteral("1,234,657")));
        QVERIFY(pdf.contains(QStringLiteral("程式編號:KRV0402(C)")));
        QVERIFY(pdf.contains(QStringLiteral("頁次:1/1")));
    }

    // "--xlsx" writes the sheet "--xls" writes, read by openpyxl and xlrd alike, together with
    // the run's other files.
    void xlsxSheetAsTheXls() {
        // Row 5 of the .xlsx is the 飯類 line, which is row 4 of the CSV, because the workbook's
        // first row holds the column names.
        Site s;
        const Site::Run run = s.report(
            kArgs + QStringList{"--xls", "out.xls", "--xlsx", "out.xlsx", "--csv", "out.csv"});
        QCOMPARE(run.status, 0);
        const QList<QStringList> xls = readWithPython(QStringLiteral("xls"), s.path("out.xls"));
        const QList<QStringList> xlsx = readWithPython(QStringLiteral("xlsx"), s.path("out.xlsx"));
        QCOMPARE(xlsx.value(0), (QStringList{"F0", "F1", "F2", "F3", "F4"}));
        QCOMPARE(xlsx.value(5), (QStringList{"飯類", "1,234,567", "", "90", "1,234,657"}));
        // The openpyxl rows are padded to the widest row, so they compare equal to xlrd's rows of
        // the .xls.
        QCOMPARE(xlsx, xls);
        QCOMPARE(xlsx.mid(1),
                 trimmedRows(readWithPython(QStringLiteral("csv"), s.path("out.csv"))));
    }

    // Report E of a store with 70,000 order lines: every line in the .xlsx sheet, as in the CSV.
    void reportEManyLinesAsXlsx() {
        // 70000 lines go beyond the 65536 rows an .xls sheet holds. This run asks for .xlsx and
        // CSV only and must keep every line.
        Site s;
        test::TestDatabase store(QStringLiteral("sqlite"), s.site.root());
        store.createStore();
        constexpr int kLines = 70000;
        // Line i is named 牛肉麵 followed by i % 97, with quantity 1 + i % 3 at 35 each. For the last
        // line, i = 70000: 70000 % 97 = 63 and 70000 % 3 = 1, which gives 牛肉麵63, quantity 2 and
        // amount 70, as the last-row check expects.
        store.exec({"INSERT INTO ocheck VALUES ('0001', '1', 0, '', '2024-05-01 00:00:00')",
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < %1) INSERT INTO orderi SELECT '0001', i, '牛肉麵' || "
                                   "(i % 97), 'R1', 1 + i % 3, 35, 35 * (1 + i % 3), '' FROM n")
                        .arg(kLines)});
        const QString file = store.connectionString().section(QStringLiteral("Data Source="), 1);
        s.hq.exec({QStringLiteral("UPDATE store SET CompNo = '%1' WHERE StoreID = 'A01'").arg(file),
                   QStringLiteral("INSERT INTO yg_apsys VALUES ('AP01', "
                                  "'Provider=SQLite;Data Source=[DBNAME]', '')")});
        const Site::Run run = s.report({"E", "--from", "20240501", "--to", "20240531", "--stores",
                                        "A01", "--csv", "e.csv", "--xlsx", "e.xlsx"});
        QCOMPARE(run.status, 0);
        const QList<QStringList> csv = readWithPython(QStringLiteral("csv"), s.path("e.csv"));
        // Four heading rows (title, dates, stores, captions) come before the lines in the CSV. The
        // .xlsx adds its row of column names, hence kLines + 5, each row 9 columns wide.
        QCOMPARE(csv.size(), kLines + 4);
        const QList<QStringList> xlsx = readWithPython(QStringLiteral("xlsx"), s.path("e.xlsx"));
        QCOMPARE(xlsx.size(), kLines + 5);
        QCOMPARE(xlsx.value(0).size(), 9);
        QCOMPARE(xlsx.last(),
                 (QStringList{"A01", "0001", "1", "1", "R1", "牛肉麵63", "2", "35", "70"}));
        QCOMPARE(xlsx.mid(1), trimmedRows(csv));
    }

    // Report E written as it is read: its .xlsx is one output of the run's set like the others,
    // so that when any output fails none is put in place and the earlier files stay as they were.
    void reportEStreamedOutputsAllOrNothing_data() {
        // Each row lists one run's outputs, exactly one of them in a folder that does not exist,
        // and text its error must contain. The failing output is last in one row and in the middle
        // in the other.
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QString>("message");
        QTest::newRow("the PDF's folder missing")
            << QStringList{"--xlsx", "e.xlsx", "--csv", "e.csv", "--pdf", "missing/e.pdf"}
            << "Path not found";
        QTest::newRow("the .xlsx's folder missing")
            << QStringList{"--csv", "e.csv", "--xlsx", "missing/e.xlsx", "--xls", "e.xls"}
            << "無法開啟輸出檔:";
    }
    // Uses a store with 300 checks, and e.csv and e.xlsx exist with known content before the run.
    void reportEStreamedOutputsAllOrNothing() {
        QFETCH(QStringList, outputs);
        QFETCH(QString, message);
        Site s;
        test::TestDatabase store(QStringLiteral("sqlite"), s.site.root());
        addBusyStore(s, store, {"A01"}, 300);
        for (const char *name : {"e.csv", "e.xlsx"}) {
            QFile file(s.path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the earlier report");
        }
        const Site::Run run =
            s.report(QStringList{"E", "--from", "20240501", "--to", "20240531", "--stores", "A01"} +
                     outputs);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        for (const char *name : {"e.csv", "e.xlsx"})
            QCOMPARE(contentOf(s.path(name)), QByteArray("the earlier report"));
        QStringList files = filesIn(s.site.root());
        // After the failure, both earlier files keep their content. The root holds nothing else
        // besides the SQLite databases, so no temporary or partial file remains.
        files.removeIf([](const QString &name) { return name.endsWith(u".sqlite"); });
        QCOMPARE(files, (QStringList{"e.csv", "e.xlsx"}));
    }

    // Reports B and D: the CSV as Python reads it, the workbook equal to it, the PDF's footer.
    void itemReportsReadBackAlike_data() {
        // rows is the CSV from its fourth line on. Title and store line are checked separately,
        // and common is kArgs without the letter.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("pdfText");
        const QStringList common = kArgs.mid(1);
        // 排骨飯 is a menu item with no sales, inserted by the test function, and --zero-items lists
        // it with a total of 0. Quantities add up to 10 + 5 + 3 = 18.
        QTest::newRow("B by quantity with zero items")
            << QStringList{"B"} + common + QStringList{"--by", "quantity", "--zero-items"}
            << QList<QStringList>{
                   {"統計方式：依銷售數量", "", "", "", "", ""},
                   {"部門", "品項", "A01", "A'2", "B01", "合計"},
                   {"飯類", "排骨飯", "", "", "", "0"},
                   {"飯類", "滷肉飯", "10", "", "", "10"},
                   {"飯類", "雞肉飯", "", "", "3", "3"},
                   {"麵類, 特價", "牛肉麵", "", "5", "", "5"},
                   {"  ", "總計", "10", "5", "3", "18"},
               }
            << "程式編號:KRV0402(B)";
        // The first table gives each store's amount, with its share of that store's total, and the
        // 合計 column's share of the grand total. 1234657.4 / 1235407.9 is 99.94%, shown as 99.9%;
        // 750.5 of it is 0.06%, shown as 0.1%; a store with nothing in a department shows 0%.
        // After a blank line, a second table gives quantity and amount per item per store.
        QTest::newRow("D by amount")
            << QStringList{"D"} + common
            << QList<QStringList>{
                   {"統計方式：依銷售金額", "", "", "", "", "", "", "", "", ""},
                   {"", "A01", "", "A'2", "", "B01", "", "合計", "", ""},
                   {"D1 - 飯類", "1,234,567", "100.0%", "0", "0%", "90", "100.0%", "1,234,657",
                    "99.9%", ""},
                   {"D2 - 麵類, 特價", "0", "0%", "751", "100.0%", "0", "0%", "751", "0.1%", ""},
                   {"總計", "1,234,567", "", "751", "", "90", "", "1,235,408", "", ""},
                   {"", "", "", "", "", "", "", "", "", ""},
                   {"部門", "品項", "A01", "", "A'2", "", "B01", "", "合計", ""},
                   {"", "", "數量", "金額", "數量", "金額", "數量", "金額", "數量", "金額"},
                   {"飯類", "滷肉飯", "10", "1,234,567", "", "0", "", "0", "10", "1,234,567"},
                   {"麵類, 特價", "牛肉麵", "", "0", "5", "751", "", "0", "5", "751"},
                   {"飯類", "雞肉飯", "", "0", "", "0", "3", "90", "3", "90"},
                   {"---", "總計", "10", "1,234,567", "5", "751", "3", "90", "18", "1,235,408"},
               }
            << "程式編號:KRV0402(D)";
    }
    // One run writes CSV, .xls and PDF. The CSV's title and store lines are checked, then
    // everything from its fourth line against the table, the .xls against the trimmed CSV, and the
    // PDF for its footer and title.
    void itemReportsReadBackAlike() {
        QFETCH(QStringList, arguments);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, pdfText);
        Site s;
        // Only ItemName and KPtype are given, placing 排骨飯 under D1 with no sale anywhere.
        s.hq.exec("INSERT INTO menuitem (ItemName, KPtype) VALUES ('排骨飯', 'D1')");
        const Site::Run run = s.report(
            arguments + QStringList{"--csv", "out.csv", "--xls", "out.xls", "--pdf", "out.pdf"});
        QCOMPARE(run.status, 0);
        const QList<QStringList> csv = readWithPython(QStringLiteral("csv"), s.path("out.csv"));
        QCOMPARE(csv.value(0).value(0), QStringLiteral("部門單品統計表"));
        QCOMPARE(csv.value(2).value(0), QStringLiteral("分店別：A01,A2,B01"));
        QCOMPARE(csv.mid(3), rows);
        const QList<QStringList> xls = readWithPython(QStringLiteral("xls"), s.path("out.xls"));
        QCOMPARE(xls.mid(1), trimmedRows(csv));
        const QString pdf = test::pdfText(s.path("out.pdf"));
        QVERIFY(pdf.contains(pdfText));
        QVERIFY(pdf.contains(QStringLiteral("部門單品統計表")));
    }

    // A company in 恒春 whose Big5 configuration names it with the ETEN characters of code
    // page 950: its name heads the report's page, whatever the code page is called.
    void customerNameWithEtenCharactersPrinted() {
        // The INI is written as raw bytes, lines ended by CR LF, in the site's dat folder, and
        // read by the program on its next start.
        Site s;
        QFile ini(s.site.dat() + QStringLiteral("/YGPARAM.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[PARAM]\r\nCustName=" +
                  QByteArray::fromHex("f9d6f9d7f9d8f9d9f9daf9dbf9dc20c05cb6bc") + "\r\n");
        ini.close();
        // KRV_CODEPAGE is set only around the run and then set to empty, not removed, before the
        // tests that follow.
        qputenv("KRV_CODEPAGE", "cp950");
        const Site::Run run = s.report(kArgs + QStringList{"--pdf", "out.pdf"});
        qputenv("KRV_CODEPAGE", "");
        QCOMPARE(run.status, 0);
        const QString pdf = test::pdfText(s.path("out.pdf"));
        QVERIFY2(pdf.contains(QStringLiteral("碁銹裏墻恒粧嫺 餐飲")), qPrintable(pdf));
    }

    // A Report.xls in the program folder acts as the template. xlwt writes a bold heading in row 0
    // of sheet REPORT, plus a second sheet.
    void templateWorkbookKeepsItsHeading() {
        Site s;
        const QString templ = s.site.bin() + QStringLiteral("/Report.xls");
        QProcess xlwt;
        xlwt.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sys,xlwt\nb=xlwt.Workbook(encoding='utf-8')\ns=b.add_sheet('REPORT')\n"
                 "s.write(0,0,'龍興餐飲 報表',xlwt.easyxf('font: bold "
                 "on'))\nb.add_sheet('說明').write(0,0,'x')\n"
                 "b.save(sys.argv[1])\n"),
             templ});
        QVERIFY(xlwt.waitForFinished(60000));
        QCOMPARE(xlwt.exitCode(), 0);
        // The .xls the run writes keeps the template's heading in its first row, where the F0–F4
        // names stand otherwise, with the CSV's lines below it.
        QCOMPARE(s.report(kArgs + QStringList{"--csv", "t.csv", "--xls", "t.xls"}).status, 0);
        const QList<QStringList> csv = readWithPython(QStringLiteral("csv"), s.path("t.csv"));
        const QList<QStringList> xls = readWithPython(QStringLiteral("xls"), s.path("t.xls"));
        QCOMPARE(xls.value(0).value(0), QStringLiteral("龍興餐飲 報表"));
        QList<QStringList> lines = xls.mid(1);
        for (QStringList &row : lines)
            row = row.mid(0, 5);
        QCOMPARE(lines, trimmedRows(csv));
    }

    // Status 2 answers what is wrong with the command line itself, including stores and
    // departments that may not be chosen. Status 1 answers the field checks: month 13, a start
    // after the end, no store at all.
    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output")
            << QStringList{"C", "--from", "20240501", "--to", "20240531", "--stores", "A01"} << 2
            << "至少要指定一種輸出";
        QTest::newRow("unknown option")
            << QStringList{"C", "--frm", "x", "--csv", "o.csv"} << 2 << "無法辨識的選項: --frm";
        QTest::newRow("zone XXX") << QStringList{"C",       "--from",   "20240501",
                                                 "--to",    "20240531", "--stores",
                                                 "A01,X01", "--csv",    "o.csv"}
                                  << 2 << "分店不在可選擇的分店之中: X01";
        QTest::newRow("hidden by rights")
            << QStringList{"C",        "--from", "20240501", "--to", "20240531",
                           "--stores", "H01",    "--csv",    "o.csv"}
            << 2 << "分店不在可選擇的分店之中: H01";
        QTest::newRow("unknown store")
            << QStringList{"C",        "--from", "20240501", "--to", "20240531",
                           "--stores", "ZZZ",    "--csv",    "o.csv"}
            << 2 << "分店不在可選擇的分店之中: ZZZ";
        // A store named twice is refused, not counted twice.
        QTest::newRow("store named twice")
            << QStringList{"C",        "--from",      "20240501", "--to", "20240531",
                           "--stores", "A01,B01,A01", "--csv",    "o.csv"}
            << 2 << "KRV0402: 分店重複: A01";
        QTest::newRow("one file for two outputs")
            << QStringList{"C",   "--from", "20240501", "--to",  "20240531", "--stores",
                           "A01", "--csv",  "o.csv",    "--xls", "o.csv"}
            << 2 << "同一個檔案不能做兩種輸出";
        QTest::newRow("one file for the two workbooks")
            << QStringList{"C",   "--from", "20240501", "--to",   "20240531", "--stores",
                           "A01", "--xls",  "o.csv",    "--xlsx", "o.csv"}
            << 2 << "同一個檔案不能做兩種輸出";
        QTest::newRow("unknown department")
            << QStringList{"C",   "--from",  "20240501", "--to",  "20240531", "--stores",
                           "A01", "--depts", "D9",       "--csv", "o.csv"}
            << 2 << "沒有這個部門: D9";
        QTest::newRow("field check")
            << QStringList{"C",        "--from", "20241301", "--to", "20240531",
                           "--stores", "A01",    "--csv",    "o.csv"}
            << 1 << "KRV0402: 日期格式錯誤";
        QTest::newRow("begin after end")
            << QStringList{"C",        "--from", "20240601", "--to", "20240531",
                           "--stores", "A01",    "--csv",    "o.csv"}
            << 1 << "KRV0402: 統計日期輸入錯誤";
        QTest::newRow("no store") << QStringList{"C",        "--from", "20240501", "--to",
                                                 "20240531", "--csv",  "o.csv"}
                                  << 1 << "KRV0402: 請選擇要統計的分店";
        QTest::newRow("no charts of report E")
            << QStringList{"E",        "--from", "20240501", "--to",  "20240531",
                           "--stores", "A01",    "--chart",  "--csv", "o.csv"}
            << 2 << "--chart 只適用於報表 B、C、D";
    }
    // Every row names o.csv as its output, and o.csv must not exist afterwards whatever the
    // refusal.
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        Site s;
        const Site::Run run = s.report(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(s.path("o.csv")));
    }

    // Chart pages follow the report only when asked for, with the stores and departments on
    // them; the report's own pages, the footers' count aside, and its lines stay as they are.
    void chartPagesOnRequest_data() {
        // onCharts lists text that must appear on the chart pages. Its first entry, the chart
        // title, must not appear in the plain PDF.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("onCharts");
        const QStringList common = kArgs.mid(1);
        QTest::newRow("C: amounts stacked by department")
            << kArgs
            << QStringList{"各分店部門銷售金額", "A01", "A'2", "B01", "飯類", "麵類, 特價"};
        QTest::newRow("D: shares per store")
            << QStringList{"D"} + common
            << QStringList{"各分店部門銷售比例", "A01",    "A'2",  "B01", "合計", "D1 - 飯類",
                           "D2 - 麵類, 特價",    "100.0%", "99.9%"};
        QTest::newRow("B: each department by quantity")
            << QStringList{"B"} + common + QStringList{"--by", "quantity"}
            << QStringList{"飯類：各分店銷售數量",
                           "麵類, 特價：各分店銷售數量",
                           "A01",
                           "A'2",
                           "B01",
                           "數量"};
    }
    // Runs the same report twice, without and with --chart. The plain PDF must have one page and
    // the chart PDF more.
    void chartPagesOnRequest() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, onCharts);
        Site s;
        const Site::Run plainRun =
            s.report(arguments + QStringList{"--pdf", "plain.pdf", "--csv", "plain.csv"});
        QVERIFY2(plainRun.status == 0, qPrintable(plainRun.err));
        const Site::Run run = s.report(
            arguments + QStringList{"--chart", "--pdf", "chart.pdf", "--csv", "chart.csv"});
        QCOMPARE(run.status, 0);
        const int reportPages = test::pdfPageCount(s.path("plain.pdf"));
        const int pages = test::pdfPageCount(s.path("chart.pdf"));
        QCOMPARE(reportPages, 1);
        QVERIFY2(pages > reportPages, qPrintable(run.err));

        // Text of pages reportPages + 1 to pages only, i.e. the chart pages. The last of them
        // carries 頁次:N/N.
        const QString charts = test::pdfText(s.path("chart.pdf"), reportPages + 1, pages);
        for (const QString &text : onCharts)
            QVERIFY2(charts.contains(text),
                     qPrintable(text + QStringLiteral(" not in\n") + charts));
        QVERIFY(charts.contains(QStringLiteral("頁次:%1/%1").arg(pages)));
        const QString plain = test::pdfText(s.path("plain.pdf"));
        QVERIFY(!plain.contains(onCharts.first()));
        QString reportPart = test::pdfText(s.path("chart.pdf"), 1, reportPages);
        // With three pages in all, for example, the first page reads 頁次:1/3. It is turned into
        // 頁次:1/1 so the rest of its text, print times removed, can equal the plain run's.
        reportPart.replace(QStringLiteral("頁次:1/%1").arg(pages), QStringLiteral("頁次:1/1"));
        QCOMPARE(test::withoutPrintTimes(reportPart), test::withoutPrintTimes(plain));

        QFile plainCsv(s.path("plain.csv"));
        QFile chartCsv(s.path("chart.csv"));
        QVERIFY(plainCsv.open(QIODevice::ReadOnly) && chartCsv.open(QIODevice::ReadOnly));
        // The CSVs must be byte-identical: charts change the PDF only.
        QCOMPARE(chartCsv.readAll(), plainCsv.readAll());
    }

    // The preview's "圖表" adds the same pages as --chart, once however often it is pressed.
    void chartButtonInTheWindowAsOnTheCommandLine() {
        // The command-line run with --chart writes the reference PDF.
        Site s;
        QCOMPARE(s.report({"D", "--from", "20240501", "--to", "2024/05/31", "--stores",
                           "A01,A'2,B01", "--chart", "--pdf", "cli.pdf"})
                     .status,
                 0);

        // The window shares the site's head office through a Session fed by the recorder. The
        // preview hook presses the preview's buttons instead of showing it.
        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        MainWindow window(session);
        window.ensureLoaded();
        int pagesBefore = 0;
        // Inside the hook, the preview starts with one page. 圖表 is enabled until pressed, and
        // calling cmdChart_Click again after it is disabled must not add the pages a second time.
        // The save dialog is replaced so cmdSavePdf_Click writes window.pdf.
        window.showReportPreview = [&](ReportDocument &report) {
            frmPrint preview(report);
            pagesBefore = preview.vsp().pageCount();
            QVERIFY(preview.cmdChart()->isEnabled());
            preview.cmdChart()->click();
            QVERIFY(!preview.cmdChart()->isEnabled());
            preview.cmdChart_Click();
            preview.saveFileDialog = [&](const QString &, const QString &) {
                return s.path("window.pdf");
            };
            preview.cmdSavePdf_Click();
        };
        window.txtDeptDateB->setText(QStringLiteral("2024/05/01"));
        window.txtDeptDateE->setText(QStringLiteral("2024/05/31"));
        // Store ids are typed into new rows of the store grid's first column, in the order the
        // command line gives them.
        platform::Grid &stores = window.fgStore->grid();
        for (const QString id : {"A01", "A'2", "B01"}) {
            stores.addItem(QString());
            stores.setTextMatrix(stores.rows() - 1, 0, id);
        }
        window.chkSelectAllDept->setChecked(true);
        window.cmdPrintD->click();
        QCOMPARE(pagesBefore, 1);
        // The window's PDF has the command line's page count and, print times aside, its text.
        QCOMPARE(test::pdfPageCount(s.path("window.pdf")), test::pdfPageCount(s.path("cli.pdf")));
        QCOMPARE(test::withoutPrintTimes(test::pdfText(s.path("window.pdf"))),
                 test::withoutPrintTimes(test::pdfText(s.path("cli.pdf"))));
        // The session's connection is reset before the function returns, while the databases still
        // exist.
        session.connection.reset();
    }

    // A file that cannot be written fails the run: exit 1, the message its button would give,
    // and the file that was there before stays as it was (nothing left beside it).
    void writeFailures_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        const QString csv = QStringLiteral("(frmPrint_cmdSaveDoc_Click)");
        const QString cannotOpen = QStringLiteral("無法開啟輸出檔:");
        const QString xlsFailed = QStringLiteral("(frmVSPBlank_Save2XLS)");
        // Three faults times five writers make fifteen rows. CSV failures carry the CSV button's
        // handler name. The .xls, template and .xlsx writers say the file cannot be opened, except
        // on a full disk, where the .xls handler's name is given. The PDF gives the system's
        // words; its empty message for read-only matches anything, leaving only the path and
        // prefix checks.
        for (const QString fault : {"missing", "read-only", "full"}) {
            QTest::addRow("csv, %s", qPrintable(fault)) << "csv" << fault << csv;
            for (const QString writer : {"xls", "template", "xlsx"})
                QTest::addRow("%s, %s", qPrintable(writer), qPrintable(fault))
                    << writer << fault << (fault == u"full" ? xlsFailed : cannotOpen);
            QTest::addRow("pdf, %s", qPrintable(fault))
                << "pdf" << fault
                << (fault == u"missing" ? "Path not found"
                                        : (fault == u"full" ? "No space left on device" : ""));
        }
    }
    void writeFailures() {
        QFETCH(QString, writer);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        Site s;
        // FaultyFolder makes out/ missing, read-only or full as the row asks. Where that cannot be
        // done here, the row is skipped with the reason it gives.
        test::FaultyFolder folder(s.path("out"), test::FaultyFolder::faultNamed(fault));
        if (!folder.usable())
            QSKIP(qPrintable(folder.skipReason()));
        // The template row installs a one-row Report.xls and then writes with --xls, so the
        // workbook writer's template path meets the same fault.
        if (writer == u"template")
            writeTemplate(s.site.bin() + QStringLiteral("/Report.xls"), 1);
        const QString option = writer == u"template" ? QStringLiteral("xls") : writer;
        const QString target = folder.file(QStringLiteral("r.") + option);
        // A missing folder cannot hold an earlier file. In every other case r.<ext> exists with
        // known content before the folder is broken, and contents() records it.
        if (fault != u"missing")
            folder.put(QStringLiteral("r.") + option, "the earlier report");
        QVERIFY(folder.breakIt());
        const QString before = folder.contents();
        const Site::Run run = s.report(kArgs + QStringList{"--" + option, target});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // The message names the target in native form, and every line keeps the KRV0402 prefix.
        QVERIFY2(run.err.contains(QDir::toNativeSeparators(target)), qPrintable(run.err));
        QVERIFY2(allLinesPrefixed(run.err), qPrintable(run.err));
        // a full disk is named as such, with the system's words
        if (fault == u"full")
            QVERIFY2(run.err.contains(QStringLiteral("磁碟空間不足 (No space left on device)")),
                     qPrintable(run.err));
        QCOMPARE(folder.contents(), before);
        // A missing folder must stay missing: the failed run does not create it.
        QCOMPARE(QFileInfo::exists(folder.path()), fault != u"missing");
    }

    // Targets that are not a plain file name: the CSV arrives where the name leads, as it would
    // from any Unix tool, and the target stays what it was (a link stays a link, a FIFO a FIFO).
    void targetsOfEveryKind_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("received");
        // In each script, "$0" is the program and "$@" is "report" plus kArgs, as passed after the
        // script to bash -c.
        QTest::newRow("- (standard output)") << "\"$0\" \"$@\" --csv - > got.csv"
                                             << "got.csv";
        QTest::newRow("/dev/stdout") << "\"$0\" \"$@\" --csv /dev/stdout > got.csv"
                                     << "got.csv";
        // s=$? keeps the program's status, and wait $! lets cat finish writing got.csv before the
        // script exits with that status.
        QTest::newRow("process substitution")
            << "\"$0\" \"$@\" --csv >(cat > got.csv); s=$?; wait $!; exit $s"
            << "got.csv";
        // cat is started as the FIFO's reader. The loop waits, at most 500 × 10 ms, until cat's
        // wait channel shows it blocked opening the FIFO, so the program's open finds a reader.
        // The script exits 9 unless fifo is still a FIFO afterwards.
        QTest::newRow("FIFO with a reader")
            << "mkfifo fifo; cat fifo > got.csv & for i in $(seq 500); do "
               "[ \"$(cat /proc/$!/wchan 2>/dev/null)\" = fifo_open ] && break; sleep 0.01; done; "
               "\"$0\" \"$@\" --csv fifo; s=$?; wait; test -p fifo || exit 9; exit $s"
            << "got.csv";
        // The CSV must arrive in real/r.csv through two links. The script exits 9 unless both
        // names are still links afterwards.
        QTest::newRow("chain of links")
            << "mkdir real; ln -s real/r.csv link1; ln -s link1 link2; \"$0\" \"$@\" --csv link2; "
               "s=$?; test -L link1 -a -L link2 || exit 9; exit $s"
            << "real/r.csv";
        // A failed mknod exits 8, which the test turns into a skip. received is empty, so only the
        // status and the node's kind (exit 9 otherwise) are checked.
        QTest::newRow("a second /dev/null") << "mknod null c 1 3 || exit 8; \"$0\" \"$@\" --csv "
                                               "null; s=$?; test -c null || exit 9; "
                                               "exit $s"
                                            << "";
    }
    // reference.csv from a plain run is what every target must receive. The run through bash needs
    // its own hand-off.
    void targetsOfEveryKind() {
        QFETCH(QString, script);
        QFETCH(QString, received);
        Site s;
        QCOMPARE(s.report(kArgs + QStringList{"--csv", "reference.csv"}).status, 0);
        s.handOver();
        const Site::Run run =
            s.run(QStringLiteral("/bin/bash"),
                  QStringList{"-c", script, QStringLiteral(KRV0402_EXE), "report"} + kArgs);
        if (run.status == 8)
            QSKIP("a device node is made by the superuser only");
        QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + u' ' + run.err));
        if (!received.isEmpty())
            QCOMPARE(contentOf(s.path(received)), contentOf(s.path("reference.csv")));
        QStringList left = filesIn(s.site.root());
        // Removing names that start with ".krv-" must change nothing, so no such temporary is left
        // in the root.
        left.removeIf([](const QString &name) { return name.startsWith(u".krv-"); });
        QCOMPARE(left, filesIn(s.site.root()));
    }

    // "-" is standard output, and there is one of it.
    void standardOutputForOneOutputOnly() {
        Site s;
        // Both --csv and --pdf asking for "-" is refused with status 2, and nothing at all reaches
        // standard output.
        const Site::Run run = s.report(kArgs + QStringList{"--csv", "-", "--pdf", "-"});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QStringLiteral("標準輸出 (-) 只能用於一種輸出")),
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // A file with a second name is not parted from it: the run stops with the reason, and no
    // file of the run is written.
    void hardLinkedTargetRefused() {
        // r.csv gets a second name through link(2). Putting a new file in its place would part the
        // two names, so the run refuses.
        Site s;
        for (const char *name : {"r.csv", "r.pdf"}) {
            QFile file(s.path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the earlier report");
        }
        QCOMPARE(::link(QFile::encodeName(s.path("r.csv")).constData(),
                        QFile::encodeName(s.path("second name.csv")).constData()),
                 0);
        const Site::Run run = s.report(kArgs + QStringList{"--pdf", "r.pdf", "--csv", "r.csv"});
        QCOMPARE(run.status, 1);
        // The message names the hard link and the path. r.pdf is left untouched as well, though
        // nothing is wrong with its target.
        QVERIFY2(run.err.contains(QStringLiteral("硬連結")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QDir::toNativeSeparators(s.path("r.csv"))), qPrintable(run.err));
        for (const char *name : {"r.csv", "second name.csv", "r.pdf"})
            QCOMPARE(contentOf(s.path(name)), QByteArray("the earlier report"));
    }

    // A signal as soon as the run has begun (here while it waits for its configuration file)
    // cancels it like any other: exit 1, the cancel said, no file.
    void signalAtTheVeryStart_data() {
        // Two signals times two commands make four rows. The compare command takes its own
        // arguments.
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("command");
        for (const char *signal : {"SIGINT", "SIGTERM"})
            for (const char *command : {"report", "compare"})
                QTest::addRow("%s, %s", signal, command) << signal << command;
    }
    void signalAtTheVeryStart() {
        QFETCH(QString, signal);
        QFETCH(QString, command);
        Site s;
        // The menutype and menuitem rows give the compare command the item 滷肉飯 to look up.
        s.hq.exec({"INSERT INTO menutype VALUES (1, '飯類', '')",
                   "INSERT INTO menuitem VALUES (1, '滷肉飯', 'R1', 'D1', '', '', 1)"});
        s.handOver();
        const QString ini = s.site.dat() + QStringLiteral("/YGPARAM.INI");
        QFile::remove(ini);
        // The configuration file is replaced by a FIFO with no writer, so the program blocks when
        // it opens the file at its start.
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        // Python starts the program, waits until it catches the signal, sends it, then lets
        // the configuration file be read.
        const QString script = QStringLiteral(
            "import os,sys,signal,subprocess,time\n"
            "sig=getattr(signal,sys.argv[1]);ini=sys.argv[2]\n"
            "p=subprocess.Popen(sys.argv[3:],stdout=subprocess.PIPE,stderr=subprocess.PIPE)\n"
            "end=time.time()+60;caught=False\n"
            "while time.time()<end and p.poll() is None and not caught:\n"
            "    for l in open('/proc/%d/status'%p.pid):\n"
            "        if l.startswith('SigCgt:'): caught=bool(int(l.split()[1],16)>>(sig-1)&1)\n"
            "    time.sleep(0.001)\n"
            "p.send_signal(sig)\n"
            "end=time.time()+120\n"
            "while p.poll() is None and time.time()<end:\n"
            "    try:\n"
            "        fd=os.open(ini,os.O_WRONLY|os.O_NONBLOCK);os.close(fd)\n"
            "    except OSError: pass\n"
            "    time.sleep(0.01)\n"
            "out,err=p.communicate(timeout=120)\n"
            "sys.stdout.write('CAUGHT=%s EXIT=%d\\n'%(caught,p.returncode)+err.decode())\n");
        const QStringList args =
            command == u"report" ? kArgs + QStringList{"--csv", "out.csv"}
                                 : QStringList{"--item",      "滷肉飯",   "--stores",  "A01",
                                               "--base-from", "20240501", "--base-to", "20240531",
                                               "--cmp-from",  "20240401", "--cmp-to",  "20240430"};
        // In the Python script, the SigCgt line of /proc/<pid>/status is a hexadecimal mask with
        // bit sig − 1 set once the program handles that signal (SIGINT, 2, is bit 1). After the
        // signal is sent, a non-blocking open of the FIFO for writing fails until the program is
        // opening it to read; a successful open and close then gives it end of file. The script
        // prints CAUGHT and the exit status, then the program's error output.
        const Site::Run run = s.run(
            QStringLiteral("/usr/bin/python3"),
            QStringList{"-c", script, signal, ini, QStringLiteral(KRV0402_EXE), command} + args);
        // CAUGHT=True shows the signal arrived after the handler was in place. EXIT=1 is then the
        // program's own exit; Python's returncode would be negative had the signal ended the
        // process.
        QVERIFY2(run.out.startsWith(QStringLiteral("CAUGHT=True EXIT=1\n")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("KRV0402: 作業已取消")), qPrintable(run.out));
        QVERIFY(!QFile::exists(s.path("out.csv")));
        // The site's report folder must also be empty, hidden files included.
        QCOMPARE(QDir(s.site.report()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A run killed while it writes leaves nothing under the names of its targets, and what it
    // left elsewhere (a scratch folder, a temporary where files cannot be nameless) goes with
    // the next run that writes there.
    void killedRunLeavesNothingBehind_data() {
        QTest::addColumn<bool>("linkless");
        QTest::newRow("usual file system") << false;
        QTest::newRow("file system without hard links") << true;
    }
    void killedRunLeavesNothingBehind() {
        QFETCH(bool, linkless);
        Site s;
        // Holds the mount for the linkless row so it lasts for the whole test function.
        std::unique_ptr<test::LinklessFolder> mounted;
        QString out = s.path("out");
        if (linkless) {
            mounted = std::make_unique<test::LinklessFolder>(out);
            if (!mounted->usable())
                QSKIP(qPrintable(mounted->skipReason()));
        } else {
            QVERIFY(QDir().mkpath(out));
        }
        const QString scratch = s.path("tmp");
        QVERIFY(QDir().mkpath(scratch));
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(scratch));
        // The scope guard restores TMPDIR however the function leaves, including on an early
        // failed check.
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", tmpdir); });
        test::TestDatabase store(QStringLiteral("sqlite"), s.site.root());
        // Three stores on one database give 3 × 20000 one-line checks, so writing lasts long
        // enough to be interrupted.
        addBusyStore(s, store, {"A01", "A'2", "B01"}, 20000);
        const QStringList args = {
            "report",   "E",           "--from", "20240501",     "--to",   "2024/05/31",
            "--stores", "A01,A'2,B01", "--csv",  out + "/e.csv", "--xlsx", out + "/e.xlsx"};
        s.handOver();
        test::ProgramPlace place;
        place.withoutLeakCheck = true;
        // The process is started, not waited for, so it can be killed once it holds a file open
        // under out/.
        const auto killed = test::startProgram(s.site, QStringLiteral(KRV0402_EXE), args, place);
        QVERIFY(waitUntilWritingIn(*killed, out));
        ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
        QVERIFY(killed->waitForFinished(30000));
        // Visible names only: none may exist after the kill.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList()); // no name of a target
        const QStringList left =
            QDir(out).entryList(QDir::Files | QDir::Hidden) +
            QDir(scratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // On a file system without hard links, something must remain, either hidden in out/ or in
        // the scratch folder, for the next run to clear.
        if (linkless)
            QVERIFY2(!left.isEmpty(), "a killed run leaves its named temporary there");

        s.handOver();
        const Site::Run next = s.run(QStringLiteral(KRV0402_EXE), args);
        QCOMPARE(next.status, 0);
        // The next run with the same arguments leaves out/ holding exactly the two targets, its
        // earlier hidden leftovers gone.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), (QStringList{"e.csv", "e.xlsx"}));
        QStringList scratchLeft =
            QDir(scratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // the runtime folders (Qt's, the program's) stay for every run
        scratchLeft.removeIf([](const QString &name) {
            return name.startsWith(u"runtime-") || name.startsWith(u"krv-runtime-");
        });
        // Apart from the runtime folders, the scratch folder must be empty after the next run.
        QVERIFY2(scratchLeft.isEmpty(), qPrintable(scratchLeft.join(u' ')));
    }

    // One output that cannot be written: the others are not written either, and the files
    // there before keep their content.
    void failedRunChangesNoFile() {
        // good.csv and good.xls hold known content, and the PDF is asked for in a folder that does
        // not exist.
        Site s;
        for (const char *name : {"good.csv", "good.xls"}) {
            QFile file(s.path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the earlier report");
        }
        const Site::Run run = s.report(kArgs + QStringList{"--csv", "good.csv", "--xls", "good.xls",
                                                           "--pdf", "missing/x.pdf"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Path not found")), qPrintable(run.err));
        for (const char *name : {"good.csv", "good.xls"}) {
            QFile file(s.path(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("the earlier report"));
        }
        QStringList files = QDir(s.site.root()).entryList(QDir::Files | QDir::Hidden);
        files.removeIf([](const QString &name) { return name.endsWith(u".sqlite"); });
        // Both earlier files keep their content, and nothing but them and the databases is in the
        // root.
        QCOMPARE(files, (QStringList{"good.csv", "good.xls"}));
    }

    // The sheet's row limit refuses the run before any file is written.
    void rowLimitBeforeAnyFile() {
        // A template of 65530 rows is installed before the run.
        Site s;
        writeTemplate(s.site.bin() + QStringLiteral("/Report.xls"), 65530);
        const Site::Run run =
            s.report(kArgs + QStringList{"--csv", "c.csv", "--pdf", "c.pdf", "--xls", "c.xls"});
        QCOMPARE(run.status, 1);
        // The refusal names 65536, and none of the three outputs exists afterwards, the CSV and
        // PDF included.
        QVERIFY2(run.err.contains(QStringLiteral("65536")), qPrintable(run.err));
        for (const char *name : {"c.csv", "c.pdf", "c.xls"})
            QVERIFY(!QFile::exists(s.path(name)));
    }

    // Bytes that are no UTF-8 cannot name a file faithfully: refused, nothing written.
    void outputPathNotUtf8() {
        Site s;
        s.handOver();
        // The shell passes the byte 0xE9 (é in Latin-1) as it is.
        const QString script =
            QStringLiteral("exec \"$0\" \"$@\" --csv \"$(printf 'r\\351.csv')\"");
        // sh passes the argument's bytes unchanged, and exec replaces the shell, so the status
        // read is the program's own.
        const Site::Run run =
            s.run(QStringLiteral("/bin/sh"),
                  QStringList{"-c", script, QStringLiteral(KRV0402_EXE), "report"} + kArgs);
        // Status 2 with a message naming UTF-8, and no .csv of any name appears in the root.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QStringLiteral("UTF-8")), qPrintable(run.err));
        QCOMPARE(QDir(s.site.root()).entryList({"*.csv"}, QDir::Files), QStringList());
    }

    // A relative program folder is taken from the folder the program starts in, once: the
    // message catalogue is found beside the program.
    void relativeProgramFolder() {
        Site s;
        s.handOver();
        // The doctor command with "bin" as the program folder must report the site's absolute bin
        // folder, followed by the catalogue found there.
        const Site::Run run =
            s.run(QStringLiteral(KRV0402_EXE), {QStringLiteral("doctor")}, QStringLiteral("bin"));
        QCOMPARE(run.status, 0);
        const QString bin = QDir::toNativeSeparators(s.site.bin());
        // The trailing newline makes sure the reported folder ends exactly there rather than
        // continuing with more path.
        QVERIFY2(run.out.contains(QStringLiteral("program_dir: ") + bin + QLatin1Char('\n')),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("catalogue: ") + bin +
                                  QStringLiteral("/YGMSG.MDB ok\n")),
                 qPrintable(run.out));
    }

    // Without the user hand-off, the program answers 3 and writes nothing.
    void noHandOffRefusesToStart() {
        Site s;
        const Site::Run run = s.report(kArgs + QStringList{"--csv", "o.csv"}, false);
        QCOMPARE(run.status, 3);
        QVERIFY(!QFile::exists(s.path("o.csv")));
    }

    void windowAndCommandLineWriteTheSameCsv() {
        Site s;
        // --depts D2 on the command line, and row 2 of the department grid in the window, limit
        // report C to 麵類; the two CSVs must be byte-identical.
        QCOMPARE(s.report(kArgs + QStringList{"--depts", "D2", "--csv", "cli.csv"}).status, 0);

        // The same inputs through the main window, the preview and its "存檔CSV".
        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        MainWindow window(session);
        window.ensureLoaded();
        // cmdSaveDoc_Click saves through the replaced dialog to window.csv.
        window.showReportPreview = [&](ReportDocument &report) {
            frmPrint preview(report);
            preview.saveFileDialog = [&](const QString &, const QString &) {
                return s.path("window.csv");
            };
            preview.cmdSaveDoc_Click();
        };
        window.txtDeptDateB->setText(QStringLiteral("2024/05/01"));
        window.txtDeptDateE->setText(QStringLiteral("2024/05/31"));
        platform::Grid &stores = window.fgStore->grid();
        for (const QString id : {"A01", "A'2", "B01"}) {
            stores.addItem(QString());
            stores.setTextMatrix(stores.rows() - 1, 0, id);
        }
        window.fgDept->grid().setSelected(2, true); // D2
        window.cmdPrintRptC->click();
        QFile cli(s.path("cli.csv"));
        QFile win(s.path("window.csv"));
        QVERIFY(cli.open(QIODevice::ReadOnly) && win.open(QIODevice::ReadOnly));
        const QByteArray bytes = cli.readAll();
        QCOMPARE(win.readAll(), bytes);
        QVERIFY(bytes.contains("麵類"));
        // "飯類," would begin D1's line, so its absence shows the other department was left out
        // while 麵類 is there.
        QVERIFY(!bytes.contains("飯類,"));
        session.connection.reset();
    }

    // Report E reads the stores' own databases: A01 has one, A'2 has none and is passed over.
    void reportEFromWindowAndCommandLine() {
        // The store database holds check 0001 with two lines and check 0002, marked 'X', with one.
        // Only 0001's lines may appear: six CSV rows are four heading rows plus two lines, and 刪除的
        // must not be in the PDF. "紅茶, 大杯" checks quoting once more.
        Site s;
        test::TestDatabase store(QStringLiteral("sqlite"), s.site.root());
        store.createStore();
        store.exec({"INSERT INTO ocheck VALUES ('0001', '1', 85, '', '2024-05-01 00:00:00')",
                    "INSERT INTO ocheck VALUES ('0002', '1', 40, 'X', '2024-05-01 00:00:00')",
                    "INSERT INTO orderi VALUES ('0001', 1, '滷肉飯', 'R1', 1, 35, 35, '外送')",
                    "INSERT INTO orderi VALUES ('0001', 2, '紅茶, 大杯', 'T1', 2, 25, 50, '')",
                    "INSERT INTO orderi VALUES ('0002', 1, '刪除的', 'R1', 1, 40, 40, '')"});
        const QString file = store.connectionString().section(QStringLiteral("Data Source="), 1);
        // A01 reads the store database. A'2's CompNo names no file, so connecting to it fails and
        // the store is passed over.
        s.hq.exec({QStringLiteral("UPDATE store SET CompNo = '%1' WHERE StoreID = 'A01'").arg(file),
                   QStringLiteral("UPDATE store SET CompNo = 'missing' WHERE StoreID = 'A''2'"),
                   QStringLiteral("INSERT INTO yg_apsys VALUES ('AP01', "
                                  "'Provider=SQLite;Data Source=[DBNAME]', '')")});
        const QStringList args = {"E",          "--from",   "20240501", "--to",
                                  "2024/05/31", "--stores", "A01,A'2"};
        const Site::Run run =
            s.report(args + QStringList{"--csv", "e.csv", "--xls", "e.xls", "--pdf", "e.pdf"});
        // Done, but a store was passed over: it is named with its reason.
        QCOMPARE(run.status, 4);
        QVERIFY2(run.err.contains(QStringLiteral("KRV0402: 略過分店A'2：連接A'2資料庫失敗")),
                 qPrintable(run.err));
        const QList<QStringList> csv = readWithPython(QStringLiteral("csv"), s.path("e.csv"));
        QCOMPARE(csv.size(), 6);
        QCOMPARE(csv.value(0).value(0), QStringLiteral("單品明細表"));
        QCOMPARE(csv.value(1).value(0), QStringLiteral("統計日期：2024/05/01 - 2024/05/31"));
        QCOMPARE(csv.value(2).value(0), QStringLiteral("分店別：A01,A'2"));
        QCOMPARE(csv.value(3), (QStringList{"店別", "帳單號碼", "交易方式", "交易時間", "菜色類別",
                                            "菜色名稱", "數量", "單價", "總金額"}));
        QCOMPARE(csv.value(4),
                 (QStringList{"A01", "0001", "2", "1", "R1", "滷肉飯", "1", "35", "35"}));
        QCOMPARE(csv.value(5),
                 (QStringList{"A01", "0001", "1", "1", "T1", "紅茶, 大杯", "2", "25", "50"}));
        const QList<QStringList> xls = readWithPython(QStringLiteral("xls"), s.path("e.xls"));
        QCOMPARE(xls.value(0).size(), 9);
        // The .xls for report E has nine columns and, after its first row, the trimmed CSV rows.
        QCOMPARE(xls.mid(1), trimmedRows(csv));
        const QString pdf = test::pdfText(s.path("e.pdf"));
        QVERIFY(pdf.contains(QStringLiteral("程式編號:KRV0402(E)")));
        QVERIFY(pdf.contains(QStringLiteral("滷肉飯")));
        QVERIFY(!pdf.contains(QStringLiteral("刪除的")));

        // The same inputs through the main window's button, the preview and its "存檔CSV".
        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        MainWindow window(session);
        window.ensureLoaded();
        window.showReportPreview = [&](ReportDocument &report) {
            frmPrint preview(report);
            preview.saveFileDialog = [&](const QString &, const QString &) {
                return s.path("window-e.csv");
            };
            preview.cmdSaveDoc_Click();
        };
        window.txtDeptDateB->setText(QStringLiteral("2024/05/01"));
        window.txtDeptDateE->setText(QStringLiteral("2024/05/31"));
        platform::Grid &stores = window.fgStore->grid();
        for (const QString id : {"A01", "A'2"}) {
            stores.addItem(QString());
            stores.setTextMatrix(stores.rows() - 1, 0, id);
        }
        // After the window's run, the window is enabled again and the last status says the print
        // is done. The skipped store was said on the status line and in exactly one message box,
        // and the window's CSV equals the command line's byte for byte.
        window.cmdPrintRptE->click();
        QVERIFY(window.isEnabled());
        QCOMPARE(s.recorder.statuses.last(), QStringLiteral("列印完成!!"));
        QVERIFY(s.recorder.statuses.contains(QStringLiteral("略過分店A'2：連接A'2資料庫失敗")));
        QCOMPARE(s.recorder.boxes.size(), 1);
        QVERIFY2(s.recorder.boxes.first().text.contains(QStringLiteral("略過分店A'2")),
                 qPrintable(s.recorder.boxes.first().text));
        QFile cli(s.path("e.csv"));
        QFile win(s.path("window-e.csv"));
        QVERIFY(cli.open(QIODevice::ReadOnly) && win.open(QIODevice::ReadOnly));
        QCOMPARE(win.readAll(), cli.readAll());
        session.connection.reset();
    }

    // Cancelled at any stage, the command writes nothing, keeps every earlier file, says so and
    // answers 1. The feedback cancels as the stage begins: the work must look at once.
    void commandCancelledAtEachStage_data() {
        QTest::addColumn<QString>("stage");
        // Stage names as the feedback reports them; each row cancels in one of them.
        QTest::newRow("reading") << "讀取銷售資料";
        QTest::newRow("laying out") << "排版";
        QTest::newRow("writing the workbook") << "寫入 XLS";
        QTest::newRow("writing the PDF") << "寫入 PDF";
        QTest::newRow("writing the CSV") << "寫入 CSV";
    }
    void commandCancelledAtEachStage() {
        QFETCH(QString, stage);
        // runReportRequest is called in process with the window's Session, so the recorder sees
        // the command's statuses.
        Site s;
        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        QDir().mkpath(s.path("out"));
        QFile earlier(s.path("out/c.csv"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        ReportRequest request;
        QString error;
        // Parsed as the command line would be, into one request reused by both runs below.
        QVERIFY2(parseReportArguments(kArgs + QStringList{"--csv", s.path("out/c.csv"), "--pdf",
                                                          s.path("out/c.pdf"), "--xls",
                                                          s.path("out/c.xls")},
                                      request, error),
                 qPrintable(error));
        QStringList stagesHeard;
        platform::Feedback feedback(
            [&](const platform::Feedback::Progress &p) {
                if (stagesHeard.isEmpty() || stagesHeard.last() != p.stage)
                    stagesHeard << p.stage;
                // The callback notes each change of stage and cancels on the first report of the
                // wanted one.
                if (p.stage == stage)
                    feedback.cancel();
            },
            0);
        QCOMPARE(runReportRequest(session, request, feedback), 1);
        QVERIFY2(stagesHeard.contains(stage), qPrintable(stagesHeard.join(u',')));
        // The wanted stage must be the last heard. A later stage would mean the work went on after
        // the cancel.
        QCOMPARE(stagesHeard.last(), stage);
        QCOMPARE(s.recorder.statuses.last(), QStringLiteral("作業已取消"));
        // out/ keeps only c.csv with its earlier content; the PDF and .xls never appear.
        QCOMPARE(filesIn(s.path("out")), QStringList{"c.csv"});
        QCOMPARE(contentOf(s.path("out/c.csv")), QByteArray("earlier"));

        // The same run not cancelled writes all three.
        platform::Feedback watching;
        // The default-constructed Feedback is never cancelled here, so the same request runs to
        // its end and writes all three files.
        QCOMPARE(runReportRequest(session, request, watching), 0);
        QCOMPARE(filesIn(s.path("out")), (QStringList{"c.csv", "c.pdf", "c.xls"}));
        session.connection.reset();
    }

    // Ctrl+C (or a SIGTERM) in a terminal: the progress line is there, the run stops with exit
    // 1, no file and no temporary file is left, and the cancel is said on its own line. Without
    // a terminal there is no progress line at all.
    void interruptedOnATerminal_data() {
        QTest::addColumn<QString>("signal");
        QTest::newRow("Ctrl+C") << "SIGINT";
        QTest::newRow("SIGTERM") << "SIGTERM";
    }
    void interruptedOnATerminal() {
        QFETCH(QString, signal);
        Site s;
        test::TestDatabase store(QStringLiteral("sqlite"), s.site.root());
        // 8000 one-line checks on each of three stores keep the run reading long enough to be
        // signalled mid-way.
        addBusyStore(s, store, {"A01", "A'2", "B01"}, 8000);
        s.handOver();
        QDir().mkpath(s.path("out"));
        const QString script =
            QStringLiteral("import os,pty,sys,signal,time,select\n"
                           "pid,fd=pty.fork()\n"
                           "if pid==0:\n"
                           "    os.execv(sys.argv[2],sys.argv[2:])\n"
                           "out=b'';sent=False;end=time.time()+120\n"
                           "while time.time()<end:\n"
                           "    r,_,_=select.select([fd],[],[],0.5)\n"
                           "    if not r: continue\n"
                           "    try: chunk=os.read(fd,65536)\n"
                           "    except OSError: break\n"
                           "    if not chunk: break\n"
                           "    out+=chunk\n"
                           "    if not sent and '讀取分店資料'.encode() in out:\n"
                           "        os.kill(pid,getattr(signal,sys.argv[1]));sent=True\n"
                           "_,status=os.waitpid(pid,0)\n"
                           "sys.stdout.buffer.write(out)\n"
                           "print('\\nEXIT=%d' % os.waitstatus_to_exitcode(status))\n");
        const QStringList args = {"report", "E",          "--from",   "20240501",
                                  "--to",   "2024/05/31", "--stores", "A01,A'2,B01",
                                  "--csv",  "out/e.csv",  "--pdf",    "out/e.pdf"};
        // pty.fork gives the program a pseudo-terminal as its standard streams. The parent reads
        // from it and sends the signal once 讀取分店資料 has appeared. It reads on until end of file or
        // the read error that comes when the terminal's other end closes, then prints all it read
        // and EXIT= with the status from waitstatus_to_exitcode.
        const Site::Run run =
            s.run(QStringLiteral("/usr/bin/python3"),
                  QStringList{"-c", script, signal, QStringLiteral(KRV0402_EXE)} + args);
        QVERIFY2(run.out.contains(QStringLiteral("\nEXIT=1")), qPrintable(run.out));
        // The line drawn in place: back to its start, the old text erased after it.
        QVERIFY2(run.out.contains(QStringLiteral("\rKRV0402: 讀取分店資料：")),
                 qPrintable(run.out));
        // ESC [K erases from the cursor to the end of the line. Written after \r, it clears the
        // progress line before the cancel message is written in its place.
        QVERIFY(run.out.contains(QStringLiteral("\x1b[K")));
        QVERIFY2(
            run.out.contains(QRegularExpression(QStringLiteral("\\r\\x1b\\[KKRV0402: 作業已取消"))),
            qPrintable(run.out));
        // The interrupted run leaves out/ empty, temporaries included.
        QCOMPARE(filesIn(s.path("out")), QStringList());

        s.handOver();
        // This run uses QProcess pipes and no terminal.
        const Site::Run quiet = s.run(QStringLiteral(KRV0402_EXE), args);
        QCOMPARE(quiet.status, 0);
        // No carriage return and no progress text appear, every line carries the prefix, and both
        // files are written.
        QVERIFY(!quiet.err.contains(QLatin1Char('\r')));
        QVERIFY(!quiet.err.contains(QStringLiteral("讀取分店資料")));
        QVERIFY(allLinesPrefixed(quiet.err));
        QCOMPARE(filesIn(s.path("out")), (QStringList{"e.csv", "e.pdf"}));
    }

    // In the window: cancelled while reading or laying out, the preview does not come, the
    // window is usable again with its pointer, and the status line says so.
    void windowCancelledBeforeThePreview_data() {
        QTest::addColumn<QString>("stage");
        QTest::newRow("reading") << "讀取銷售資料";
        QTest::newRow("laying out") << "排版";
    }
    void windowCancelledBeforeThePreview() {
        // CancelWhenShown presses the progress window's Cancel once the row's stage appears.
        QFETCH(QString, stage);
        Site s;
        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        MainWindow window(session);
        window.ensureLoaded();
        bool previewShown = false;
        window.showReportPreview = [&](ReportDocument &) { previewShown = true; };
        window.txtDeptDateB->setText(QStringLiteral("2024/05/01"));
        window.txtDeptDateE->setText(QStringLiteral("2024/05/31"));
        platform::Grid &stores = window.fgStore->grid();
        for (const QString id : {"A01", "B01"}) {
            stores.addItem(QString());
            stores.setTextMatrix(stores.rows() - 1, 0, id);
        }
        window.chkSelectAllDept->setChecked(true);
        CancelWhenShown canceller(stage);
        window.cmdPrintRptC->click();
        QVERIFY2(canceller.pressed, qPrintable(canceller.stepsSeen.join(u',') + QLatin1Char('/') +
                                               s.recorder.statuses.join(u',')));
        // Afterwards no preview came, the window is enabled, the recorder's busy level is back to
        // 0 and the last status says cancelled.
        QVERIFY(!previewShown);
        QVERIFY(window.isEnabled());
        QCOMPARE(s.recorder.busyLevels, 0);
        QCOMPARE(s.recorder.statuses.last(), QStringLiteral("作業已取消"));
        // Its window gone with the work, the report runs again to its end.
        const QWidgetList windows = QApplication::topLevelWidgets();
        // No frmProgress window may remain among the top-level widgets.
        QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                             [](const QWidget *w) { return w->objectName() == u"frmProgress"; }));
        // The canceller is still alive but has already pressed once and ignores windows from then
        // on, so this click runs to the preview and to 列印完成!!.
        window.cmdPrintRptC->click();
        QVERIFY(previewShown);
        QCOMPARE(s.recorder.statuses.last(), QStringLiteral("列印完成!!"));
        session.connection.reset();
    }

    // The preview's save buttons: cancelled while the file is written, the file of that name
    // keeps its content and no temporary file stays.
    void previewSaveCancelled_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stage");
        // Each row names the preview button by object name and the stage its writing reports.
        QTest::newRow("存檔CSV") << "cmdSaveDoc"
                                 << "寫入 CSV";
        QTest::newRow("存檔XLS") << "cmdSaveXLS"
                                 << "寫入 XLS";
        QTest::newRow("存檔PDF") << "cmdSavePdf"
                                 << "寫入 PDF";
        QTest::newRow("存檔XLSX") << "cmdSaveXLSX"
                                  << "寫入 XLSX";
    }
    // The target "saved" exists with known content before the report runs.
    void previewSaveCancelled() {
        QFETCH(QString, button);
        QFETCH(QString, stage);
        Site s;
        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        QDir().mkpath(s.path("out"));
        const QString target = s.path("out/saved");
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        MainWindow window(session);
        window.ensureLoaded();
        QString statusAfterSave;
        bool pressed = false;
        window.showReportPreview = [&](ReportDocument &report) {
            frmPrint preview(report);
            preview.saveFileDialog = [&](const QString &, const QString &) { return target; };
            // Made inside the hook, the canceller exists only while the save button's click runs,
            // and it presses Cancel at that button's writing stage.
            CancelWhenShown canceller(stage);
            preview.findChild<QPushButton *>(button)->click();
            pressed = canceller.pressed;
            // value(size − 1) gives an empty string instead of failing when no status has been
            // recorded.
            statusAfterSave = s.recorder.statuses.value(s.recorder.statuses.size() - 1);
        };
        window.txtDeptDateB->setText(QStringLiteral("2024/05/01"));
        window.txtDeptDateE->setText(QStringLiteral("2024/05/31"));
        platform::Grid &stores = window.fgStore->grid();
        stores.addItem(QString());
        stores.setTextMatrix(stores.rows() - 1, 0, QStringLiteral("A01"));
        window.chkSelectAllDept->setChecked(true);
        window.cmdPrintRptC->click();
        QVERIFY(pressed);
        QCOMPARE(statusAfterSave, QStringLiteral("作業已取消"));
        // out/ holds only "saved", which keeps its content. The window is enabled again with busy
        // level 0.
        QCOMPARE(filesIn(s.path("out")), QStringList{"saved"});
        QCOMPARE(contentOf(target), QByteArray("earlier"));
        QVERIFY(window.isEnabled());
        QCOMPARE(s.recorder.busyLevels, 0);
        session.connection.reset();
    }

    // Report E over several stores: the bar counts the stores up, and Cancel stops the reading
    // before the last store.
    void reportEProgressCountsUpAndCancels() {
        Site s;
        test::TestDatabase store(QStringLiteral("sqlite"), s.site.root());
        // 1500 checks on each of three stores make reading take several steps of the bar.
        addBusyStore(s, store, {"A01", "A'2", "B01"}, 1500);
        Session session(s.recorder);
        InitGlobal(session);
        test::openMainConnection(session, s.hq.connectionString());
        MainWindow window(session);
        window.ensureLoaded();
        bool previewShown = false;
        window.showReportPreview = [&](ReportDocument &) { previewShown = true; };
        window.txtDeptDateB->setText(QStringLiteral("2024/05/01"));
        window.txtDeptDateE->setText(QStringLiteral("2024/05/31"));
        platform::Grid &stores = window.fgStore->grid();
        for (const QString id : {"A01", "A'2", "B01"}) {
            stores.addItem(QString());
            stores.setTextMatrix(stores.rows() - 1, 0, id);
        }
        // Cancel is pressed once the step reads 讀取分店資料： and the bar has reached 2.
        CancelWhenShown canceller(QStringLiteral("讀取分店資料："), 2);
        window.cmdPrintRptE->click();
        QVERIFY2(canceller.pressed, qPrintable(canceller.stepsSeen.join(u'\n')));
        // The bar's maximum is the store count, 3.
        QCOMPARE(canceller.maximumSeen, 3);
        QVERIFY(canceller.valuesSeen.contains(0));
        // Values start at 0 and never go down: the bar only counts up.
        QVERIFY(std::is_sorted(canceller.valuesSeen.cbegin(), canceller.valuesSeen.cend()));
        // The last step seen shows 2/3 or 3/3 stores and the pages laid out so far. No preview
        // came, and the window is usable again.
        QVERIFY2(canceller.stepsSeen.last().contains(QRegularExpression(
                     QStringLiteral("^讀取分店資料：[23]/3 家分店，已排 \\d+ 頁$"))),
                 qPrintable(canceller.stepsSeen.last()));
        QVERIFY(!previewShown);
        QVERIFY(window.isEnabled());
        QCOMPARE(s.recorder.busyLevels, 0);
        QCOMPARE(s.recorder.statuses.last(), QStringLiteral("作業已取消"));
        session.connection.reset();
    }
};

// QTEST_MAIN builds the QApplication that the window tests and CancelWhenShown rely on, then runs
// every slot of TestReportCommand. The .moc include supplies the meta-object code for the class
// defined here.
QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
