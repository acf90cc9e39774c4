/*
 * Carries out the spreadsheet operations on the first sheet of a workbook. Each public function
 * wraps its work in guarded, tagged with its own name, so an error raised inside it goes to the
 * error box on the sink and the function then returns its default result (false, an empty
 * address). Cell ranges come from rangeOf, which turns any unreadable range into automation error
 * 1004. Styles are changed through Worksheet::formatRange, which hands each cell's style of a
 * range to a lambda. SpreadsheetApp owns its workbooks through unique_ptr, so a workbook lives
 * until closeAll or until the session is dropped.
 */
#include "basMS_Excel/basMS_Excel.h"

#include "basBase/Errors.h"
#include "platform/ProcessDetect.h"
#include "platform/UserInterface.h"

namespace krv {
namespace {
using namespace xls;

// Error numbers of the automation interface.
constexpr long long kObjectError = 1004;
constexpr long long kObjectNotSet = 91;

// Marked noreturn so that callers need no value or return after calling it.
[[noreturn]] void rangeFailed() {
    raiseError(kObjectError, QStringLiteral("Method 'Range' of object '_Worksheet' failed"));
}

// A first cell that holds a colon is refused before parsing, so "A1:B2" cannot come in as a first
// cell. Any other pair that parseRange cannot read raises the same error 1004.
CellRange rangeOf(const QString &first, const QString &last) {
    if (first.contains(u':'))
        rangeFailed();
    const auto range = parseRange(first, last);
    if (!range)
        rangeFailed();
    return *range;
}

Worksheet &firstSheet(Workbook &workbook) {
    return workbook.sheet(0);
}

// Accepts a palette index, xl::None or xl::ColorIndexAutomatic and raises for anything else.
// Callers run it before formatRange, so a refused index changes no cell.
void checkColorIndex(int colorIndex) {
    if (!isPaletteIndex(colorIndex) && colorIndex != xl::None &&
        colorIndex != xl::ColorIndexAutomatic)
        raiseError(kObjectError,
                   QStringLiteral("Unable to set the ColorIndex property of the Interior class"));
}

// A palette index such as 6 gives a solid fill of colour 6. Every other value (None, automatic)
// clears the fill and puts the colour back to automatic.
void setFill(CellStyle &s, int colorIndex) {
    if (isPaletteIndex(colorIndex)) {
        s.fill = Fill::Solid;
        s.fillColor = colorIndex;
    } else {
        s.fill = Fill::None;
        s.fillColor = kAutomaticColor;
    }
}

// A default Border, used wherever a line is to be erased.
const Border kNoLine{};
} // namespace

// The returned reference stays valid while the vector grows, because the vector moves only the
// pointers; closeAll or ending the session destroys the workbook.
Workbook &SpreadsheetApp::addWorkbook() {
    m_workbooks.push_back(std::make_unique<Workbook>());
    return *m_workbooks.back();
}

// False both when nothing is running and when the check itself raised an error.
bool DetectExcel(UserInterface &ui) {
    bool running = false;
    guarded(QStringLiteral("DetectExcel"), ErrWriter::box(ui),
            [&] { running = platform::spreadsheetApplicationRunning(); });
    return running;
}

// Assigning to app destroys the session held before and all its workbooks.
bool InitExcelApp(UserInterface &ui, std::unique_ptr<SpreadsheetApp> &app) {
    bool started = false;
    guarded(QStringLiteral("InitExcelApp"), ErrWriter::box(ui), [&] {
        app = std::make_unique<SpreadsheetApp>();
        ui.processEvents();
        started = true;
    });
    return started;
}

// Without a session this raises error 91. With one, the workbooks are closed before the session
// object is released.
bool ExitExcelApp(UserInterface &ui, std::unique_ptr<SpreadsheetApp> &app) {
    bool ended = false;
    guarded(QStringLiteral("ExitExcelApp"), ErrWriter::box(ui), [&] {
        if (!app)
            raiseError(kObjectNotSet,
                       QStringLiteral("Object variable or With block variable not set"));
        app->closeAll();
        ui.processEvents();
        app.reset();
        ended = true;
    });
    return ended;
}

QString basMS_Excel_GetPosition(UserInterface &ui, long long row, long long column) {
    QString address;
    guarded(QStringLiteral("basMS_Excel_GetPosition"), ErrWriter::box(ui),
            [&] { address = cellAddress(row, column); });
    return address;
}

void basMS_Excel_SetTextStyle(UserInterface &ui, Workbook &workbook, const QString &firstCell,
                              const QString &lastCell, bool bold, double fontSize, int alignKind) {
    guarded(QStringLiteral("basMS_Excel_SetTextStyle"), ErrWriter::box(ui), [&] {
        const CellRange range = rangeOf(firstCell, lastCell);
        // Written as a negation so that NaN also fails, because every comparison with NaN is
        // false. The range is parsed first, so a bad range is the error that gets reported.
        if (!(fontSize >= 1.0 && fontSize <= 409.0))
            raiseError(kObjectError,
                       QStringLiteral("Unable to set the Size property of the Font class"));
        firstSheet(workbook).formatRange(range, [&](CellStyle &s) {
            s.font.bold = bold;
            s.font.size = fontSize;
        });
        HAlign align = HAlign::General;
        switch (alignKind) {
        case 1:
            align = HAlign::Center;
            break;
        case 2:
            align = HAlign::Left;
            break;
        case 3:
            align = HAlign::Right;
            break;
        // An unknown kind returns from the lambda only after the font has been set. Bold and size
        // still apply; the alignment is left as it was.
        default:
            return;
        }
        firstSheet(workbook).formatRange(range, [&](CellStyle &s) { s.hAlign = align; });
    });
}

void basMS_Excel_DrawGrid(UserInterface &ui, Workbook &workbook, const QString &firstCell,
                          const QString &lastCell) {
    guarded(QStringLiteral("basMS_Excel_DrawGrid"), ErrWriter::box(ui), [&] {
        const CellRange r = rangeOf(firstCell, lastCell);
        Worksheet &sheet = firstSheet(workbook);
        const Border edge{lineStyleFor(xl::Continuous, xl::Medium), kAutomaticColor};
        // Diagonals are cleared in every cell, and then the four edge strips get the medium line.
        // For "B2:D4" these are B2:B4 left, B2:D2 top, B4:D4 bottom and D2:D4 right; a single cell
        // gets all four.
        sheet.formatRange(r, [](CellStyle &s) {
            s.diagonalDown = kNoLine;
            s.diagonalUp = kNoLine;
        });
        sheet.formatRange({r.firstRow, r.firstColumn, r.lastRow, r.firstColumn},
                          [&](CellStyle &s) { s.left = edge; });
        sheet.formatRange({r.firstRow, r.firstColumn, r.firstRow, r.lastColumn},
                          [&](CellStyle &s) { s.top = edge; });
        sheet.formatRange({r.lastRow, r.firstColumn, r.lastRow, r.lastColumn},
                          [&](CellStyle &s) { s.bottom = edge; });
        sheet.formatRange({r.firstRow, r.lastColumn, r.lastRow, r.lastColumn},
                          [&](CellStyle &s) { s.right = edge; });
    });
}

void basMS_Excel_DrawColor(UserInterface &ui, Workbook &workbook, const QString &firstCell,
                           const QString &lastCell, int colorIndex) {
    guarded(QStringLiteral("basMS_Excel_DrawColor"), ErrWriter::box(ui), [&] {
        const CellRange range = rangeOf(firstCell, lastCell);
        checkColorIndex(colorIndex);
        firstSheet(workbook).formatRange(range, [&](CellStyle &s) { setFill(s, colorIndex); });
    });
}

void basMS_Excel_PrintTitle(UserInterface &ui, Workbook &workbook, const QVariant &lastCell,
                            const QString &title, std::optional<int> colorIndex) {
    guarded(QStringLiteral("basMS_Excel_PrintTitle"), ErrWriter::box(ui), [&] {
        Worksheet &sheet = firstSheet(workbook);
        // The title is entered before the colour is checked, so a refused colour leaves the text
        // in A1 without its formatting.
        sheet.enterAsTyped(0, 0, title);
        if (colorIndex)
            checkColorIndex(*colorIndex);
        const CellRange a1 = CellRange::single(0, 0);
        sheet.formatRange(a1, [&](CellStyle &s) {
            s.font.bold = true;
            s.font.size = 16.0;
            // The fill is reset first, so without a colour any earlier fill of A1 is removed.
            setFill(s, xl::None);
            if (colorIndex)
                setFill(s, *colorIndex);
            s.diagonalDown = kNoLine;
            s.diagonalUp = kNoLine;
            s.left = kNoLine;
            s.top = kNoLine;
            s.right = kNoLine;
            s.bottom = Border{lineStyleFor(xl::Double, xl::Thick), kAutomaticColor};
        });

        // a number names the column of row 1; anything else is an address
        bool isNumber = false;
        // A text such as " 5 " trims to a number and gives cellAddress(1, 5), i.e. "E1". Any other
        // text is used as an address as it stands.
        const long long column = lastCell.toString().trimmed().toLongLong(&isNumber);
        const QString last = isNumber ? cellAddress(1, column) : lastCell.toString();
        // An empty last cell is passed on as "?" rather than empty, so here it does not stand for
        // A1 alone.
        const CellRange range =
            rangeOf(QStringLiteral("A1"), last.isEmpty() ? QStringLiteral("?") : last);
        sheet.formatRange(range, [](CellStyle &s) {
            s.hAlign = HAlign::Center;
            s.vAlign = VAlign::Bottom;
            s.wrap = false;
            s.rotation = 0;
            s.indent = 0;
            s.shrinkToFit = false;
        });
        // Merges already lying in the range are undone first, and then the whole range is merged
        // as one.
        sheet.unmerge(range);
        sheet.merge(range);
    });
}

void basMS_Excel_AutoFit(UserInterface &ui, Workbook &workbook, const QString &firstCell,
                         const QString &lastCell) {
    guarded(QStringLiteral("basMS_Excel_AutoFit"), ErrWriter::box(ui),
            [&] { firstSheet(workbook).autoFit(rangeOf(firstCell, lastCell)); });
}

// Unlike AutoFit, this never narrows a column.
void basMS_Excel_WidenToFit(UserInterface &ui, Workbook &workbook, const QString &firstCell,
                            const QString &lastCell) {
    guarded(QStringLiteral("basMS_Excel_WidenToFit"), ErrWriter::box(ui),
            [&] { firstSheet(workbook).widenToFit(rangeOf(firstCell, lastCell)); });
}

} // namespace krv
