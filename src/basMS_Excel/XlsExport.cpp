/*
 * Builds the classic-format REPORT workbook from report lines and tells the user when it fails.
 * Size checks come first and return an XlsResult refusal before any workbook is built or any file
 * is touched. newReportWorkbook fills a header row F0..Fn-1 plus one text row per line and
 * serialises it to bytes; Save2XLS writes those bytes through writeFileReplacing, and
 * Save2SampleXLS appends to a template in place. Exceptions raised while building become Failed
 * results, and reportXlsFailure maps each status to a dialog, a message box or the error log.
 */
#include "basMS_Excel/XlsExport.h"

#include "basADODB/SqlText.h"
#include "basBase/Log.h"
#include "basMS_Excel/ExportRules.h"
#include "basMS_Excel/Workbook.h"
#include "platform/UserInterface.h"

#include <algorithm>

namespace krv {

// A positive columnCount wins; otherwise the widest held line counts, and lines only counted in
// linesNotHeld add nothing. No rows give 0.
int exportColumnCount(const ExportRows &lines) {
    if (lines.columnCount > 0)
        return lines.columnCount;
    qsizetype widest = 0;
    for (const QStringList &line : lines.rows)
        widest = std::max(widest, line.size());
    return static_cast<int>(widest);
}

QString exportCellText(const QString &cell) {
    // The text goes through boundText and is then cut to the longest text a cell holds.
    return boundText(cell).left(xls::kMaxCellText);
}

namespace {
// The other exports that hold what a sheet of the classic format cannot.
const QString kOtherExports = QStringLiteral("請改用「存檔CSV」或「存檔XLSX」.");

// When firstRow is above 0, the message also names the rows the template already holds.
xls::XlsResult tooManyRows(qsizetype lineCount, int firstRow) {
    const QString count = QString::number(lineCount);
    const QString message =
        firstRow > 0
            ? QStringLiteral("報表共 %1 列, 加上範本已有的 %2 列, 超過 XLS 工作表 65536 列的上限, "
                             "無法存成 XLS 檔, ")
                      .arg(count)
                      .arg(firstRow) +
                  kOtherExports
            : QStringLiteral("報表共 %1 列, 超過 XLS 工作表 65536 列的上限, 無法存成 XLS 檔, ")
                      .arg(count) +
                  kOtherExports;
    return {xls::XlsResult::Status::TooManyRows, message,
            ErrInfo{errnum::kGeneral, QStringLiteral("Too many rows for a sheet: ") + count}};
}

// Shares the TooManyRows status, so reportXlsFailure shows it in the same warning box.
std::optional<xls::XlsResult> tooManyColumns(int columns) {
    if (columns <= xls::kMaxColumns)
        return std::nullopt;
    const QString message =
        QStringLiteral("報表共 %1 欄, 超過 XLS 工作表 256 欄的上限, 無法存成 XLS 檔, ")
            .arg(columns) +
        kOtherExports;
    return xls::XlsResult{
        xls::XlsResult::Status::TooManyRows, message,
        ErrInfo{errnum::kGeneral, QStringLiteral("Too many columns for a sheet")}};
}
} // namespace

// The count includes lines not held.
xls::XlsResult tooManyRows(const ExportRows &lines, int firstRow) {
    return tooManyRows(lines.lineCount(), firstRow);
}

std::optional<xls::XlsResult> columnLimitRefusal(const ExportRows &lines) {
    return tooManyColumns(exportColumnCount(lines));
}

std::optional<xls::XlsResult> sizeRefusal(qsizetype lineCount, int columnCount, bool intoTemplate) {
    // A new workbook puts the column-name row above the lines; a template has at least no rows.
    if (lineCount + (intoTemplate ? 0 : 1) > xls::kMaxRows)
        return tooManyRows(lineCount, 0);
    return tooManyColumns(columnCount);
}

xls::XlsResult newReportWorkbook(const ExportRows &lines, QByteArray &bytes) {
    // the column-name row comes first
    if (lines.lineCount() + 1 > xls::kMaxRows)
        return tooManyRows(lines, 0);
    if (const auto refusal = columnLimitRefusal(lines))
        return *refusal;
    try {
        xls::Workbook book(QStringLiteral("REPORT"));
        xls::Worksheet &sheet = book.sheet(0);
        const int columns = exportColumnCount(lines);
        for (int c = 0; c < columns; ++c)
            sheet.setText(0, c, QStringLiteral("F") + QString::number(c));
        int row = 1;
        for (const QStringList &line : lines.rows) {
            // Cells past the column count are dropped; cells missing from short lines stay absent.
            const int n = std::min(columns, static_cast<int>(line.size()));
            for (int c = 0; c < n; ++c)
                sheet.setText(row, c, exportCellText(line.at(c)));
            ++row;
        }
        // Serialising can raise; that is caught below like any other failure.
        bytes = xls::workbookFile(book);
        return {};
    } catch (const std::exception &e) {
        const ErrInfo error = errorOf(e);
        return {xls::XlsResult::Status::Failed, error.description, error};
    }
}

xls::XlsResult Save2XLS(const ExportRows &lines, const QString &psFileName) {
    QByteArray bytes;
    const xls::XlsResult built = newReportWorkbook(lines, bytes);
    // The file is written only when the workbook was built; otherwise the refusal is returned
    // unchanged.
    return built.ok() ? xls::writeFileReplacing(psFileName, bytes) : built;
}

xls::XlsResult Save2SampleXLS(const ExportRows &lines, const QString &psFileName) {
    // The same path serves as template and target, so the file is updated in place.
    return appendToTemplate(lines, psFileName, psFileName);
}

void reportXlsFailure(UserInterface &ui, const xls::XlsResult &result) {
    switch (result.status) {
    case xls::XlsResult::Status::Ok:
        return;
    case xls::XlsResult::Status::CannotOpen: {
        // Logs the message together with the error's description before showing the confirmation
        // dialog.
        WriteLog(result.message + QStringLiteral(" (") + result.error.description +
                 QStringLiteral(")"));
        SureRequest request;
        request.pvMsg = result.message;
        request.pvTitle = QString();
        request.pvReturn = QStringLiteral("N");
        ui.confirm(request);
        return;
    }
    case xls::XlsResult::Status::TooManyRows:
        ui.messageBox(result.message, {}, BoxIcon::Warning, BoxButtons::Ok);
        return;
    case xls::XlsResult::Status::Failed:
        WriteErrLog(ui, kSave2XlsTag, result.error);
        return;
    }
}

} // namespace krv
