#pragma once

// The spreadsheet operations the comparison workbook is built with. They act on the first
// sheet of a workbook of our own writer (saved with Workbook::saveAs); each reports its own
// failures through the error report with its name as tag and then returns.

#include "basMS_Excel/Workbook.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace krv {

class UserInterface;

// The program's own spreadsheet session, alive from InitExcelApp to ExitExcelApp in the hands
// of whoever builds a workbook: it holds the workbooks being built.
class SpreadsheetApp {
public:
    xls::Workbook &addWorkbook();
    int workbookCount() const { return static_cast<int>(m_workbooks.size()); }
    // Closes every workbook without saving.
    void closeAll() { m_workbooks.clear(); }

private:
    std::vector<std::unique_ptr<xls::Workbook>> m_workbooks;
};

// True when a spreadsheet application already runs (see platform/ProcessDetect.h).
bool DetectExcel(UserInterface &ui);
// Starts a session in app (one held there is ended first); true when started.
bool InitExcelApp(UserInterface &ui, std::unique_ptr<SpreadsheetApp> &app);
// Closes the session's workbooks and ends it; false (and an error report) without a session.
bool ExitExcelApp(UserInterface &ui, std::unique_ptr<SpreadsheetApp> &app);

// The A1 address of a one-based row and column; "" when either is 0 or less.
QString basMS_Excel_GetPosition(UserInterface &ui, long long row, long long column);

// Font bold or not and its size; alignment kind 1 centre, 2 left, 3 right, anything else
// leaves the alignment. An empty last cell means the first cell alone.
void basMS_Excel_SetTextStyle(UserInterface &ui, xls::Workbook &workbook, const QString &firstCell,
                              const QString &lastCell, bool bold, double fontSize, int alignKind);
// Outline of medium continuous lines in the automatic colour around the range; diagonals
// removed, inner lines untouched.
void basMS_Excel_DrawGrid(UserInterface &ui, xls::Workbook &workbook, const QString &firstCell,
                          const QString &lastCell = {});
// Solid fill with a palette colour index (1..56); xlNone (-4142) removes the fill.
void basMS_Excel_DrawColor(UserInterface &ui, xls::Workbook &workbook, const QString &firstCell,
                           const QString &lastCell, int colorIndex);
// The title in A1 (bold, 16 points, optional fill, a thick double line below), centred over
// and merged with A1 to the last cell: an address ("E1") or a column number (5).
void basMS_Excel_PrintTitle(UserInterface &ui, xls::Workbook &workbook, const QVariant &lastCell,
                            const QString &title, std::optional<int> colorIndex = std::nullopt);
// Fits the width of every column of the range to the range's cell texts.
void basMS_Excel_AutoFit(UserInterface &ui, xls::Workbook &workbook, const QString &firstCell,
                         const QString &lastCell = {});
// The same fit, never narrowing a column: what an earlier fit widened stays readable.
void basMS_Excel_WidenToFit(UserInterface &ui, xls::Workbook &workbook, const QString &firstCell,
                            const QString &lastCell = {});

} // namespace krv
