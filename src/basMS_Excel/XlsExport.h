#pragma once

#include "basMS_Excel/XlsFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace krv {

class UserInterface;

// Tag of the error report when writing the report workbook fails.
inline const QString kSave2XlsTag = QStringLiteral("frmVSPBlank_Save2XLS");

// The report lines to export: one list of cell texts per line. columnCount is the report's
// column count (cells past it are not written); 0 or less means the widest line.
struct ExportRows {
    QList<QStringList> rows;
    int columnCount = 0;
    // Lines past those held, only counted: a streamed report longer than any sheet keeps no
    // more than a sheet takes, and is refused by its full count.
    qsizetype linesNotHeld = 0;
    qsizetype lineCount() const { return rows.size() + linesNotHeld; }
};

// A new workbook at psFileName whose sheet REPORT holds the column names F0..Fn-1 in its first
// row and then one row per line, every cell as text, trimmed; empty cells stay empty. An
// earlier file of that name is replaced only when the new one is complete.
xls::XlsResult Save2XLS(const ExportRows &lines, const QString &psFileName);

// Appends the lines to the sheet REPORT of the workbook psFileName (a copy of the template
// "Report.xls"), starting in column A on the row below the sheet's last row with a cell.
// Everything else of the workbook stays as it was. Nothing is changed when the lines do not
// fit below the template's rows (65,536 rows a sheet) or the file cannot be read or written.
xls::XlsResult Save2SampleXLS(const ExportRows &lines, const QString &psFileName);

// The same, reading the template from one file and writing the result to another, so that a
// caller need not copy the template first.
xls::XlsResult appendToTemplate(const ExportRows &lines, const QString &templatePath,
                                const QString &target);

// The bytes of the two workbooks above without writing them, for a caller that writes them
// together with other files. The same refusals (too many rows or columns, a template that
// cannot be read or has no sheet REPORT) come back before anything is written; target only
// names the file in the messages.
xls::XlsResult newReportWorkbook(const ExportRows &lines, QByteArray &bytes);
xls::XlsResult templateReportWorkbook(const ExportRows &lines, const QString &templatePath,
                                      const QString &target, QByteArray &bytes);

// The refusal a report of so many lines and columns meets in any workbook of the classic
// format: more lines than a sheet holds (a new workbook's column-name row counted, none of a
// template's own rows), or more columns. Known before a file is chosen; the rows a template
// already has are only known once it is read. Nothing when the lines may fit.
std::optional<xls::XlsResult> sizeRefusal(qsizetype lineCount, int columnCount, bool intoTemplate);

// Tells the user about a failed export on the sink, as the preview window does: the
// confirmation dialog for a file that cannot be opened, a message box for too many rows, and the
// error report with the tag "frmVSPBlank_Save2XLS" for anything else. Nothing for a success.
void reportXlsFailure(UserInterface &ui, const xls::XlsResult &result);

} // namespace krv
