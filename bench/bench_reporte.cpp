// Report E over a demo site: every store's checks and order lines read from the store
// databases and laid out, then the pages written to PDF and the lines to CSV and XLS. Also
// compares running the order-line statement once prepared per store with a fresh statement
// per check.
//
//   krv-demodata --site DIR --stores 10 --days 365 --items 100
//   bench_reporte --site DIR [--from YYYY/MM/DD] [--to YYYY/MM/DD] [--stores ID,ID,...]
//                 [--compose-only] [--keep]
//
// --compose-only composes the document as the preview holds it and reports its resident memory
// (run it under /usr/bin/time for the peak), without the reading comparison and the files.
//
// The head office is the site's DAT/KRVHQ.DB (or --hq CONNECTION); the store databases are
// reached through the store system's template, as the program reaches them.
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/Session.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"
#include "fdKRV/fdKRV.h"
#include "fmKRV0402/ReportE.h"
#include "frmPrint/ReportDocument.h"
#include "frmPrint/ReportExport.h"
#include "platform/Fonts.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

using namespace krv;

namespace {
// The elapsed time is returned in milliseconds with fractions.
double ms(const QElapsedTimer &timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// This returns the argument after option. The fallback is used when option is absent or is the
// last argument, for example {"--site"} alone gives the fallback.
QString value(const QStringList &args, const QString &option, const QString &fallback = {}) {
    const qsizetype i = args.indexOf(option);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

// The order lines of every check read in one of two ways; returns the number of lines.
qint64 readLines(const Session &session, const QStringList &stores, const QString &dateB,
                 const QString &dateE, bool prepared) {
    // Each store's count is added to one total. In prepared mode the order-line recordset is
    // re-run per check, otherwise a new query is made per check.
    qint64 count = 0;
    for (const QString &storeId : stores) {
        QString message;
        // A store whose database cannot be opened is skipped; its lines are not counted and the
        // message is dropped.
        const std::unique_ptr<AdoConnection> store = fdKRV_ConnetStoreDB(session, storeId, message);
        if (!store)
            continue;
        QStringList checks;
        {
            // Checks are those whose delmark is not 'X' or is null, within the two dates
            // inclusive, in checkno order. The dates are quoted by the store's own connection.
            Recordset rs = store->query(
                SqlText() << "Select checkno from ocheck where (delmark <> 'X' or delmark is null)"
                          << " and opdate >=" << store->quoteDate(dateB)
                          << " and opdate <=" << store->quoteDate(dateE) << " order by checkno ");
            for (; !rs.eof(); rs.moveNext())
                checks << rs.text(0);
        }
        // lines is declared per store, so in prepared mode one recordset serves all checks of a
        // store and a new one starts with the next store.
        std::optional<Recordset> lines;
        for (const QString &checkNo : checks) {
            const SqlText sql = SqlText()
                                << "select * from orderi where refcheckno = " << quoted(checkNo)
                                << " order by rno ";
            // The first check of every store always makes a new query, since lines is still empty.
            // After that, prepared mode re-runs the same recordset with requery.
            if (prepared && lines)
                lines->requery(sql);
            else
                lines.emplace(store->query(sql));
            // Rows are only counted, not read, so the timing measures fetching alone.
            for (; !lines->eof(); lines->moveNext())
                ++count;
        }
    }
    return count;
}

// Resident memory of the process in MB (Linux), 0 where it cannot be read.
double residentMegabytes() {
    // The VmRSS line is in kB: "VmRSS:   204800 kB" loses its prefix, is trimmed, and its first
    // word gives 204800 / 1024 = 200 MB. Without the file or the line, the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::installFontSubstitutions();
    const QStringList args = app.arguments().mid(1);
    const QString site = value(args, QStringLiteral("--site"));
    if (site.isEmpty()) {
        std::fprintf(stderr, "usage: bench_reporte --site DIR [--hq CONNECTION] [--from DATE] "
                             "[--to DATE] [--keep]\n");
        return 2;
    }
    // The working folder becomes the site's absolute bin folder, so the default head office path
    // ../DAT/KRVHQ.DB resolves to DIR/DAT/KRVHQ.DB.
    const QString bin = QFileInfo(site + QStringLiteral("/bin")).absoluteFilePath();
    QDir::setCurrent(bin);
    platform::setProgramIdentity(bin, QStringLiteral("KRV0402"));
    // Goes before the application object, with its connection.
    Session session;
    InitGlobal(session);
    const QString hq = value(args, QStringLiteral("--hq"),
                             QStringLiteral("Provider=SQLite;Data Source=../DAT/KRVHQ.DB"));
    // On failure, the connection's last error is printed and the exit code is 1.
    if (!ConnectADO(hq, session.connection)) {
        std::fprintf(stderr, "cannot open the head office: %s\n",
                     qPrintable(session.connection->lastError()));
        return 1;
    }
    AdoConnection &hqConnection = session.main();

    DeptReportInputs inputs;
    inputs.session = &session;
    const bool composeOnly = args.contains(QStringLiteral("--compose-only"));
    // A --stores list is split on commas and used as given, not checked against the store table.
    if (const QString chosen = value(args, QStringLiteral("--stores")); !chosen.isEmpty()) {
        inputs.stores = chosen.split(QLatin1Char(','));
    } else {
        Recordset rs = hqConnection.query(SqlText("select StoreID from store where ZoneNo <> 'XXX' "
                                                  "order by ZoneNo, listno, StoreID"));
        for (; !rs.eof(); rs.moveNext())
            inputs.stores << rs.text(0);
    }
    {
        // The default range is the whole span of ordersum, formatted in the session's date style.
        // --from and --to replace it, taken as typed.
        Recordset rs = hqConnection.query(SqlText("select min(OPDate), max(OPDate) from ordersum"));
        const DateStyle style = session.dateStyle();
        inputs.dateBText = value(args, QStringLiteral("--from"), DBDateDisp(rs.value(0), style));
        inputs.dateEText = value(args, QStringLiteral("--to"), DBDateDisp(rs.value(1), style));
    }
    // These stored-form dates are used only by the reading comparison; the report works from the
    // text forms.
    const QString dateB = DBDateSave(inputs.dateBText, session.dateStyle());
    const QString dateE = DBDateSave(inputs.dateEText, session.dateStyle());
    std::printf("%lld stores, %s - %s\n", static_cast<long long>(inputs.stores.size()),
                qPrintable(inputs.dateBText), qPrintable(inputs.dateEText));

    QElapsedTimer timer;
    timer.start();
    // Compose-only runs the report once and prints its lines and resident memory, then returns
    // before the comparison and files. The line count is -1 when the report did not compose.
    if (composeOnly) {
        ReportDocument document(session.letterhead(), session.ui());
        const ReportOutcome outcome = runReportE(inputs, document, platform::noFeedback());
        const double report = ms(timer);
        std::printf("preview document: %d lines, %d pages | %8.1f ms | resident %.0f MB\n",
                    outcome == ReportOutcome::Composed ? document.fgList().rows() - 4 : -1,
                    document.vsp().pageCount(), report, residentMegabytes());
        return outcome == ReportOutcome::Composed ? 0 : 1;
    }
    // Both ways use the same stores and dates, so their counts are compared afterwards; a
    // difference is printed below the timings.
    const qint64 fresh = readLines(session, inputs.stores, dateB, dateE, false);
    const double freshTime = ms(timer);
    timer.restart();
    const qint64 prepared = readLines(session, inputs.stores, dateB, dateE, true);
    const double preparedTime = ms(timer);
    std::printf("reading only: %lld lines | statement per check %8.1f ms | prepared once per "
                "store %8.1f ms\n",
                static_cast<long long>(prepared), freshTime, preparedTime);
    if (fresh != prepared)
        std::printf("  (the two ways read %lld and %lld lines!)\n", static_cast<long long>(fresh),
                    static_cast<long long>(prepared));

    ReportDocument document(session.letterhead(), session.ui());
    // The "before" figure is taken after the reading comparison, so it includes whatever that left
    // resident.
    const double before = residentMegabytes();
    timer.restart();
    const ReportOutcome outcome = runReportE(inputs, document, platform::noFeedback());
    const double report = ms(timer);
    if (outcome != ReportOutcome::Composed) {
        std::fprintf(stderr, "the report did not compose\n");
        return 1;
    }
    // The grid's rows minus four are reported as lines. The per-line figure divides by at least 1,
    // so an empty report does not divide by zero.
    const int lines = document.fgList().rows() - 4;
    std::printf(
        "report E: %d lines, %d pages | read + layout + stamping %8.1f ms (%5.2f us/line) | "
        "resident %.0f MB (%.0f MB before)\n",
        lines, document.vsp().pageCount(), report, report * 1000.0 / qMax(1, lines),
        residentMegabytes(), before);

    // Output goes to the site's Report folder, created if missing.
    const QString out = QDir(site).absoluteFilePath(QStringLiteral("Report"));
    QDir().mkpath(out);
    const QString pdf = out + QStringLiteral("/bench-e.pdf");
    const QString csv = out + QStringLiteral("/bench-e.csv");
    const QString xls = out + QStringLiteral("/bench-e.xls");
    timer.restart();
    // Each save is timed on its own. PDF and XLS results are checked and marked FAILED; the CSV
    // result is not checked.
    const bool pdfSaved = document.savePdf(pdf).ok();
    const double pdfTime = ms(timer);
    timer.restart();
    document.saveCsv(csv);
    const double csvTime = ms(timer);
    timer.restart();
    const bool xlsSaved = saveReportXls(session.ui(), document.fgList(), xls).ok();
    const double xlsTime = ms(timer);
    std::printf("PDF %8.1f ms (%.1f MB)%s | CSV %6.1f ms | XLS %7.1f ms%s\n", pdfTime,
                QFileInfo(pdf).size() / 1e6, pdfSaved ? "" : " FAILED", csvTime, xlsTime,
                xlsSaved ? "" : " FAILED");
    // The three files are removed unless --keep is given.
    if (!args.contains(QStringLiteral("--keep"))) {
        QFile::remove(pdf);
        QFile::remove(csv);
        QFile::remove(xls);
    }
    return 0;
}
