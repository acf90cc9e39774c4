/*
 * Writes a report's export lines as CSV, XLS or XLSX files. They come either from a finished
 * export grid or one line at a time through ExportLineWriter objects writing into a shared set of
 * outputs. exportLineViews splits a raw report line into grid cells, and exportLineCells copies
 * that split. reportWorkbook builds the XLS bytes from a template or from scratch, and
 * exportRowsOf collects grid rows for it while reporting progress and checking for a cancel. The
 * save functions wrap these builders: they process pending events first, build the file, write or
 * commit it, then show any failure to the user.
 */
#include "frmPrint/ReportExport.h"

#include "basBase/Config.h"
#include "basMS_Excel/XlsStyle.h"
#include "basMS_Excel/XlsxExport.h"
#include "platform/Grid.h"
#include "platform/OutputFiles.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

#include <QDir>
#include <QIODevice>

namespace krv {

// Every ReportFile value has a case. CSV, XLS and XLSX progress is counted in lines, PDF progress
// in pages.
void startWriting(platform::Feedback &feedback, ReportFile file, long long total) {
    static const QString lines = QStringLiteral("列");
    switch (file) {
    case ReportFile::Csv:
        feedback.setStage(QStringLiteral("寫入 CSV"), total, lines);
        return;
    case ReportFile::Xls:
        feedback.setStage(QStringLiteral("寫入 XLS"), total, lines);
        return;
    case ReportFile::Xlsx:
        feedback.setStage(QStringLiteral("寫入 XLSX"), total, lines);
        return;
    case ReportFile::Pdf:
        feedback.setStage(QStringLiteral("寫入 PDF"), total, QStringLiteral("頁"));
        return;
    }
}

// Progress and cancel are checked on row 0 and every kLinesPerCheck rows after that, then once
// more after the last row. A cancel raised there leaves nothing built.
ExportRows exportRowsOf(const platform::Grid &exportGrid, platform::Feedback &feedback) {
    ExportRows lines;
    lines.columnCount = exportGrid.cols();
    lines.rows.reserve(exportGrid.rows());
    for (int r = 0; r < exportGrid.rows(); ++r) {
        if (r % platform::kLinesPerCheck == 0) {
            feedback.setDone(r);
            feedback.throwIfCanceled();
        }
        QStringList cells;
        cells.reserve(exportGrid.cols());
        for (int c = 0; c < exportGrid.cols(); ++c)
            cells << exportGrid.cell(r, c);
        lines.rows << cells;
    }
    feedback.setDone(exportGrid.rows());
    feedback.throwIfCanceled();
    return lines;
}

xls::XlsResult reportWorkbook(const platform::Grid &exportGrid, const QString &fileName,
                              QByteArray &bytes, platform::Feedback &feedback) {
    // A cancel during the build is checked again afterwards, so a cancelled export returns no
    // workbook bytes to write.
    const xls::XlsResult result =
        reportWorkbook(exportRowsOf(exportGrid, feedback), fileName, bytes);
    feedback.throwIfCanceled();
    return result;
}

namespace {
// The template of "存檔XLS": "Report.xls" in the program folder.
QString reportTemplatePath() {
    return platform::joinPath(platform::programFolder(), QStringLiteral("\\Report.xls"));
}
} // namespace

// The template's presence decides the builder: templateReportWorkbook when Report.xls exists in
// the program folder, newReportWorkbook otherwise.
xls::XlsResult reportWorkbook(const ExportRows &lines, const QString &fileName, QByteArray &bytes) {
    const QString templatePath = reportTemplatePath();
    return IsFileExist(templatePath) ? templateReportWorkbook(lines, templatePath, fileName, bytes)
                                     : newReportWorkbook(lines, bytes);
}

std::optional<xls::XlsResult> reportXlsRefusal(const platform::Grid &exportGrid) {
    // The size limits are checked with the same template test that reportWorkbook uses, so this
    // refusal matches what a real export would return.
    return sizeRefusal(exportGrid.rows(), exportGrid.cols(), IsFileExist(reportTemplatePath()));
}

// Example: with separator '#' and 2 columns, "a#b#c" gives "a" and "b", and "c" is dropped. With 4
// columns it gives "a", "b", "c" and one empty cell. With 0 columns it gives no cells. Only one
// trailing row end is removed.
ExportLineViews exportLineViews(QStringView line, QChar separator, QChar rowEnd, int columns) {
    if (line.endsWith(rowEnd))
        line.chop(1);
    ExportLineViews cells;
    qsizetype start = 0;
    for (int c = 0; c < columns; ++c) {
        const qsizetype end = line.indexOf(separator, start);
        cells.append(end < 0 ? line.mid(start) : line.mid(start, end - start));
        if (end < 0)
            break;
        start = end + 1;
    }
    while (cells.size() < columns)
        cells.append(QStringView());
    return cells;
}

QStringList exportLineCells(QStringView line, QChar separator, QChar rowEnd, int columns) {
    QStringList cells;
    cells.reserve(columns);
    for (const QStringView cell : exportLineViews(line, separator, rowEnd, columns))
        cells << cell.toString();
    return cells;
}

namespace {
// Converts rows to CSV text in a buffer and writes the encoded text each time the buffer reaches
// kChunk characters. It writes the encoding's start bytes once when the output opens. After a
// refusal the device is closed and later rows are only counted.
class CsvLineWriter : public ExportLineWriter {
public:
    CsvLineWriter(platform::OutputFiles &outputs, const QString &target, int columns,
                  platform::CsvEncoding encoding)
        : m_device(outputs.open(target)), m_columns(columns), m_encoding(encoding) {
        if (m_device)
            m_device->write(platform::csvStart(encoding));
    }
    void addRow(const QStringList &cells) override {
        // Written in pieces of some size: one write per line would cost more than the line.
        platform::appendCsvRow(m_pending, cells, m_columns);
        ++m_pendingRows;
        if (m_pending.size() >= kChunk)
            flush();
    }
    void addLine(QStringView line, QChar separator, QChar rowEnd, int columns) override {
        const ExportLineViews cells = exportLineViews(line, separator, rowEnd, columns);
        platform::appendCsvRow(m_pending, std::span<const QStringView>(cells.data(), cells.size()),
                               m_columns);
        ++m_pendingRows;
        if (m_pending.size() >= kChunk)
            flush();
    }
    // Remaining rows are flushed first, so a refusal in the last chunk is still reported.
    bool finish(UserInterface &ui) override {
        flush();
        if (m_refusal.isEmpty())
            return true;
        ui.messageBox(m_refusal, {}, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }

private:
    static constexpr qsizetype kChunk = 32 * 1024;
    void flush() {
        if (m_device && m_refusal.isEmpty() && !m_pending.isEmpty()) {
            try {
                // m_rowsWritten + 1 is the number of the first row in this chunk, counted across
                // all chunks.
                m_device->write(platform::encodeCsv(m_pending, m_encoding, m_rowsWritten + 1));
            } catch (const platform::CsvUnmappable &refusal) {
                // Nothing more is written, and the set's commit fails: no file of part of
                // the lines, nor one with "?" in them.
                m_refusal = refusal.info().description;
                m_device->close();
            }
        }
        // Row counts advance even when nothing was written, so row numbers stay correct for later
        // chunks.
        m_rowsWritten += m_pendingRows;
        m_pendingRows = 0;
        m_pending.resize(0); // keeps its room for the next piece
    }
    QIODevice *m_device; // owned by the set of outputs; a failure is the set's to tell
    int m_columns;
    platform::CsvEncoding m_encoding;
    QString m_pending;
    qsizetype m_pendingRows = 0;
    qsizetype m_rowsWritten = 0;
    QString m_refusal;
};

// Keeps the lines in memory, because the workbook is built only once all lines have arrived.
class XlsLineWriter : public ExportLineWriter {
public:
    XlsLineWriter(platform::OutputFiles &outputs, const QString &target, int columns)
        : m_outputs(outputs), m_target(target) {
        m_lines.columnCount = columns;
    }
    void addRow(const QStringList &cells) override {
        // A sheet takes 65,536 rows: lines past that are only counted, for the refusal.
        if (m_lines.rows.size() < xls::kMaxRows)
            m_lines.rows << cells;
        else
            ++m_lines.linesNotHeld;
    }
    bool finish(UserInterface &ui) override {
        QByteArray bytes;
        const xls::XlsResult built = reportWorkbook(m_lines, m_target, bytes);
        // The held lines are released before the bytes are written into the set of outputs.
        m_lines = ExportRows{};
        if (!built.ok()) {
            reportXlsFailure(ui, built);
            return false;
        }
        m_outputs.write(m_target, bytes);
        return true;
    }

private:
    platform::OutputFiles &m_outputs;
    QString m_target;
    ExportRows m_lines;
};
// Stops adding rows after the first failure and keeps that result, so finish reports the first
// error.
class XlsxLineWriter : public ExportLineWriter {
public:
    XlsxLineWriter(platform::OutputFiles &outputs, const QString &target, int columns)
        : m_output(outputs, target), m_result(m_output.begin(columns)) {}
    void addRow(const QStringList &cells) override {
        if (m_result.ok())
            m_result = m_output.addRow(cells);
    }
    bool finish(UserInterface &ui) override {
        if (m_result.ok())
            m_result = m_output.finish();
        reportXlsFailure(ui, m_result);
        return m_result.ok();
    }

private:
    XlsxReportOutput m_output; // a failure or a drop before finish fails the set's commit
    xls::XlsResult m_result;
};
} // namespace

std::unique_ptr<ExportLineWriter> xlsxLineWriter(platform::OutputFiles &outputs,
                                                 const QString &target, int columns) {
    return std::make_unique<XlsxLineWriter>(outputs, target, columns);
}

std::unique_ptr<ExportLineWriter> csvLineWriter(platform::OutputFiles &outputs,
                                                const QString &target, int columns,
                                                platform::CsvEncoding encoding) {
    return std::make_unique<CsvLineWriter>(outputs, target, columns, encoding);
}

std::unique_ptr<ExportLineWriter> xlsLineWriter(platform::OutputFiles &outputs,
                                                const QString &target, int columns) {
    return std::make_unique<XlsLineWriter>(outputs, target, columns);
}

xls::XlsResult saveReportXls(UserInterface &ui, const platform::Grid &exportGrid,
                             const QString &fileName, platform::Feedback &feedback) {
    // Pending events are handled before the blocking build.
    ui.processEvents();
    // The template is read and the target written in one step, so a refused export leaves an
    // earlier file of that name as it was; so does a cancel, which comes before the writing.
    QByteArray bytes;
    xls::XlsResult result = reportWorkbook(exportGrid, fileName, bytes, feedback);
    if (result.ok())
        result = xls::writeFileReplacing(fileName, bytes);
    reportXlsFailure(ui, result);
    // Runs whatever the result, so the working directory is the program folder again after both
    // success and failure.
    QDir::setCurrent(platform::programFolder());
    return result;
}

xls::XlsResult writeReportXlsx(const platform::Grid &exportGrid, platform::OutputFiles &outputs,
                               const QString &fileName, platform::Feedback &feedback) {
    XlsxReportOutput output(outputs, fileName);
    // The row and column counts are passed to begin before any row is added. The loop below stops
    // at the first failed row.
    xls::XlsResult result = output.begin(exportGrid.cols(), exportGrid.rows());
    // One line at a time: the grid is not copied.
    QStringList cells;
    for (int r = 0; result.ok() && r < exportGrid.rows(); ++r) {
        if (r % platform::kLinesPerCheck == 0) {
            feedback.setDone(r);
            feedback.throwIfCanceled();
        }
        // The cells list is reused for every row, so only one row is held at a time.
        cells.clear();
        for (int c = 0; c < exportGrid.cols(); ++c)
            cells.append(exportGrid.cell(r, c));
        result = output.addRow(cells);
    }
    if (!result.ok())
        return result;
    feedback.setDone(exportGrid.rows());
    feedback.throwIfCanceled();
    return output.finish();
}

xls::XlsResult saveReportXlsx(UserInterface &ui, const platform::Grid &exportGrid,
                              const QString &fileName, platform::Feedback &feedback) {
    ui.processEvents();
    platform::OutputFiles outputs;
    xls::XlsResult result = writeReportXlsx(exportGrid, outputs, fileName, feedback);
    // The set is committed only after the workbook finished without error. A failed or cancelled
    // build leaves the set uncommitted, so no file is written.
    if (result.ok() && !outputs.commit())
        result = xls::outputFailure(outputs);
    reportXlsFailure(ui, result);
    return result;
}

} // namespace krv
