#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace krv {

namespace platform {
class Grid;
}
class ReportDocument;
class SqlText;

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
};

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

// The first column of the row whose text equals the key, compared in upper case; −1 when
// none does or the grid has no columns.
int fmKRV0402_FindFGCol(const platform::Grid &grid, const QString &key, int row);

// The chosen stores as they enter the SQL ('A01','A02', bound) and as the header line shows
// them (A01,A02: the quoted list without its single quotes).
QString storeHeaderList(const QStringList &stores);

// The departments a report walks: every row when "all" is ticked, else the selected ones.
QList<Department> chosenDepartments(const DeptReportInputs &inputs);

// The date checks every department report starts with. On success the storage forms are
// set; otherwise the status line shows "請輸入統計日期" or "統計日期輸入錯誤".
bool checkReportDates(const DeptReportInputs &inputs, QString &dateB, QString &dateE);

} // namespace krv
