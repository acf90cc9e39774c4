// Reports B, C and D over the first stores of a demo site, for the last month and the last
// year of its data: the time of each run (queries, grid, document), the rows it made and the
// pages it laid out. With --plan it prints how SQLite runs the item reports' statements.
//
//     krv-demodata --site DIR --stores 100 --days 365 --items 300 --detail-days 1
//     bench_deptreports --site DIR [--stores 10] [--repeat 3] [--plan]
//     bench_deptreports --cn "Provider=PostgreSQL;Host=...;Database=..." [...]
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/SqlText.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"
#include "basBase/Globals.h"
#include "fmKRV0402/ReportB.h"
#include "fmKRV0402/ReportC.h"
#include "fmKRV0402/ReportD.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"
#include "platform/UserInterface.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

using namespace krv;

namespace {
// Status texts are kept for the failure message; pending events run as in the window.
class QuietUi : public UserInterface {
public:
    // Every message box text is kept and answered with Ok, so a report that asks something never
    // waits for a click. The kept texts are what runOnce prints when a report stops.
    BoxAnswer messageBox(const QString &text, const QString &, BoxIcon, BoxButtons) override {
        messages << text;
        return BoxAnswer::Ok;
    }
    // Every confirmation is answered yes, so a report carries on as if the user had agreed to each
    // question.
    bool confirm(const SureRequest &) override { return true; }
    void popup(const QString &text, int) override { messages << text; }
    void setStatusText(const QString &text) override { messages << text; }
    void setStatusFlood(int) override {}
    void beep() override {}
    void setBusy(bool) override {}
    // eventPasses counts each call, and pending Qt events still run, so a report that yields to
    // the interface mid-run behaves as it does in the window.
    void processEvents() override {
        ++eventPasses;
        QCoreApplication::processEvents();
    }
    QStringList messages;
    long eventPasses = 0;
};

// Stores come in ZoneNo, listno, StoreID order, skipping zone 'XXX', and reading stops once count
// ids are held. With --stores 10 and 100 stores, the first ten in that order are used. A
// non-numeric --stores converts to 0 and gives an empty list.
QStringList firstStores(int count) {
    QStringList stores;
    SqlText sql("SELECT StoreID FROM store WHERE ZoneNo <> 'XXX' ORDER BY ZoneNo, listno, StoreID");
    for (Recordset rs = gCn->query(sql); !rs.eof() && stores.size() < count; rs.moveNext())
        stores << rs.text(0);
    return stores;
}

// Each KPTYPE code becomes one department with its description and a third field set to false, in
// code order.
QList<Department> departments() {
    QList<Department> list;
    SqlText sql("SELECT Code, Dscp FROM xxCode WHERE CodeType = 'KPTYPE' ORDER BY Code");
    for (Recordset rs = gCn->query(sql); !rs.eof(); rs.moveNext())
        list.append({rs.text(0), rs.text(1), false});
    return list;
}

// This is the newest OPDate in ordersum. When that value does not convert to a date, today is used
// instead, so the periods still have an end.
QDate lastSalesDay() {
    Recordset rs = gCn->query(SqlText("SELECT max(OPDate) FROM ordersum"));
    const auto value = toDateValue(rs.value(0));
    return value ? value->date() : QDate::currentDate();
}

// SQLite only: PostgreSQL's driver prepares every statement, and EXPLAIN cannot be prepared.
void printPlan(const QString &title, const SqlText &sql) {
    // The statement's own text follows the prefix. The detail of each plan row is in its last
    // column, which is printed indented under the title.
    SqlText explain("EXPLAIN QUERY PLAN ");
    explain << sql;
    std::printf("%s\n", qPrintable(title));
    for (Recordset rs = gCn->query(explain); !rs.eof(); rs.moveNext())
        std::printf("    %s\n", qPrintable(rs.text(rs.fieldCount() - 1)));
}

// These are the measures of one run. ok is set only when the report reports Composed.
struct Result {
    double ms = 0;
    int rows = 0;
    int pages = 0;
    bool ok = false;
};

// The grids and document are new on each call, so rows and pages never carry over between runs.
// The timer covers the whole report call: queries, grid and document. Any letter other than B or C
// runs report D, the only one that also fills fgSum.
Result runOnce(QChar letter, const DeptReportInputs &inputs, QuietUi &quiet) {
    platform::Grid fgList;
    platform::Grid fgSum;
    ReportDocument document;
    QElapsedTimer timer;
    timer.start();
    ReportOutcome outcome = ReportOutcome::Failed;
    if (letter == u'B')
        outcome = runReportB(inputs, fgList, document);
    else if (letter == u'C')
        outcome = runReportC(inputs, fgList, document);
    else
        outcome = runReportD(inputs, fgList, fgSum, document);
    Result r;
    // Nanoseconds divided by 1e6 give milliseconds with fractions, for example 1,234,567 ns
    // becomes 1.234567 ms.
    r.ms = timer.nsecsElapsed() / 1e6;
    r.rows = fgList.rows();
    r.pages = document.vsp().pageCount();
    r.ok = outcome == ReportOutcome::Composed;
    // On failure, the texts collected since the caller last cleared them are joined with " / ".
    if (!r.ok)
        std::fprintf(stderr, "report %c stopped: %s\n", letter.toLatin1(),
                     qPrintable(quiet.messages.join(QStringLiteral(" / "))));
    return r;
}
} // namespace

int main(int argc, char *argv[]) {
    // The offscreen platform is used unless one is already set, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("site"), QStringLiteral("Demo site folder (SQLite head office)."),
         QStringLiteral("DIR")},
        {QStringLiteral("cn"), QStringLiteral("Head-office connection string instead."),
         QStringLiteral("CONNSTR")},
        {QStringLiteral("stores"), QStringLiteral("Number of stores (default 10)."),
         QStringLiteral("N"), QStringLiteral("10")},
        {QStringLiteral("repeat"), QStringLiteral("Runs per case; the best counts (default 3)."),
         QStringLiteral("N"), QStringLiteral("3")},
        {QStringLiteral("plan"), QStringLiteral("Print the plans of the item statements.")},
    });
    parser.process(app);
    QString connection = parser.value(QStringLiteral("cn"));
    // --cn takes precedence over --site. A site DIR becomes the SQLite database DIR/DAT/KRVHQ.DB.
    if (connection.isEmpty() && parser.isSet(QStringLiteral("site")))
        connection = QStringLiteral("Provider=SQLite;Data Source=") +
                     parser.value(QStringLiteral("site")) + QStringLiteral("/DAT/KRVHQ.DB");
    if (connection.isEmpty()) {
        std::fprintf(stderr, "--site or --cn is required\n");
        return 2;
    }
    platform::installFontSubstitutions();
    QuietUi quiet;
    // The quiet interface is installed before InitGlobal and the connection, so messages from
    // setup are also collected rather than shown.
    setUserInterface(&quiet);
    InitGlobal();
    if (!ConnectADO(connection, gCn)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(gCn ? gCn->lastError() : ""));
        return 1;
    }
    basADODB_SetDBType();

    DeptReportInputs inputs;
    inputs.stores = firstStores(parser.value(QStringLiteral("stores")).toInt());
    inputs.departments = departments();
    inputs.selectAllDepts = true;
    inputs.byAmount = true;
    inputs.zeroItems = true;
    const QDate last = lastSalesDay();
    // Both periods end on the last sales day and include it. If that day is the 15th, the month
    // period starts on the 16th of the previous month, and the year period starts on the day after
    // the same date a year earlier.
    const struct Period {
        const char *name;
        QDate first;
    } periods[] = {{"month", last.addMonths(-1).addDays(1)},
                   {"year", last.addYears(-1).addDays(1)}};
    std::printf("%lld stores (%s), %lld departments, data up to %s, zero items listed\n",
                static_cast<long long>(inputs.stores.size()),
                qPrintable(inputs.stores.join(QLatin1Char(','))),
                static_cast<long long>(inputs.departments.size()),
                qPrintable(last.toString(Qt::ISODate)));

    // Plans are printed only with --plan, on SQLite, and when at least one department exists. They
    // use the first department over the year period, the widest range.
    if (parser.isSet(QStringLiteral("plan")) && g.gDBType == u"SQLITE" &&
        !inputs.departments.isEmpty()) {
        const QString dept = inputs.departments.first().code;
        // Passing the date through the display form and back gives the text that the statements
        // compare against.
        const QString first = DBDateSave(DBDateDisp(periods[1].first));
        const QString end = DBDateSave(DBDateDisp(last));
        // The item list comes from actually running the sold-items statement. value(0) does not
        // fail when nothing was sold, so the per-store plan is still printed.
        const QStringList items = itemNames(soldItemsSql(dept, first, end, inputs.stores));
        printPlan(QStringLiteral("items sold by a department:"),
                  soldItemsSql(dept, first, end, inputs.stores));
        printPlan(QStringLiteral("one item per store:"),
                  itemByStoreSql(dept, first, end, items.value(0), inputs.stores));
    }

    // Repeat is at least 1: a 0, a negative or a non-numeric --repeat gives one run.
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
    std::printf("%-8s %-6s %10s %8s %6s\n", "report", "period", "best ms", "rows", "pages");
    for (const Period &period : periods) {
        // Both date texts are set on the shared inputs before all three reports of the period run.
        inputs.dateBText = DBDateDisp(period.first);
        inputs.dateEText = DBDateDisp(last);
        for (const QChar letter : {u'B', u'C', u'D'}) {
            Result best;
            for (int i = 0; i < repeat; ++i) {
                // Clearing the messages before each run means a failure message holds only that
                // run's texts.
                quiet.messages.clear();
                const Result r = runOnce(letter, inputs, quiet);
                // The first failed run ends the program with 1, leaving the table unfinished.
                if (!r.ok)
                    return 1;
                // The fastest run is kept whole, so its rows and pages are the ones printed.
                if (i == 0 || r.ms < best.ms)
                    best = r;
            }
            std::printf("%-8c %-6s %10.1f %8d %6d\n", letter.toLatin1(), period.name, best.ms,
                        best.rows, best.pages);
            // Flushing puts each line out as soon as it is measured, even when the output is
            // piped.
            std::fflush(stdout);
        }
    }
    // The interface is detached before quiet goes out of scope, and the connection is dropped
    // before the program returns.
    setUserInterface(nullptr);
    gCn.reset();
    return 0;
}
