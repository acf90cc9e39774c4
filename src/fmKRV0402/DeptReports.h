#pragma once

#include "basADODB/SqlText.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace krv {

namespace platform {
class Feedback;
class Grid;
} // namespace platform
class AdoConnection;
class ReportDocument;
class UserInterface;
struct ReportKind;
struct Session;

// A row of the department list fgDept.
struct Department {
    QString code;
    QString name;
    bool selected = false;
};

// What the department reports read from the main window when their button is pressed.
struct DeptReportInputs {
    QString dateBText;             // txtDeptDateB, as typed
    QString dateEText;             // txtDeptDateE, as typed
    QStringList stores;            // fgStore rows 1 onward, in order
    QList<Department> departments; // fgDept rows 1 onward
    bool selectAllDepts = false;   // chkSelectAllDept
    bool byAmount = true;          // optByAmt (else optByQty)
    bool zeroItems = false;        // chkRptBDispQty0
    // The run the report belongs to: its main connection, date style, amount format and
    // letterhead. Whoever asks for a report sets it.
    const Session *session = nullptr;
};

// The inputs' session; without one, what uses it fails as the suite's code does (error 91).
const Session &sessionOf(const DeptReportInputs &inputs);

// Where a report's run ended.
enum class ReportOutcome {
    Composed, // the document is ended and ready to be shown or written
    Stopped,  // a check stopped it; its message is on the status line
    Failed,   // a failure was reported with the report's tag
};

// What a report needs from whoever runs it: the main window turns the pointer into the
// hourglass and disables itself when the checks have passed.
struct ReportHost {
    std::function<void()> beginWork = [] {};
};

// The department list of the main window: the heading "代碼|部門" and one row per 'KPTYPE' code
// with its description, in code order (read on the session's main connection).
void loadDepartmentGrid(const Session &session, platform::Grid &grid);
// The departments of such a list, with the rows the user selected.
QList<Department> departmentsOf(const platform::Grid &grid);

// The first column of the row whose text equals the key, compared in upper case; −1 when
// none does or the grid has no columns.
int fmKRV0402_FindFGCol(UserInterface &ui, const platform::Grid &grid, const QString &key, int row);

// The chosen stores as they enter the SQL ('A01','A02', bound) and as the header line shows
// them (A01,A02: the quoted list without its single quotes).
QString storeHeaderList(const QStringList &stores);

// The departments a report walks: every row when "all" is ticked, else the selected ones.
QList<Department> chosenDepartments(const DeptReportInputs &inputs);

// The date checks every department report starts with. On success the storage forms are
// set; otherwise the status line shows "請輸入統計日期" or "統計日期輸入錯誤".
bool checkReportDates(const DeptReportInputs &inputs, QString &dateB, QString &dateE);

// The frame every department report runs in: the date checks (and the store check, for a kind
// that checks the stores before any work), then, under the kind's failure tag, the busy window
// and the report's own work, which answers how it ended. A failure is
// reported with the tag and ends the report. The work reports its progress to the feedback; a
// cancel ends it with Canceled, which passes the frame to whoever started the report (it tells
// the user, and writes nothing).
ReportOutcome runReportFrame(
    const ReportKind &kind, const DeptReportInputs &inputs, platform::Feedback &feedback,
    const ReportHost &host,
    const std::function<ReportOutcome(const QString &dateB, const QString &dateE)> &work);

// What laying out the pages is called in the progress the user sees.
QString layoutStage();

// The store check of the reports that put the stores into their SQL: false, with
// "請選擇要統計的分店" on the status line, when no store is chosen.
bool checkReportStores(const DeptReportInputs &inputs);

// The heading lines of the reports: "統計日期：" with the dates as typed, "分店別：" with the
// store list, "統計方式：" with the measure.
QString dateRangeLine(const DeptReportInputs &inputs);
QString storesLine(const QStringList &stores);
QString measureLine(const DeptReportInputs &inputs);

// The work grid of Reports B and C emptied to its caption row.
void resetWorkGrid(platform::Grid &grid);
// A row of the work grid of Reports B and C from column firstCol on: the store figures as plain
// number text (no figure: an empty cell), then the row's total.
void setMatrixFigures(platform::Grid &grid, int row, int firstCol,
                      const QList<std::optional<double>> &figures, double total);
void setMatrixFigures(platform::Grid &grid, int row, int firstCol, const QList<double> &figures,
                      double total);
// An amount cell as Reports B and C print it: "#,##0", an empty cell staying empty.
QString wholeAmount(const QString &cell);

// The shading of the caption rows.
QColor captionShade();

// Cells joined into a report line: "|" between them, ";" after the last.
QString reportLine(const QStringList &cells);

// A column layout of a store matrix: the leading entries, one entry per store, the total's.
QString storeColumnLayout(const QString &leading, const QString &perStore, int stores,
                          const QString &total);
// The table of a store matrix (Reports B and C): the captions of the grid's row 0 as its first
// row, shaded; then a row per further grid row with the cells the report gives for it, the
// caption row repeating at the top of further pages. The first labelColumns columns name the
// row and repeat on every band of a table too wide for the paper. Every row also goes to the
// export lines.
void printMatrixTable(UserInterface &ui, ReportDocument &document, const platform::Grid &grid,
                      const QString &layout, int labelColumns, double fontSize,
                      const std::function<QStringList(int row)> &cellsOfRow);

// The font of the department reports' body, "新細明體" (their charts too).
QString reportBodyFont();

// The start of every department report's document: the page reset for exportColumns, the
// kind's title (also the first export line unless exportLines is false), the program
// identification with the kind's letter, the body font, the kind's orientation for that many
// columns and the table separators "|;"; then the document starts.
void beginReportDocument(ReportDocument &document, int exportColumns, const ReportKind &kind,
                         bool exportLines = true);
// A heading line printed as a paragraph and handed to the export grid.
void printHeadingLine(ReportDocument &document, const QString &line);

} // namespace krv
