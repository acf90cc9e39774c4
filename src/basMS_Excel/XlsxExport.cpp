/*
 * Streams report lines into an .xlsx file with a single sheet named REPORT. XlsxReportWriter keeps
 * its progress in a State: the libxlsxwriter book, the sheet, the column count, the next row index
 * and a stored failure. begin, addRow and finish all run through that State. Any failure drops the
 * book, so nothing is written, and is kept so that later calls answer it again. XlsxReportOutput
 * runs the writer into a scratch file and then copies the result into a device taken from a set of
 * outputs. On failure it closes that device so the set's commit fails. Save2XLSX drives one writer
 * over a whole ExportRows.
 */
#include "basMS_Excel/XlsxExport.h"

#include "basMS_Excel/ExportRules.h"
#include "basMS_Excel/XlsxBook.h"

#include <QDir>
#include <QIODevice>

#include <algorithm>
#include <optional>

namespace krv {
namespace {
using xls::XlsResult;

// Shared tail of every size refusal: the user-facing text ends by pointing at the CSV export
// instead.
const QString kCsvHint = QStringLiteral("無法存成 XLSX 檔, 請改用「存檔CSV」.");

// Every size refusal, including too many columns, carries the TooManyRows status. The message is
// the user text and why goes into ErrInfo.
XlsResult refusal(const QString &message, const QString &why) {
    return {XlsResult::Status::TooManyRows, message, ErrInfo{errnum::kGeneral, why}};
}

XlsResult tooManyLines(qint64 lines) {
    return refusal(QStringLiteral("報表共 %1 列, 超過 XLSX 工作表 %2 列的上限, ")
                           .arg(lines)
                           .arg(xls::kXlsxMaxRows) +
                       kCsvHint,
                   QStringLiteral("Too many rows for a sheet: ") + QString::number(lines));
}

// Used when the count of lines was not known up front and addRow reaches the sheet's end. Since
// the column-name row takes one of the kXlsxMaxRows rows, the why names kXlsxMaxRows - 1 as the
// most lines that fit.
XlsResult linesRunOver() {
    return refusal(
        QStringLiteral("報表超過 XLSX 工作表 %1 列的上限, ").arg(xls::kXlsxMaxRows) + kCsvHint,
        QStringLiteral("Too many rows for a sheet: more than %1").arg(xls::kXlsxMaxRows - 1));
}

XlsResult tooManyColumns(int columns) {
    return refusal(QStringLiteral("報表共 %1 欄, 超過 XLSX 工作表 %2 欄的上限, ")
                           .arg(columns)
                           .arg(xls::kXlsxMaxColumns) +
                       kCsvHint,
                   QStringLiteral("Too many columns for a sheet: ") + QString::number(columns));
}

XlsResult notStarted() {
    const QString why = QStringLiteral("The report workbook was not started");
    return {XlsResult::Status::Failed, why, ErrInfo{errnum::kGeneral, why}};
}
} // namespace

// The writer's whole progress. begin replaces it and finish takes it away, so a missing State
// means begin was never called or finish already ran.
struct XlsxReportWriter::State {
    std::unique_ptr<xls::XlsxBook> book;
    lxw_worksheet *sheet = nullptr;
    int columns = 0;
    int nextRow = 0;
    // Set by fail and answered unchanged by every later addRow and finish.
    std::optional<XlsResult> failure;

    // Destroying the book without close discards the workbook, so no target file appears. Every
    // failing path of begin and addRow goes through here, so a State without a stored failure
    // still owns its book.
    XlsResult fail(XlsResult result) {
        book.reset(); // nothing is written
        sheet = nullptr;
        failure = result;
        return result;
    }
    // Writes into the current row, nextRow, as a UTF-8 string with no format. A library error
    // turns the whole writer into a failed one through fail, naming the cell one-based.
    XlsResult writeText(int column, const QString &text) {
        const lxw_error error = worksheet_write_string(sheet, static_cast<lxw_row_t>(nextRow),
                                                       static_cast<lxw_col_t>(column),
                                                       text.toUtf8().constData(), nullptr);
        if (error != LXW_NO_ERROR)
            return fail(xls::xlsxLibraryFailure(error, QStringLiteral("Cannot write the cell ") +
                                                           xls::xlsxCellName(nextRow, column)));
        return {};
    }
};

XlsxReportWriter::XlsxReportWriter() = default;
XlsxReportWriter::~XlsxReportWriter() = default;

// With the column-name row, expectedLines equal to kXlsxMaxRows would need kXlsxMaxRows + 1 rows,
// so it is refused. The default -1 passes this check, and the limit is then enforced row by row in
// addRow.
XlsResult XlsxReportWriter::begin(const QString &path, int columnCount, qint64 expectedLines) {
    // A fresh State each time, so calling begin again discards any earlier unfinished workbook
    // unwritten.
    m_state = std::make_unique<State>();
    State &s = *m_state;
    // the column-name row comes first
    if (expectedLines >= xls::kXlsxMaxRows)
        return s.fail(tooManyLines(expectedLines));
    if (columnCount > xls::kXlsxMaxColumns)
        return s.fail(tooManyColumns(columnCount));
    // All refusals come before the book is made, so a refused begin leaves the target untouched.
    if (const auto refused = xls::xlsxTargetRefusal(path))
        return s.fail(*refused);
    // true selects constant-memory mode, where rows must arrive in order; nextRow only ever grows,
    // which keeps that rule.
    s.book = std::make_unique<xls::XlsxBook>(path, true);
    // A book that could not be set up is reported with the temporary-file error code.
    if (!s.book->isOpen())
        return s.fail(xls::xlsxLibraryFailure(LXW_ERROR_CREATING_TMPFILE,
                                              QStringLiteral("Cannot start the workbook ") + path));
    XlsResult failure;
    s.sheet = s.book->addSheet(QStringLiteral("REPORT"), failure);
    if (!s.sheet)
        return s.fail(failure);
    // A negative column count counts as zero: no column-name cells are written, and addRow then
    // writes no cells either.
    s.columns = std::max(columnCount, 0);
    for (int c = 0; c < s.columns; ++c) {
        // Column names are F plus the zero-based index; for example, 3 columns give F0, F1 and F2
        // in row 0.
        const XlsResult written = s.writeText(c, QStringLiteral("F") + QString::number(c));
        if (!written.ok())
            return written;
    }
    // Report lines start below the column-name row.
    s.nextRow = 1;
    return {};
}

XlsResult XlsxReportWriter::addRow(const QStringList &cells) {
    if (!m_state)
        return notStarted();
    State &s = *m_state;
    if (s.failure)
        return *s.failure;
    // nextRow equal to kXlsxMaxRows means rows 0 to kXlsxMaxRows - 1 are all used.
    if (s.nextRow >= xls::kXlsxMaxRows)
        return s.fail(linesRunOver());
    // Cells past the column count are dropped. A shorter line leaves its trailing cells unwritten.
    const int n = std::min(s.columns, static_cast<int>(cells.size()));
    for (int c = 0; c < n; ++c) {
        const QString text = exportCellText(cells.at(c));
        // A cell that is empty after trimming is left out rather than written as an empty string.
        if (text.isEmpty())
            continue;
        const XlsResult written = s.writeText(c, text);
        if (!written.ok())
            return written;
    }
    // The row advances even when every cell was skipped, so a blank line keeps its place in the
    // sheet.
    ++s.nextRow;
    return {};
}

XlsResult XlsxReportWriter::finish() {
    if (!m_state)
        return notStarted();
    // Moving the State out lets finish run once; a second call answers notStarted. The State and
    // its book are destroyed on return.
    const std::unique_ptr<State> s = std::move(m_state);
    if (s->failure)
        return *s->failure;
    // close writes the file and reports CannotOpen or Failed, as XlsxBook describes.
    return s->book->close();
}

XlsxReportOutput::XlsxReportOutput(platform::OutputFiles &outputs, const QString &target)
    : m_outputs(outputs), m_target(target) {}

// m_finished is set only after a successful copy, so any other way out leaves the device closed
// here before the set commits.
XlsxReportOutput::~XlsxReportOutput() {
    // A workbook left unfinished must not be committed as an empty or partial file.
    if (m_device && !m_finished)
        m_device->close();
}

// When the set itself has failed, for example because open refused the target, its failure
// replaces result. This is why begin can pass an empty result.
XlsResult XlsxReportOutput::failed(const XlsResult &result) {
    if (m_device)
        m_device->close(); // the set's commit now fails
    return m_outputs.failed() ? xls::outputFailure(m_outputs) : result;
}

XlsResult XlsxReportOutput::begin(int columnCount, qint64 expectedLines) {
    m_scratch = std::make_unique<xls::XlsxScratch>();
    if (!m_scratch->isValid()) {
        const QString why = QStringLiteral("Cannot make a temporary folder in ") +
                            QDir::toNativeSeparators(QDir::tempPath());
        return failed({XlsResult::Status::Failed, why, ErrInfo{errnum::kGeneral, why}});
    }
    // The refusals of the lines come first: they leave the set untouched.
    const XlsResult started = m_writer.begin(m_scratch->path(), columnCount, expectedLines);
    // A writer refusal returns before the set's output is taken, so the set is not touched.
    if (!started.ok())
        return started;
    m_device = m_outputs.open(m_target);
    // The empty result is always replaced by the set's own failure in failed.
    if (!m_device)
        return failed({});
    return {};
}

XlsResult XlsxReportOutput::addRow(const QStringList &cells) {
    const XlsResult added = m_writer.addRow(cells);
    // Any writer failure also closes the device.
    return added.ok() ? added : failed(added);
}

XlsResult XlsxReportOutput::finish() {
    // Without a device, begin failed or was never called. The writer's finish still runs, so its
    // State is released and its stored failure, or notStarted, is answered.
    if (!m_device)
        return failed(m_writer.finish());
    XlsResult result = m_writer.finish();
    // The copy runs only after the workbook was written successfully into the scratch file.
    if (result.ok())
        result = m_scratch->copyInto(*m_device);
    if (!result.ok())
        return failed(result);
    // Keeps the destructor from closing the device, which stays open for the set's commit.
    m_finished = true;
    // Destroying the scratch removes its temporary folder and the workbook file in it.
    m_scratch.reset(); // the copy is in the set's output now
    return {};
}

XlsResult Save2XLSX(const ExportRows &lines, const QString &psFileName) {
    XlsxReportWriter writer;
    // Passing the row count lets begin refuse an oversized report before anything is written.
    const XlsResult started = writer.begin(psFileName, exportColumnCount(lines), lines.rows.size());
    if (!started.ok())
        return started;
    for (const QStringList &line : lines.rows) {
        const XlsResult added = writer.addRow(line);
        // The first failing line ends the export. The writer then goes out of scope without
        // finish, so no file is created.
        if (!added.ok())
            return added;
    }
    return writer.finish();
}

} // namespace krv
