#pragma once

#include "frmPrint/ReportDocument.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QPrinter;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace krv {

class PrintPreview;

// Qt's filter form of a filter written "description|pattern|description|pattern|"
// ("csv檔案(*.csv)|*.csv|所有檔案|*.*|").
QString qtFileFilter(const QString &pipeFilter);

// frmPrint, "報表預覽畫面": the one window through which the department reports reach the
// user. The report run composes a ReportDocument of its own and hands it to the window, which
// it shows modally; the user pages, prints, and saves the report's lines as CSV (or XLS or
// XLSX, or the pages as PDF). The document stays the caller's and must outlive the window.
class frmPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint(ReportDocument &report, QWidget *parent = nullptr);
    ~frmPrint() override;

    ReportDocument &report() { return m_report; }
    platform::PrintDocument &vsp() { return m_report.vsp(); }
    platform::Grid &fgList() { return m_report.fgList(); }
    void ResetPage(int pvFGCols) { m_report.ResetPage(pvFGCols); }
    void AddFGLine(const QString &pvLine) { m_report.AddFGLine(pvLine); }

    // Shows the window maximised and modal; returns when the user leaves it.
    void showModal();

    // The window's actions.
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdPrint_Click();
    void cmdPrintPage_Click();
    void cmdSetupPrinter_Click();
    void cmdExit_Click();
    void cmdSaveDoc_Click();
    void cmdSaveXLS_Click();
    void cmdSaveXLSX_Click();
    void cmdSavePdf_Click();
    void cmdChart_Click();
    void vsFrame_Click();

    // Replaceable parts (tests and the program wire them):
    // the save-file dialog: Qt filter, preset name → chosen path, "" when cancelled;
    std::function<QString(const QString &filter, const QString &defaultName)> saveFileDialog;
    // the printer that printing without a dialog uses; nullptr when none is installed;
    std::function<std::unique_ptr<QPrinter>()> defaultPrinter;
    // the printer dialog (kind 2): true when the user confirms;
    std::function<bool(QPrinter &printer)> printerDialog;
    // the workbook export of the export grid into the chosen file.
    std::function<void(const platform::Grid &grid, const QString &fileName)> saveXls;
    // the .xlsx export of the export grid into the chosen file.
    std::function<void(const platform::Grid &grid, const QString &fileName)> saveXlsx;

    // The file the user picks with a filter written "description|pattern|...", offered as the
    // report's name with the type's extension (given with its dot), which a name typed without
    // one gets too; a file of the final name is replaced only when the user says so. "" when
    // cancelled.
    QString askSaveFileName(const QString &pipeFilter, const QString &extension);
    // Asks whether the file of that name is to be replaced; true on Yes.
    bool confirmReplace(const QString &fileName);

    PrintPreview *preview() const { return m_preview; }
    QFrame *vsFrame() const { return m_vsFrame; }
    QPushButton *cmdSetupPrinter() const { return m_cmdSetupPrinter; }
    QToolButton *cmdFirst() const { return m_cmdFirst; }
    QToolButton *cmdPrevious() const { return m_cmdPrevious; }
    QToolButton *cmdNext() const { return m_cmdNext; }
    QToolButton *cmdLast() const { return m_cmdLast; }
    QPushButton *cmdSaveXLS() const { return m_cmdSaveXLS; }
    // "存檔XLSX": the same sheet as "存檔XLS" in the .xlsx format; shown with it.
    QPushButton *cmdSaveXLSX() const { return m_cmdSaveXLSX; }
    QPushButton *cmdSaveDoc() const { return m_cmdSaveDoc; }
    QPushButton *cmdSavePdf() const { return m_cmdSavePdf; }
    QPushButton *cmdPrintPage() const { return m_cmdPrintPage; }
    QPushButton *cmdPrint() const { return m_cmdPrint; }
    QPushButton *cmdExit() const { return m_cmdExit; }
    // "圖表": the report's charts after its pages; shown when the report has charts, once.
    QPushButton *cmdChart() const { return m_cmdChart; }
    // The page on view over the page count ("3 / 120"); a page typed in is shown.
    QSpinBox *txtPage() const { return m_txtPage; }
    // Whole page, page width or a percentage; Ctrl and the wheel over the pages zoom too.
    QComboBox *cboZoom() const { return m_cboZoom; }

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildToolbar();
    void buildPageControls();
    void showPageCount();
    void showZoom();
    void resetView();
    void showChartButton();
    void showExportButtons(bool visible);
    void applyZoomText(const QString &text);
    void printPages(QPrinter &printer, int from, int to);
    // Writing or printing with its progress shown (a window with Cancel after a moment); a
    // cancel is said on the status line and leaves no file behind.
    void withProgress(const std::function<void(platform::Feedback &feedback)> &work);
    // The printer 列印 and 列印本頁 print on: the printer or file chosen with 指定印表機, else
    // the installed one; none, and the user told so, when there is neither.
    QPrinter *printerOrMessage();

    ReportDocument &m_report;
    std::unique_ptr<QPrinter> m_chosenPrinter;    // chosen in the printer dialog, kept for 列印
    std::unique_ptr<QPrinter> m_installedPrinter; // the installed one, asked for at each print
    platform::Feedback *m_feedback = nullptr;     // of the export or print under way
    QFrame *m_vsFrame = nullptr;
    QWidget *m_elaMin = nullptr;
    PrintPreview *m_preview = nullptr;
    QPushButton *m_cmdSetupPrinter = nullptr;
    QToolButton *m_cmdFirst = nullptr;
    QToolButton *m_cmdPrevious = nullptr;
    QToolButton *m_cmdNext = nullptr;
    QToolButton *m_cmdLast = nullptr;
    QPushButton *m_cmdSaveXLS = nullptr;
    QPushButton *m_cmdSaveXLSX = nullptr;
    QPushButton *m_cmdSaveDoc = nullptr;
    QPushButton *m_cmdSavePdf = nullptr;
    QPushButton *m_cmdPrintPage = nullptr;
    QPushButton *m_cmdPrint = nullptr;
    QPushButton *m_cmdExit = nullptr;
    QPushButton *m_cmdChart = nullptr;
    QSpinBox *m_txtPage = nullptr;
    QComboBox *m_cboZoom = nullptr;
};

} // namespace krv
