#pragma once

#include "fmKRV0402/Comparison.h"
#include "fmKRV0402/ComparisonPeriods.h"
#include "fmKRV0402/DeptReports.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace krv {

namespace platform {
class Feedback;
class Grid;
class GridView;
class StatusPanel;
class WindowProgress;
} // namespace platform
class DateField;
class fmMenuDisp;
class fmStoreDisp;
class frmFgDate;
struct Session;

// fmKRV0402, "區間產品銷售比較表": the program's main window. It gathers the inputs of every
// report (dates, stores, departments, options), starts the reports, and keeps the result grids.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The window works for the session: its user, connection, date style and letterhead.
    explicit MainWindow(const Session &session, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The load processing runs once, the first time start-up touches the window: it shows
    // the window, lets pending events run and initialises it.
    void ensureLoaded();
    bool isLoaded() const { return m_loaded; }
    void InitForm();
    // Empties every text box whose name begins with "txt" or "cbo".
    static void ClearForm(QWidget *form);

    // The status line elaMsg.
    void setStatusText(const QString &text);
    void setStatusFlood(int percent);
    QString statusText() const;

    // What the department reports read from the window.
    DeptReportInputs deptReportInputs() const;
    // What the period comparison reads from the window.
    ComparisonInputs comparisonInputs() const;

    // The window's store and menu item pickers and its calendar: each made at its first use, a
    // child of the window, and afterwards only hidden and shown again (a picker keeps its list
    // and marks between uses).
    fmStoreDisp &storePicker();
    fmMenuDisp &menuPicker();
    frmFgDate &calendar();

    // Event handlers.
    void cmdExit_Click();
    void cmdSelectStore_Click();
    // The buttons of the department reports, one kind each.
    void printReport(const ReportKind &kind);
    void cmdEXECMenuItem_Click();
    void chkAutoSave_Click();
    void chkRptBDispQty0_Click();
    void elaMsg_Click();
    // The comparison period choice: the comparison's fields filled from the base period's.
    void fillComparisonPeriod(PeriodRule rule);

    // Replaceable parts (the program wires them, tests answer them):
    // ends the program (the exit question answered Yes);
    std::function<void()> endProgram;
    // the store picker filling fgStore; the calendar, opened at a date (at the month it showed
    // last when the date is not valid), returning the picked date in display form.
    std::function<bool(platform::Grid &fgStore)> selectStores;
    std::function<bool(const QDate &start, QString &picked)> pickDate;
    // the menu item picker: false when cancelled, else the chosen item names in list order.
    ItemPicker selectMenuItems;
    // shows the composed report in the preview and waits until the user leaves it.
    std::function<void(ReportDocument &report)> showReportPreview;

    // Controls by their names.
    DateField *txtDateB = nullptr;
    DateField *txtDateE = nullptr;
    DateField *txtDateBB = nullptr;
    DateField *txtDateEE = nullptr;
    DateField *txtDeptDateB = nullptr;
    DateField *txtDeptDateE = nullptr;
    platform::GridView *fgStore = nullptr;
    platform::GridView *fgDept = nullptr;
    platform::GridView *fgList = nullptr;
    platform::GridView *fgSum = nullptr;
    platform::GridView *fgMenuItem = nullptr;
    QTabWidget *tabPage = nullptr;
    QPushButton *cmdSelectStore = nullptr;
    QPushButton *cmdPrintRptB = nullptr;
    QPushButton *cmdPrintRptC = nullptr;
    QPushButton *cmdPrintD = nullptr;
    QPushButton *cmdPrintRptE = nullptr;
    QPushButton *cmdEXECMenuItem = nullptr;
    QPushButton *cmdExit = nullptr;
    // Beside the comparison's fields, one button per rule ("上期", "去年同期", "去年同週日").
    QPushButton *periodButton(PeriodRule rule) const;
    QRadioButton *optByAmt = nullptr;
    QRadioButton *optByQty = nullptr;
    QRadioButton *optQty = nullptr;
    QRadioButton *optAmt = nullptr;
    QCheckBox *chkRptBDispQty0 = nullptr;
    QCheckBox *chkSelectAllDept = nullptr;
    QCheckBox *chkAutoSave = nullptr;
    QLabel *lblHead0 = nullptr;
    QLabel *lblHead1 = nullptr;
    QLabel *lblHead2 = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *Label7 = nullptr;
    QGroupBox *FrameMenuItem1 = nullptr;
    platform::StatusPanel *elaMsg = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const Session &m_session;
    QPointer<fmStoreDisp> m_storePicker;
    QPointer<fmMenuDisp> m_menuPicker;
    QPointer<frmFgDate> m_calendar;
    QList<QPair<PeriodRule, QPushButton *>> m_periodButtons;
    void buildHeader(QWidget *band);
    QWidget *buildStorePanel();
    QWidget *buildDeptPage();
    QWidget *buildPeriodPage();
    QHBoxLayout *buildPeriodChoice(QWidget *box);
    QWidget *buildResultPage();
    QWidget *buildStatusBar();
    void nameForScreenReaders();
    void giveAltKeys();
    void Form_Load();
    void openCalendar(DateField *field);
    void clearStatusIfShowing(const QString &message);
    // A new action starts: what the last one said no longer stands.
    void clearStatus();
    // Runs a department report: the window is busy and disabled from the end of its checks
    // until the preview has been left, and always usable again afterwards.
    // The comparison and its workbook, reporting to the progress of the button's run.
    void runComparison(platform::WindowProgress &progress);
    // The report reports its progress to the feedback it is given, which shows it in a progress
    // window with Cancel; a cancelled report is said so on the status line.
    // The composed document is shown in the preview.
    void
    runDeptReport(ReportDocument &document,
                  const std::function<ReportOutcome(const DeptReportInputs &, platform::Feedback &,
                                                    const ReportHost &)> &report);

    bool m_loaded = false;
};

} // namespace krv
