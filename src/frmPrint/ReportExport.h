#pragma once

#include "basMS_Excel/XlsExport.h"
#include "platform/CsvText.h"
#include "platform/Feedback.h"

#include <QStringList>
#include <QVarLengthArray>

#include <memory>

namespace krv {

namespace platform {
class Grid;
class OutputFiles;
} // namespace platform

// The kinds of file a report is written to, and the stage of the progress window that writes
// one: "寫入 CSV" and so on, counted in lines, or in pages for a PDF. The preview's buttons and
// the command line name them alike.
enum class ReportFile { Csv, Xls, Xlsx, Pdf };
void startWriting(platform::Feedback &feedback, ReportFile file, long long total);

// The cells of a report line as an export grid of that many columns holds them: split at the
// column separator, a trailing row end dropped, pieces past the last column left out, missing
// ones empty.
QStringList exportLineCells(QStringView line, QChar separator, QChar rowEnd, int columns);
// The same cells as views into the line, for writers that copy them straight on.
using ExportLineViews = QVarLengthArray<QStringView, 16>;
ExportLineViews exportLineViews(QStringView line, QChar separator, QChar rowEnd, int columns);

// An output that takes a report's export lines one at a time, so that a long report is
// written without being held: the lines go to the file as they come (CSV), or as far as the
// format holds them (XLS: 65,536 rows a sheet).
class ExportLineWriter {
public:
    virtual ~ExportLineWriter() = default;
    // One export line, its cells as the export grid holds them.
    virtual void addRow(const QStringList &cells) = 0;
    // One report line, cut into its cells by exportLineCells.
    virtual void addLine(QStringView line, QChar separator, QChar rowEnd, int columns) {
        addRow(exportLineCells(line, separator, rowEnd, columns));
    }
    // Completes the output. False when it failed; the user has been told then on the sink, as
    // the preview's button for that kind of file tells it. A write error of a file in the set
    // of outputs is the set's to tell (its commit fails).
    virtual bool finish(UserInterface &ui) = 0;
};

// "存檔CSV" streamed into the set of outputs: the bytes Grid::toCsv gives for the same lines in
// the encoding. A line the encoding cannot hold fails the output (the set's commit fails) and
// is told by finish.
std::unique_ptr<ExportLineWriter>
csvLineWriter(platform::OutputFiles &outputs, const QString &target, int columns,
              platform::CsvEncoding encoding = platform::CsvEncoding::Utf8);
// The .xlsx workbook Save2XLSX makes of the same lines, written row by row into the set of
// outputs (XlsxReportOutput): in place with the run's other files when the set is committed.
std::unique_ptr<ExportLineWriter> xlsxLineWriter(platform::OutputFiles &outputs,
                                                 const QString &target, int columns);
// "存檔XLS" into the set of outputs: the workbook reportWorkbook makes of the same lines.
std::unique_ptr<ExportLineWriter> xlsLineWriter(platform::OutputFiles &outputs,
                                                const QString &target, int columns);

// The lines of a report's export grid as the workbook writer takes them, counted in the
// feedback; a cancel stops it with Canceled.
ExportRows exportRowsOf(const platform::Grid &exportGrid,
                        platform::Feedback &feedback = platform::noFeedback());

// The workbook "存檔XLS" writes for fileName, not yet written: the refusals (too many rows, a
// template that cannot be read) come back before anything is written, untold.
xls::XlsResult reportWorkbook(const platform::Grid &exportGrid, const QString &fileName,
                              QByteArray &bytes,
                              platform::Feedback &feedback = platform::noFeedback());
xls::XlsResult reportWorkbook(const ExportRows &lines, const QString &fileName, QByteArray &bytes);

// The refusal "存檔XLS" meets for the report's lines whatever file is chosen (too many lines or
// columns for a sheet), untold; nothing when they may fit.
std::optional<xls::XlsResult> reportXlsRefusal(const platform::Grid &exportGrid);

// "存檔XLS" of a report: a new workbook, or, when the template "Report.xls" stands in the
// program folder, a copy of it with the lines appended. A failure is told on the sink; the
// working directory is the program folder again afterwards. A cancel (Canceled) writes nothing.
xls::XlsResult saveReportXls(UserInterface &ui, const platform::Grid &exportGrid,
                             const QString &fileName,
                             platform::Feedback &feedback = platform::noFeedback());

// The same sheet REPORT as .xlsx (no template applies), streamed line by line from the export
// grid into the output for fileName of a set of outputs; in place when the set is committed.
// Untold; after a failure the set's commit fails. Lines written are counted in the feedback; a
// cancel stops it with Canceled (the set, left uncommitted, writes nothing).
xls::XlsResult writeReportXlsx(const platform::Grid &exportGrid, platform::OutputFiles &outputs,
                               const QString &fileName,
                               platform::Feedback &feedback = platform::noFeedback());

// "存檔XLSX" of a report: the workbook above in a set of its own. A failure is told to the user
// as "存檔XLS" tells it.
xls::XlsResult saveReportXlsx(UserInterface &ui, const platform::Grid &exportGrid,
                              const QString &fileName,
                              platform::Feedback &feedback = platform::noFeedback());

} // namespace krv
