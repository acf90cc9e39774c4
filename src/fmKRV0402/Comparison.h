#pragma once

#include "platform/Feedback.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace krv {

namespace platform {
class Grid;
}
struct DateStyle;
struct Session;
class UserInterface;

// What the period comparison reads from the main window when its button is pressed.
struct ComparisonInputs {
    QString dateB;           // txtDateB, the base period's first day as the field stands
    QString dateE;           // txtDateE
    QString dateBB;          // txtDateBB, the comparison period's first day
    QString dateEE;          // txtDateEE
    bool byQuantity = false; // optQty (else optAmt: amounts)
    QStringList stores;      // fgStore rows 1 onward, in order
    // Fits fgList's columns to their texts, as the window shows them. The workbook measures
    // its own columns, so a run without a window skips it (it loads every font to measure).
    bool sizeColumns = true;
};

// The menu item picker: false when the user cancelled it; otherwise the names of the chosen
// items in the picker's list order (possibly none).
using ItemPicker = std::function<bool(QStringList &items)>;

// The base period's first day keys the running numbers of the day's workbooks: a comparison
// whose base date is no date (an empty field) is refused at once with the date fields' message
// ("ErrorDate") on the status line, before any work and whatever workbooks the day has.
bool checkComparisonBaseDate(const Session &session, const QString &dateB);

// The comparison into fgList: for each picked item a block of six rows (type label, item,
// store IDs, base period, comparison period, percentages), one column per store and a total
// column. False when the picker was cancelled, a message was shown or a failure was reported;
// the grid then keeps what was written so far.
// The session's main connection is read, its date style and amount format apply.
// The reading reports its progress to the feedback; a cancel ends it with Canceled.
bool fmKRV0402_QryData(const Session &session, const ComparisonInputs &inputs,
                       const ItemPicker &pickItems, platform::Grid &fgList,
                       platform::Feedback &feedback = platform::noFeedback());

// The base as a percentage of the comparison, rounded to two decimals: "33.33%", "150%";
// "0%" when the comparison is 0.
QString comparisonPercent(double base, double comparison);

// The file format of the comparison workbook: the classic binary workbook (".xls") or the
// Office Open XML one (".xlsx"), which adds a column chart beside every item block.
enum class WorkbookFormat { Xls, Xlsx };

// The format the setting WorkbookFormat of the configuration file names.
WorkbookFormat configuredWorkbookFormat(const Session &session);
// "xls" or "xlsx" (any case) as a format; nothing for another text.
std::optional<WorkbookFormat> workbookFormatNamed(const QString &name);

// How the comparison workbook is named and handed over.
struct ComparisonWorkbookOptions {
    WorkbookFormat format = WorkbookFormat::Xls;
    QString dateB;        // txtDateB: its date as YYMMDD keys the running numbers
    bool oneFile = false; // chkAutoSave: one workbook per day, overwritten
    bool open = true;     // hand the saved workbook to the shell
    QDate today = QDate::currentDate();
};

// What the export needs from whoever runs it.
struct ComparisonWorkbookHost {
    // Hourglass and disabled window while the workbook is made; the opposite afterwards
    // (normal pointer, window enabled and brought to the front), also after a failure.
    std::function<void()> beginWork = [] {};
    std::function<void()> endWork = [] {};
    // Whether a spreadsheet application runs (DetectExcel).
    std::function<bool()> spreadsheetRunning;
};

// The folder of the comparison workbooks: "Report" beside the program's folder, with a
// trailing separator.
QString comparisonReportFolder();

// Writes fgList, as the comparison left it, into a new workbook in the report folder, named
// by today's date and, in numbered mode when the day's file exists, "_" and a running number,
// with the format's extension; then opens it. savedPath receives the full path of the saved
// workbook. False when it was refused or failed (reported). The cells written are counted in the
// feedback; a cancel ends it with Canceled before the workbook is saved (no file written, the
// host's end work done).
// The running numbers are drawn on the session's main connection.
bool fmKRV0301_PrintToExcel(const Session &session, const platform::Grid &fgList,
                            const ComparisonWorkbookOptions &options, QString &savedPath,
                            const ComparisonWorkbookHost &host = {},
                            platform::Feedback &feedback = platform::noFeedback());

// Asks the desktop, through the sink, to open the file with its application, as the shell's
// "Open" verb does; false, with the reason when one is given, when nothing opened it.
bool ShellOpenFile(UserInterface &ui, const QString &path, QString *reason = nullptr);

} // namespace krv
