/*
 * Runs "report B|C|D|E" without windows. parseReportArguments checks the command line and returns
 * a ReportRequest whose output paths are absolute. runReportCommand starts the session and hands
 * the request to runReportRequest, which takes the CSV encoding from the session when none is
 * given and catches Canceled. composeAndWrite resolves stores, departments and dates as the window
 * does. Report E with no --print is then streamed straight into its files by writeReportEFiles;
 * every other case composes a ReportDocument and writes it through writeOutputs. Both paths stage
 * their files in platform::OutputFiles and commit them only at the very end. The exit status is 0,
 * 1 on failure or cancel, and 4 when stores were passed over.
 */
#include "bmKRV0402/ReportCommand.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Log.h"
#include "basMS_Excel/XlsExport.h"
#include "bmKRV0402/Cli.h"
#include "bmKRV0402/CommandSupport.h"
#include "fmKRV0402/DateRules.h"
#include "fmKRV0402/DeptReports.h"
#include "fmKRV0402/ReportE.h"
#include "fmKRV0402/ReportKinds.h"
#include "fmStoreDisp/StoreList.h"
#include "frmPrint/ReportDocument.h"
#include "frmPrint/ReportExport.h"
#include "platform/ConsoleFeedback.h"
#include "platform/Feedback.h"
#include "platform/Grid.h"
#include "platform/OutputFiles.h"
#include "platform/PageRenderer.h"
#include "platform/UserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <utility>

namespace krv {
namespace {
// "-" is standard output; any other name is taken from the folder the run starts in.
QString absolute(const QString &path) {
    // "-" is kept exactly as written, since it is no path.
    return path == u"-" ? path : QFileInfo(path).absoluteFilePath();
}

// A failed output is told as the preview's button for that kind of file tells it.
void reportOutputFailure(UserInterface &ui, const ReportRequest &request,
                         const platform::OutputFiles &outputs) {
    // Both sides are cleaned, so differently written paths still match; for example "out/./a.xls"
    // matches "out/a.xls".
    const QString target = QDir::cleanPath(outputs.failedTarget());
    // A failure on the xls or xlsx target goes through the workbook reporter, one on the CSV
    // target goes through the save button's error log, and any other target gets a plain warning
    // box.
    if (target == QDir::cleanPath(request.xls) || target == QDir::cleanPath(request.xlsx))
        reportXlsFailure(ui, xls::outputFailure(outputs));
    else if (target == QDir::cleanPath(request.csv))
        WriteErrLog(ui, QStringLiteral("frmPrint_cmdSaveDoc_Click"), outputs.error());
    else
        ui.messageBox(outputs.error().description, {}, BoxIcon::Warning, BoxButtons::Ok);
}

// Every file of the run or none. The workbook is made first, so that its checks (the rows of
// a sheet) refuse before anything is written; each file then goes to a temporary file beside
// its target, the printer prints, and only then are the files put in place. A cancel on the
// way gives every output up: the temporary files go, the targets stay as they were.
bool writeOutputs(UserInterface &ui, const ReportRequest &request, const ReportDocument &document,
                  platform::Feedback &feedback, const ReportPrinter &print) {
    QByteArray workbook;
    // The list grid's row count is the progress total for each file stage.
    const int lines = document.fgList().rows();
    if (!request.xls.isEmpty()) {
        startWriting(feedback, ReportFile::Xls, lines);
        // The xls workbook is only built in memory here; it is staged later by outputs.write.
        const xls::XlsResult built =
            reportWorkbook(document.fgList(), request.xls, workbook, feedback);
        if (!built.ok()) {
            reportXlsFailure(ui, built);
            return false;
        }
    }
    // The CSV is made before any file is written too: a text its encoding cannot hold refuses.
    QByteArray csv;
    if (!request.csv.isEmpty()) {
        startWriting(feedback, ReportFile::Csv, lines);
        try {
            // The encoding is the request's, or UTF-8 when the request has none.
            csv = document.fgList().toCsv(
                feedback, request.csvEncoding.value_or(platform::CsvEncoding::Utf8));
        } catch (const platform::CsvUnmappable &refusal) {
            ui.messageBox(refusal.info().description, {}, BoxIcon::Warning, BoxButtons::Ok);
            return false;
        }
    }
    platform::OutputFiles outputs;
    // The guard runs on every way out, including a thrown Canceled, but gives the staged files up
    // only when the feedback was cancelled.
    const auto giveUpWhenCanceled = qScopeGuard([&] {
        if (feedback.isCanceled())
            outputs.cancel();
    });
    // Streamed first: too many lines for a sheet are refused before the PDF is written.
    if (!request.xlsx.isEmpty()) {
        startWriting(feedback, ReportFile::Xlsx, lines);
        // The xlsx goes straight into its staged file, and it goes before the PDF, so a row limit
        // refuses before pages are rendered.
        const xls::XlsResult written =
            writeReportXlsx(document.fgList(), outputs, request.xlsx, feedback);
        if (!written.ok()) {
            reportXlsFailure(ui, written);
            return false;
        }
    }
    if (!request.pdf.isEmpty()) {
        startWriting(feedback, ReportFile::Pdf, document.vsp().pageCount());
        // The PDF is rendered into a device that OutputFiles stages beside its target.
        QIODevice *device = outputs.open(request.pdf);
        const Outcome written =
            device ? platform::writePdf(document.vsp(), *device, document.fvHeader, feedback)
                   : Outcome::success();
        if (!written) {
            ui.messageBox(written.message() + QStringLiteral(": ") + request.pdf, {},
                          BoxIcon::Warning, BoxButtons::Ok);
            return false;
        }
    }
    // CSV and xls are staged only while nothing has failed, so one failure is recorded once and
    // reported once, just below.
    if (!outputs.failed() && !request.csv.isEmpty())
        outputs.write(request.csv, csv);
    if (!outputs.failed() && !request.xls.isEmpty())
        outputs.write(request.xls, workbook);
    if (outputs.failed()) {
        reportOutputFailure(ui, request, outputs);
        return false;
    }
    // Printing comes after every file is staged but before the commit, so a failed print leaves
    // every target as it was.
    if (request.print) {
        feedback.setStage(QStringLiteral("列印"), document.vsp().pageCount(), QStringLiteral("頁"));
        // With no printer function the failure carries an empty message, which is shown as the
        // fixed "無法列印" text.
        const Outcome printed = print ? print(document, feedback) : Outcome::failure(QString());
        if (!printed) {
            ui.messageBox(printed.message().isEmpty() ? QStringLiteral("無法列印")
                                                      : printed.message(),
                          {}, BoxIcon::Warning, BoxButtons::Ok);
            return false;
        }
    }
    // The last moment to stop: nothing is in place yet.
    feedback.throwIfCanceled();
    // commit puts the staged files in place; a failure there is reported by target, as staging
    // failures are.
    if (!outputs.commit()) {
        reportOutputFailure(ui, request, outputs);
        return false;
    }
    return true;
}
// Report E into files only: the lines go to the files as the stores are read, without a
// document in memory. Every file or none; stores passed over are named and answer 4. A cancel
// leaves with Canceled, the files given up.
int writeReportEFiles(const ReportRequest &request, const DeptReportInputs &inputs,
                      platform::Feedback &feedback) {
    UserInterface &ui = sessionOf(inputs).ui();
    platform::OutputFiles outputs;
    // ReportEFiles gets one line writer for each requested file; each writer writes into its own
    // staged output.
    ReportEFiles files(outputs, ui, sessionOf(inputs).letterhead());
    if (!request.csv.isEmpty())
        files.addWriter(csvLineWriter(outputs, request.csv, ReportEFiles::kColumns,
                                      request.csvEncoding.value_or(platform::CsvEncoding::Utf8)));
    if (!request.xls.isEmpty())
        files.addWriter(xlsLineWriter(outputs, request.xls, ReportEFiles::kColumns));
    if (!request.xlsx.isEmpty())
        files.addWriter(xlsxLineWriter(outputs, request.xlsx, ReportEFiles::kColumns));
    if (!request.pdf.isEmpty())
        files.setPdf(request.pdf);
    std::vector<PassedOverStore> passedOver;
    // passedOver collects the stores the report passed over. Any outcome other than Composed ends
    // with 1, before anything is committed.
    if (runReportE(inputs, files, feedback, {}, &passedOver) != ReportOutcome::Composed)
        return 1;
    tellPassedOverStores(ui, passedOver);
    // finish runs under guarded, which reports an unexpected error with the tag shown. A finish
    // that returns false cancels the outputs, and both cases end with 1.
    if (!guarded(QStringLiteral("fmKRV0402_cmdPrintRptE_Click"), ErrWriter::box(ui),
                 [&] {
                     if (!files.finish(feedback, ui))
                         outputs.cancel();
                 }) ||
        outputs.isCancelled())
        return 1;
    // The last moment to stop: nothing is in place yet.
    feedback.throwIfCanceled();
    // A write failure recorded while the lines were streamed is checked before the commit.
    if (outputs.failed() || !outputs.commit()) {
        reportOutputFailure(ui, request, outputs);
        return 1;
    }
    // 4 means the files are in place but some stores are missing from them.
    return passedOver.empty() ? 0 : 4;
}
} // namespace

QString reportUsage() {
    return QStringLiteral(
        "report B|C|D|E --from TEXT --to TEXT --stores ID,ID,... [--depts all|CODE,CODE,...]\n"
        "                  [--by amount|quantity] [--zero-items] [--pdf FILE] [--csv FILE] [--xls "
        "FILE] [--print]\n"
        "                  [--xlsx FILE] [--chart] [--csv-encoding utf-8|950]");
}

bool parseReportArguments(const QStringList &arguments, ReportRequest &request, QString &error) {
    request = ReportRequest{};
    // The first argument is the report letter and is taken in any case, so "e" becomes "E"; the
    // options are parsed from the arguments after it.
    request.letter = arguments.value(0).toUpper();
    // The size check makes at(0) valid, and findReportKind accepts only the letters it knows.
    if (request.letter.size() != 1 || !findReportKind(request.letter.at(0))) {
        error = QStringLiteral("報表代號必須是 B、C、D 或 E: ") + arguments.value(0);
        return false;
    }
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption stores(QStringLiteral("stores"), {}, QStringLiteral("ID,ID,..."));
    const QCommandLineOption depts(QStringLiteral("depts"), {}, QStringLiteral("CODES"));
    const QCommandLineOption by(QStringLiteral("by"), {}, QStringLiteral("MEASURE"));
    const QCommandLineOption zeroItems(QStringLiteral("zero-items"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), {}, QStringLiteral("FILE"));
    const QCommandLineOption csv(QStringLiteral("csv"), {}, QStringLiteral("FILE"));
    const QCommandLineOption xls(QStringLiteral("xls"), {}, QStringLiteral("FILE"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), {}, QStringLiteral("FILE"));
    const QCommandLineOption print(QStringLiteral("print"));
    const QCommandLineOption chart(QStringLiteral("chart"));
    const QCommandLineOption csvEncoding(QStringLiteral("csv-encoding"), {},
                                         QStringLiteral("ENCODING"));
    QCommandLineParser parser;
    if (!parseOptions(parser,
                      {from, to, stores, depts, by, zeroItems, pdf, csv, xls, xlsx, print, chart,
                       csvEncoding},
                      arguments.mid(1), error))
        return false;
    if (parser.isSet(csvEncoding)) {
        request.csvEncoding = platform::csvEncodingNamed(parser.value(csvEncoding));
        if (!request.csvEncoding) {
            error =
                QStringLiteral("--csv-encoding 必須是 utf-8 或 950: ") + parser.value(csvEncoding);
            return false;
        }
    }

    request.from = parser.value(from);
    request.to = parser.value(to);
    request.stores = splitList(parser.value(stores));
    if (parser.isSet(depts)) {
        const QString text = parser.value(depts);
        // "all", in any case, selects every department; any other text is a list of codes, which
        // are matched against the department grid after start-up. Without --depts, allDepartments
        // keeps its default of true.
        request.allDepartments = text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
        request.departments = request.allDepartments ? QStringList() : splitList(text);
    }
    if (parser.isSet(by)) {
        const QString text = parser.value(by);
        if (text != u"amount" && text != u"quantity") {
            error = QStringLiteral("--by 必須是 amount 或 quantity: ") + text;
            return false;
        }
        // Without --by, byAmount keeps its default of true.
        request.byAmount = text == u"amount";
    }
    request.zeroItems = parser.isSet(zeroItems);
    const std::pair<const QCommandLineOption *, QString *> outputs[] = {
        {&pdf, &request.pdf}, {&csv, &request.csv}, {&xls, &request.xls}, {&xlsx, &request.xlsx}};
    for (const auto &[option, target] : outputs)
        if (parser.isSet(*option))
            *target = absolute(parser.value(*option));
    request.print = parser.isSet(print);
    if (parser.isSet(chart)) {
        // Charts are refused for E, since they apply only to B, C and D.
        if (request.letter == u"E") {
            error = QStringLiteral("--chart 只適用於報表 B、C、D");
            return false;
        }
        request.chart = true;
    }
    // The date texts themselves are checked only after start-up, against the department rule.
    if (!parser.isSet(from) || !parser.isSet(to)) {
        error = QStringLiteral("必須指定 --from 與 --to");
        return false;
    }
    // --print on its own counts as an output.
    if (request.pdf.isEmpty() && request.csv.isEmpty() && request.xls.isEmpty() &&
        request.xlsx.isEmpty() && !request.print) {
        error = QStringLiteral("至少要指定一種輸出: --pdf、--csv、--xls、--xlsx 或 --print");
        return false;
    }
    QStringList files;
    // Paths are already absolute, so the same file written two ways compares equal. "-" used twice
    // gets its own message; for example "--pdf - --csv -" is refused with the standard-output
    // message.
    for (const QString &file : {request.pdf, request.csv, request.xls, request.xlsx}) {
        if (file.isEmpty())
            continue;
        if (files.contains(file) && file == u"-") {
            error = QStringLiteral("標準輸出 (-) 只能用於一種輸出");
            return false;
        }
        if (files.contains(file)) {
            error = QStringLiteral("同一個檔案不能做兩種輸出: ") + QDir::toNativeSeparators(file);
            return false;
        }
        files << file;
    }
    return true;
}

int runReportCommand(const QStringList &arguments, UserInterface &ui, const ReportPrinter &print) {
    ReportRequest request;
    QString error;
    if (!parseReportArguments(arguments, request, error))
        return wrongCommandLine(ui, error + QStringLiteral("\n") + reportUsage());

    Session session(ui);
    const int started = windowlessStartup(session);
    if (started != 0)
        return started;
    platform::ConsoleFeedback progress;
    return runReportRequest(session, request, progress.feedback(), print);
}

namespace {
// The command's work after start-up; a cancel leaves it with Canceled.
int composeAndWrite(const Session &session, ReportRequest &request, platform::Feedback &feedback,
                    const ReportPrinter &print) {
    // Stores missing from the store list refuse the command before any data is read.
    if (const int refused = refuseUnlistedStores(session, request.stores); refused != 0)
        return refused;
    DeptReportInputs inputs;
    inputs.session = &session;
    platform::Grid departmentGrid;
    // Department codes are matched exactly against the grid read from the database; the first
    // unknown code is a wrong command line.
    loadDepartmentGrid(session, departmentGrid);
    inputs.departments = departmentsOf(departmentGrid);
    inputs.selectAllDepts = request.allDepartments;
    for (const QString &code : request.departments) {
        const auto found = std::find_if(inputs.departments.begin(), inputs.departments.end(),
                                        [&](const Department &d) { return d.code == code; });
        if (found == inputs.departments.end())
            return wrongCommandLine(session.ui(), QStringLiteral("沒有這個部門: ") + code);
        found->selected = true;
    }
    inputs.stores = request.stores;
    inputs.byAmount = request.byAmount;
    inputs.zeroItems = request.zeroItems;
    // Both date texts must pass the department window's check before they are used.
    if (!checkDateArgument(request.from, &departmentDateCheck, session) ||
        !checkDateArgument(request.to, &departmentDateCheck, session))
        return 1;
    inputs.dateBText = request.from;
    inputs.dateEText = request.to;

    // Report E is streamed only when it is not printed, because the printer needs a whole
    // ReportDocument.
    if (request.letter == u"E" && !request.print)
        return writeReportEFiles(request, inputs, feedback);

    platform::Grid fgList;
    platform::Grid fgSum;
    ReportDocument document(session.letterhead(), session.ui());
    ReportTargets targets{fgList, fgSum, document, {}};
    // The letter was accepted by findReportKind during parsing, so the kind exists.
    const ReportKind &kind = *findReportKind(request.letter.at(0));
    if (kind.run(inputs, targets, feedback, {}) != ReportOutcome::Composed)
        return 1;
    const std::vector<PassedOverStore> &passedOver = targets.passedOver;
    tellPassedOverStores(session.ui(), passedOver);
    // Chart pages are added after the report pages, so they appear in both the PDF and the print.
    if (request.chart && !document.appendCharts())
        return 1;
    if (!writeOutputs(session.ui(), request, document, feedback, print))
        return 1;
    return passedOver.empty() ? 0 : 4;
}
} // namespace

int runReportRequest(const Session &session, ReportRequest request, platform::Feedback &feedback,
                     const ReportPrinter &print) {
    // A request without an encoding takes the session's setting.
    if (!request.csvEncoding)
        request.csvEncoding = session.csvEncoding;
    try {
        return composeAndWrite(session, request, feedback, print);
    } catch (const platform::Canceled &) {
        DispElaMsg(session.ui(), platform::canceledMessage());
        return 1;
    }
}

} // namespace krv
