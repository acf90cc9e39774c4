#pragma once

// The report lines as an .xlsx workbook: the same sheet REPORT, column-name row F0..Fn-1 and
// cells as the classic export (Save2XLS), written row by row in the library's constant-memory
// mode so that memory does not grow with the lines. A sheet holds 1,048,576 rows, the
// column-name row among them; more lines are refused with a pointer to the CSV export.

#include "basMS_Excel/XlsExport.h"

#include <QStringList>

#include <memory>

class QIODevice;

namespace krv {

namespace xls {
class XlsxScratch;
}

// Streams report lines into a new workbook: begin, addRow for every line, finish. The file is
// created only by a successful finish; a refusal or failure on the way, or a writer dropped
// before finish, leaves the target as it was.
class XlsxReportWriter {
public:
    XlsxReportWriter();
    ~XlsxReportWriter();
    XlsxReportWriter(const XlsxReportWriter &) = delete;
    XlsxReportWriter &operator=(const XlsxReportWriter &) = delete;

    // Starts a workbook for lines of columnCount cells; expectedLines, when known (0 or more),
    // lets too many lines be refused before anything is done. Also refused: more columns than a
    // sheet has, and a target that cannot be written.
    xls::XlsResult begin(const QString &path, int columnCount, qint64 expectedLines = -1);
    // One line: cells trimmed as the classic export trims them, every cell a text, cells past
    // the column count left out. The line past the last row of the sheet is refused. After a
    // failure every further call answers the same failure.
    xls::XlsResult addRow(const QStringList &cells);
    // Writes the file; a failure of any earlier step is answered here too.
    xls::XlsResult finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The same lines as one output of a set of outputs (platform::OutputFiles), so that the
// workbook is put in place together with the run's other files or not at all: begin, addRow
// for every line, finish, and then the set's commit. The set's output for the target is
// taken by begin, so that a target the set cannot write (a missing folder, a file named twice)
// is refused before any line is written. After any failure, and when the output is dropped
// before finish, the set's commit fails: no half workbook is put in place.
class XlsxReportOutput {
public:
    XlsxReportOutput(platform::OutputFiles &outputs, const QString &target);
    ~XlsxReportOutput();
    XlsxReportOutput(const XlsxReportOutput &) = delete;
    XlsxReportOutput &operator=(const XlsxReportOutput &) = delete;

    // As XlsxReportWriter::begin; a target the set cannot write answers the set's failure.
    xls::XlsResult begin(int columnCount, qint64 expectedLines = -1);
    xls::XlsResult addRow(const QStringList &cells);
    // The finished workbook written into the set's output.
    xls::XlsResult finish();

private:
    xls::XlsResult failed(const xls::XlsResult &result);

    platform::OutputFiles &m_outputs;
    const QString m_target;
    QIODevice *m_device = nullptr;
    std::unique_ptr<xls::XlsxScratch> m_scratch;
    XlsxReportWriter m_writer;
    bool m_finished = false;
};

// The whole report in one call (the convenience over XlsxReportWriter). The column count is the
// report's column count, or the widest line.
xls::XlsResult Save2XLSX(const ExportRows &lines, const QString &psFileName);

} // namespace krv
