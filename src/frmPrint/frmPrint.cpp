/*
 * Builds the report preview dialog: a toolbar panel of buttons, a page field and a zoom box above
 * a PrintPreview of the report's print document, and the handlers behind them. The constructor
 * wires the preview's page and zoom signals and the document's pageReset to the toolbar, so
 * showPageCount and showZoom keep the field and box in step with the preview. Printing and every
 * save run inside guarded and then withProgress, which publishes the running Feedback in
 * m_feedback for the saveXls and saveXlsx closures. Saves get their file from askSaveFileName,
 * which uses the replaceable saveFileDialog and remembers the last folder in the program settings.
 */
#include "frmPrint/frmPrint.h"

#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "frmPrint/PrintPreview.h"
#include "frmPrint/Printing.h"
#include "frmPrint/ReportExport.h"
#include "frmPrint/SaveName.h"
#include "platform/Accessibility.h"
#include "platform/Colors.h"
#include "platform/ProgramInfo.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/UserInterface.h"
#include "platform/WindowProgress.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace krv {
namespace {

using platform::twipsToPixels;

// Toolbar geometry in twips, turned into pixels by twipsToPixels; every toolbar control shares the
// same top and height.
constexpr int kToolbarHeight = 600;
constexpr int kButtonTop = 90;
constexpr int kButtonHeight = 420;

// Settings key under which askSaveFileName stores the folder of the last file accepted for saving.
const QString kLastSaveFolderKey = QStringLiteral("LastSaveFolder");

// Filters in the pipe form that qtFileFilter converts: description and pattern pairs, each ending
// in a pipe whose empty last part the pair loop never reaches.
const QString kCsvFilter = QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|");
const QString kXlsFilter = QStringLiteral("xls檔案(*.xls)|*.xls|所有檔案|*.*|");
const QString kXlsxFilter = QStringLiteral("xlsx檔案(*.xlsx)|*.xlsx|所有檔案|*.*|");
const QString kPdfFilter = QStringLiteral("pdf檔案(*.pdf)|*.pdf|所有檔案|*.*|");

// The zoom choices besides the percentages.
const QString kWholePage = QStringLiteral("整頁");
const QString kPageWidth = QStringLiteral("頁寬");

enum class Arrow { First, Previous, Next, Last };

// The picture of a paging button: a triangle, doubled with a bar for first and last.
QIcon arrowIcon(Arrow arrow) {
    // Draws on a transparent 24-pixel square; each triangle's tip points the way the button pages,
    // with its base 9 pixels behind the tip.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x00, 0x80));
    const bool forward = arrow == Arrow::Next || arrow == Arrow::Last;
    auto triangle = [&](double tipX) {
        const double baseX = forward ? tipX - 9 : tipX + 9;
        const QPointF points[3] = {{tipX, 12}, {baseX, 4}, {baseX, 20}};
        p.drawPolygon(points, 3);
    };
    if (arrow == Arrow::Previous || arrow == Arrow::Next) {
        triangle(forward ? 17 : 7);
    } else {
        // For First and Last the triangle moves one pixel inward, and a 3-pixel-wide bar sits at
        // the outer edge, at x 17 or 4.
        triangle(forward ? 16 : 8);
        p.drawRect(forward ? QRectF(17, 4, 3, 16) : QRectF(4, 4, 3, 16));
    }
    p.end();
    return QIcon(pixmap);
}

// Converts each of the four values from twips to pixels separately.
QRect twipsRect(int left, int top, int width, int height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace

QString qtFileFilter(const QString &pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Reads the parts two at a time, description then pattern; a lone trailing part is ignored,
    // and a pair with both halves empty is skipped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            continue;
        // "*.*" means every file where the filter comes from; here it would leave out the
        // files without an extension.
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        // Qt separates the patterns of one filter with spaces where the pipe form uses semicolons.
        const QString qtPatterns = patterns.join(QLatin1Char(' '));
        // A description that already shows its patterns ("csv檔案(*.csv)") keeps them once.
        QString description = parts[i];
        const QString shown = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
        if (description.endsWith(shown)) {
            // Kept as written only when no pattern was rewritten, as with "csv檔案(*.csv)"; "x(*.*)"
            // with pattern "*.*" loses its shown pair and becomes "x (*)".
            if (qtPatterns == parts[i + 1]) {
                filters.append(description);
                continue;
            }
            description = description.chopped(shown.size()).trimmed();
        }
        // A description without shown patterns, such as "所有檔案" with "*.*", becomes "所有檔案 (*)";
        // kCsvFilter thus yields "csv檔案(*.csv);;所有檔案 (*)".
        filters.append(description + QStringLiteral(" (") + qtPatterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

frmPrint::frmPrint(ReportDocument &report, QWidget *parent) : QDialog(parent), m_report(report) {
    setWindowTitle(QStringLiteral("報表預覽畫面"));
    setObjectName(QStringLiteral("frmPrint"));
    // Fixed border, no minimise or maximise button; it opens maximised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QPalette background = palette();
    background.setColor(QPalette::Window, platform::oleColor(0x800000));
    setPalette(background);
    setAutoFillBackground(true);

    // The XLS and XLSX exports report progress to the Feedback of the withProgress call under way,
    // and to noFeedback when they are called outside one.
    saveXls = [this](const platform::Grid &grid, const QString &fileName) {
        saveReportXls(m_report.ui(), grid, fileName,
                      m_feedback ? *m_feedback : platform::noFeedback());
    };
    saveXlsx = [this](const platform::Grid &grid, const QString &fileName) {
        saveReportXlsx(m_report.ui(), grid, fileName,
                       m_feedback ? *m_feedback : platform::noFeedback());
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_vsFrame = new QFrame(this);
    m_vsFrame->setObjectName(QStringLiteral("vsFrame"));
    platform::setAccessibleRole(m_vsFrame, QAccessible::ToolBar);
    m_vsFrame->setAccessibleName(QStringLiteral("工具列"));
    m_vsFrame->setFixedHeight(twipsToPixels(kToolbarHeight));
    m_vsFrame->setFrameShape(QFrame::StyledPanel);
    m_vsFrame->setAutoFillBackground(true);
    QPalette panel = m_vsFrame->palette();
    panel.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    m_vsFrame->setPalette(panel);
    // Lets eventFilter see left clicks on the panel's free area for vsFrame_Click.
    m_vsFrame->installEventFilter(this);
    layout->addWidget(m_vsFrame);
    // Runs before m_preview exists, so the toolbar code touches the preview only inside handlers
    // that run later.
    buildToolbar();

    m_elaMin = new QWidget(this);
    m_elaMin->setObjectName(QStringLiteral("elaMin"));
    auto *area = new QVBoxLayout(m_elaMin);
    area->setContentsMargins(0, 0, 0, 0);
    m_preview = new PrintPreview(&m_report.vsp(), m_elaMin);
    m_preview->setObjectName(QStringLiteral("vsp"));
    m_preview->setAccessibleName(QStringLiteral("報表頁面"));
    area->addWidget(m_preview);
    layout->addWidget(m_elaMin, 1);
    connect(m_preview, &PrintPreview::pageChanged, this, &frmPrint::showPageCount);
    connect(m_preview, &PrintPreview::zoomChanged, this, &frmPrint::showZoom);
    resetView();
    // Every new layout of the document starts again on page 1 with the whole page in view.
    connect(&m_report, &ReportDocument::pageReset, this, &frmPrint::resetView);
    showPageCount();
    showZoom();

    // Each pageReset also shows the CSV, XLS and XLSX buttons. They are hidden from construction
    // until a reset, or until showModal finds the export ready.
    connect(&m_report, &ReportDocument::pageReset, this, [this] { showExportButtons(true); });

    saveFileDialog = [this](const QString &filter, const QString &defaultName) {
        // The replace question is asked for the name the file gets, with its extension, once
        // the dialog has answered: the dialog itself would ask about the name as typed.
        return QFileDialog::getSaveFileName(this, QString(), defaultName, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // installedPrinter gives nullptr when no printer is installed; printerOrMessage then tells the
    // user.
    defaultPrinter = [] { return installedPrinter(); };
    printerDialog = [this](QPrinter &printer) {
        // The dialog edits the given QPrinter in place, so its settings stay with that printer
        // object after the dialog closes.
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

frmPrint::~frmPrint() = default;

void frmPrint::buildToolbar() {
    // Places each button in twips on the toolbar's common row and connects it to its handler. With
    // autoDefault off, Enter in the page or zoom field does not press a button.
    auto button = [&](QPushButton *&target, const char *name, const QString &caption, int left,
                      int width, void (frmPrint::*slot)()) {
        target = new QPushButton(caption, m_vsFrame);
        target->setObjectName(QLatin1String(name));
        target->setGeometry(twipsRect(left, kButtonTop, width, kButtonHeight));
        target->setAutoDefault(false);
        connect(target, &QPushButton::clicked, this, slot);
    };
    auto picture = [&](QToolButton *&target, const char *name, const QString &tip, int left,
                       Arrow arrow, void (frmPrint::*slot)()) {
        target = new QToolButton(m_vsFrame);
        target->setObjectName(QLatin1String(name));
        target->setToolTip(tip);
        // A picture says nothing to a screen reader: the button is named by its tip.
        target->setAccessibleName(tip);
        target->setIcon(arrowIcon(arrow));
        // Every paging button is 480 twips wide.
        target->setGeometry(twipsRect(left, kButtonTop, 480, kButtonHeight));
        connect(target, &QToolButton::clicked, this, slot);
    };
    button(m_cmdSetupPrinter, "cmdSetupPrinter", QStringLiteral("指定印表機"), 90, 1770,
           &frmPrint::cmdSetupPrinter_Click);
    picture(m_cmdFirst, "cmdFirst", QStringLiteral("第一頁"), 1950, Arrow::First,
            &frmPrint::cmdFirst_Click);
    picture(m_cmdPrevious, "cmdPrevious", QStringLiteral("上一頁"), 2520, Arrow::Previous,
            &frmPrint::cmdPrevious_Click);
    picture(m_cmdNext, "cmdNext", QStringLiteral("下一頁"), 3180, Arrow::Next,
            &frmPrint::cmdNext_Click);
    picture(m_cmdLast, "cmdLast", QStringLiteral("最後一頁"), 3750, Arrow::Last,
            &frmPrint::cmdLast_Click);
    button(m_cmdSaveXLS, "cmdSaveXLS", QStringLiteral("存檔XLS"), 4440, 960,
           &frmPrint::cmdSaveXLS_Click);
    button(m_cmdSaveDoc, "cmdSaveDoc", QStringLiteral("存檔CSV"), 5460, 900,
           &frmPrint::cmdSaveDoc_Click);
    button(m_cmdPrintPage, "cmdPrintPage", QStringLiteral("列印本頁"), 6420, 1100,
           &frmPrint::cmdPrintPage_Click);
    button(m_cmdPrint, "cmdPrint", QStringLiteral("&P 列印"), 7575, 1500,
           &frmPrint::cmdPrint_Click);
    button(m_cmdExit, "cmdExit", QStringLiteral("離開"), 9150, 1000, &frmPrint::cmdExit_Click);
    button(m_cmdSavePdf, "cmdSavePdf", QStringLiteral("存檔PDF"), 10250, 900,
           &frmPrint::cmdSavePdf_Click);
    // The places up to "離開" are those the users know; the newer controls follow, narrow
    // enough that all but the chart button fit 1,000 pixels.
    button(m_cmdSaveXLSX, "cmdSaveXLSX", QStringLiteral("存檔XLSX"), 11210, 1000,
           &frmPrint::cmdSaveXLSX_Click);
    // The export buttons start hidden; showModal and pageReset decide when they appear.
    showExportButtons(false);
    buildPageControls();
    // Created after the page controls, at 12290 and 13670, so in the default creation-order tab
    // chain it comes last.
    button(m_cmdChart, "cmdChart", QStringLiteral("圖表"), 14950, 800, &frmPrint::cmdChart_Click);
    connect(&m_report, &ReportDocument::chartsChanged, this, &frmPrint::showChartButton);
    showChartButton();
}

void frmPrint::showChartButton() {
    m_cmdChart->setVisible(m_report.hasCharts());
    // Disabled once the charts have been appended, so they cannot be appended a second time.
    m_cmdChart->setEnabled(m_report.hasCharts() && !m_report.chartsAppended());
}

void frmPrint::buildPageControls() {
    m_txtPage = new QSpinBox(m_vsFrame);
    m_txtPage->setObjectName(QStringLiteral("txtPage"));
    m_txtPage->setToolTip(QStringLiteral("頁次"));
    m_txtPage->setAccessibleName(m_txtPage->toolTip());
    m_txtPage->setGeometry(twipsRect(12290, kButtonTop, 1300, kButtonHeight));
    m_txtPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A page number typed in counts when Enter is pressed or the field is left.
    m_txtPage->setKeyboardTracking(false);
    m_txtPage->installEventFilter(this);
    // Page 0 appears only when the document is empty (see showPageCount) and is not passed on to
    // the preview.
    connect(m_txtPage, &QSpinBox::valueChanged, this, [this](int page) {
        if (page >= 1)
            m_preview->setPage(page);
    });

    m_cboZoom = new QComboBox(m_vsFrame);
    m_cboZoom->setObjectName(QStringLiteral("cboZoom"));
    m_cboZoom->setToolTip(QStringLiteral("顯示比例"));
    m_cboZoom->setAccessibleName(m_cboZoom->toolTip());
    m_cboZoom->setGeometry(twipsRect(13670, kButtonTop, 1200, kButtonHeight));
    m_cboZoom->setEditable(true);
    // Where a combo box takes its name from its text, its text field and its list of choices
    // still say what they are.
    m_cboZoom->lineEdit()->setAccessibleName(m_cboZoom->toolTip());
    m_cboZoom->view()->setAccessibleName(m_cboZoom->toolTip());
    // Typed zooms are applied but never added to the list of choices.
    m_cboZoom->setInsertPolicy(QComboBox::NoInsert);
    m_cboZoom->addItems({kWholePage, kPageWidth, QStringLiteral("50%"), QStringLiteral("75%"),
                         QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    connect(m_cboZoom, &QComboBox::textActivated, this, &frmPrint::applyZoomText);
    // Enter in the text field applies what was typed, just as choosing a listed item does through
    // textActivated.
    connect(m_cboZoom->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { applyZoomText(m_cboZoom->currentText()); });

    // The count must follow changes in the document's pages as well as in the page on view.
    connect(&vsp(), &platform::PrintDocument::pagesChanged, this, &frmPrint::showPageCount);
}

void frmPrint::resetView() {
    // Every report opens on its first page, the whole page in view (80% when zoomed in).
    m_preview->setPage(1);
    m_preview->setZoom(80);
    m_preview->setZoomMode(PrintPreview::kZoomWholePage);
}

void frmPrint::showPageCount() {
    // Blocked so that setting the range and value here does not emit valueChanged and move the
    // preview again.
    const QSignalBlocker blocker(m_txtPage);
    const int pages = vsp().pageCount();
    // With no pages the range shrinks to 0 to 0 and the field shows "0 / 0", disabled.
    m_txtPage->setRange(pages > 0 ? 1 : 0, pages);
    m_txtPage->setSuffix(QStringLiteral(" / %1").arg(pages));
    m_txtPage->setValue(pages > 0 ? m_preview->page() : 0);
    m_txtPage->setEnabled(pages > 0);
}

void frmPrint::showZoom() {
    // The box's signals stay blocked while its text is set from the preview.
    const QSignalBlocker blocker(m_cboZoom);
    switch (m_preview->zoomMode()) {
    case PrintPreview::kZoomPercentage:
        m_cboZoom->setEditText(QString::number(m_preview->zoom()) + QLatin1Char('%'));
        break;
    case PrintPreview::kZoomPageWidth:
        m_cboZoom->setEditText(kPageWidth);
        break;
    // Any mode other than percentage or page width is shown as whole page.
    default:
        m_cboZoom->setEditText(kWholePage);
        break;
    }
}

void frmPrint::applyZoomText(const QString &text) {
    const QString choice = text.trimmed();
    if (choice == kWholePage) {
        m_preview->setZoomMode(PrintPreview::kZoomWholePage);
    } else if (choice == kPageWidth) {
        m_preview->setZoomMode(PrintPreview::kZoomPageWidth);
    } else {
        bool ok = false;
        // Accepts "150%", "150 %" or "150"; text such as "abc", "0" or "-5" leaves the zoom
        // unchanged.
        const int percent = QString(choice).remove(QLatin1Char('%')).trimmed().toInt(&ok);
        if (ok && percent > 0) {
            m_preview->setZoom(percent);
            m_preview->setZoomMode(PrintPreview::kZoomPercentage);
        }
    }
    // Whatever was typed, the field shows the zoom in effect.
    showZoom();
}

void frmPrint::showExportButtons(bool visible) {
    m_cmdSaveDoc->setVisible(visible);
    m_cmdSaveXLS->setVisible(visible);
    m_cmdSaveXLSX->setVisible(visible);
}

void frmPrint::showModal() {
    // Shown only when the document reports its export ready; hidden otherwise, even if a pageReset
    // had shown them.
    showExportButtons(m_report.exportReady());
    // Maximised; without a window manager to honour the state, the screen's free area is
    // given as the window's geometry as well.
    if (const QScreen *screen = this->screen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    // The keys and the wheel page through the report from the start.
    m_preview->setFocus();
    exec();
}

bool frmPrint::eventFilter(QObject *watched, QEvent *event) {
    // The panel's own click (its free area; the buttons take theirs) toggles the zoom.
    if (watched == m_vsFrame && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        vsFrame_Click();
    // In the page field too, PageUp and PageDown turn the page, not ten at a time.
    if (watched == m_txtPage && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            return m_preview->navigate(key);
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrint::keyPressEvent(QKeyEvent *event) {
    // Keys the toolbar's buttons leave alone page through the report wherever the focus is.
    if (m_preview->navigate(event->key()))
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

// Escape and the title bar's close button go through reject, so they leave the window the same way
// 離開 does.
void frmPrint::reject() {
    cmdExit_Click();
}

void frmPrint::cmdExit_Click() {
    hide();
}

void frmPrint::cmdChart_Click() {
    // A failure has been reported; whatever chart pages there are are shown all the same.
    m_report.appendCharts();
    // firstChartPage is 0 when no chart page exists, and the page on view then stays as it is.
    if (m_report.firstChartPage() > 0)
        m_preview->setPage(m_report.firstChartPage());
}

void frmPrint::vsFrame_Click() {
    // Errors while toggling are dropped, whereas the paging buttons' handlers show theirs in a
    // box.
    ignoringErrors([&] {
        m_preview->setZoomMode(m_preview->zoomMode() == PrintPreview::kZoomPercentage
                                   ? PrintPreview::kZoomWholePage
                                   : PrintPreview::kZoomPercentage);
    });
}

void frmPrint::cmdFirst_Click() {
    guarded(QStringLiteral("cmdFirst_Click"), ErrWriter::box(m_report.ui()),
            [&] { m_preview->setPage(1); });
}

void frmPrint::cmdPrevious_Click() {
    guarded(QStringLiteral("cmdPrevious_Click"), ErrWriter::box(m_report.ui()), [&] {
        // On page 1 the click does nothing.
        if (m_preview->page() > 1)
            m_preview->setPage(m_preview->page() - 1);
    });
}

void frmPrint::cmdNext_Click() {
    guarded(QStringLiteral("cmdNext_Click"), ErrWriter::box(m_report.ui()), [&] {
        // On the last page the click does nothing.
        if (m_preview->page() < vsp().pageCount())
            m_preview->setPage(m_preview->page() + 1);
    });
}

void frmPrint::cmdLast_Click() {
    guarded(QStringLiteral("cmdLast_Click"), ErrWriter::box(m_report.ui()),
            [&] { m_preview->setPage(vsp().pageCount()); });
}

void frmPrint::withProgress(const std::function<void(platform::Feedback &feedback)> &work) {
    // The progress window lives only for this call, so m_feedback points at its feedback only
    // while work runs and is cleared on every way out. A cancel ends in a message. Any other
    // exception passes on to the caller's guarded.
    platform::WindowProgress progress(this);
    m_feedback = &progress.feedback();
    try {
        work(progress.feedback());
    } catch (const platform::Canceled &) {
        m_feedback = nullptr;
        DispElaMsg(m_report.ui(), platform::canceledMessage());
        return;
    } catch (...) {
        m_feedback = nullptr;
        throw;
    }
    m_feedback = nullptr;
}

void frmPrint::printPages(QPrinter &printer, int from, int to) {
    withProgress([&](platform::Feedback &feedback) {
        // The stage counts pages from from to to inclusive, so 3 to 5 is 3 pages.
        feedback.setStage(QStringLiteral("列印"), to - from + 1, QStringLiteral("頁"));
        // The print job takes the report's header as its name, else the window title; a failed
        // Outcome becomes an error that leaves withProgress.
        const QString name = m_report.fvHeader.isEmpty() ? windowTitle() : m_report.fvHeader;
        const Outcome printed = printDocument(vsp(), printer, from, to, name, feedback);
        if (!printed)
            raiseError(errnum::kGeneral, printed.message());
    });
}

QPrinter *frmPrint::printerOrMessage() {
    // A printer chosen in the dialog wins. Otherwise the installed one is fetched anew at each
    // call and kept in m_installedPrinter, so the returned pointer stays valid after the call.
    if (m_chosenPrinter)
        return m_chosenPrinter.get();
    m_installedPrinter = defaultPrinter ? defaultPrinter() : nullptr;
    if (!m_installedPrinter)
        m_report.ui().messageBox(noPrinterMessage(), {}, BoxIcon::Warning, BoxButtons::Ok);
    return m_installedPrinter.get();
}

void frmPrint::cmdPrint_Click() {
    // The button is disabled and the UI marked busy for the whole print, and both are restored
    // once guarded returns.
    m_cmdPrint->setEnabled(false);
    m_report.ui().setBusy(true);
    guarded(QStringLiteral("cmdPrint_Click"), ErrWriter::box(m_report.ui()), [&] {
        // An empty report prints nothing and asks for no printer.
        if (vsp().pageCount() == 0)
            return;
        if (QPrinter *printer = printerOrMessage())
            printPages(*printer, 1, vsp().pageCount());
    });
    m_cmdPrint->setEnabled(true);
    m_report.ui().setBusy(false);
}

void frmPrint::cmdPrintPage_Click() {
    guarded(QStringLiteral("cmdPrintPage_Click"), ErrWriter::box(m_report.ui()), [&] {
        if (vsp().pageCount() == 0)
            return;
        if (QPrinter *printer = printerOrMessage())
            printPages(*printer, m_preview->page(), m_preview->page());
    });
}

void frmPrint::cmdSetupPrinter_Click() {
    guarded(QStringLiteral("cmdSetupPrinter_Click"), ErrWriter::box(m_report.ui()), [&] {
        if (vsp().pageCount() == 0)
            return;
        // The dialog starts from the printer chosen before, else from the installed one;
        // without an installed printer it still offers printing into a file.
        std::unique_ptr<QPrinter> offered;
        if (!m_chosenPrinter) {
            offered = defaultPrinter ? defaultPrinter() : nullptr;
            if (!offered)
                offered = std::make_unique<QPrinter>(QPrinter::HighResolution);
        }
        // offered is filled only when no printer was chosen before, so exactly one of the two is
        // set here.
        QPrinter &printer = m_chosenPrinter ? *m_chosenPrinter : *offered;
        // Cancelling keeps any earlier choice unchanged and discards the offered printer.
        if (!printerDialog || !printerDialog(printer))
            return;
        // What the user chose is where 列印 and 列印本頁 print from now on.
        if (offered)
            m_chosenPrinter = std::move(offered);
        // Confirming the dialog also prints the whole report at once.
        printPages(*m_chosenPrinter, 1, vsp().pageCount());
    });
}

QString frmPrint::askSaveFileName(const QString &pipeFilter, const QString &extension) {
    if (!saveFileDialog)
        return {};
    // The dialog opens in the folder the user saved into last (kept for the next start as
    // well); the first time, and when that folder is gone, in the site's report folder.
    QString preset =
        offeredSaveName(m_report.defaultExportName(), extension,
                        platform::GetProgramSetting(kLastSaveFolderKey), platform::reportFolder());
    const QString filter = qtFileFilter(pipeFilter);
    for (;;) {
        // Each round offers preset; after a refused replace, preset is the refused name with its
        // extension.
        const QString chosen = saveFileDialog(filter, preset);
        if (chosen.isEmpty())
            return {};
        // With extension ".csv", "月報" becomes "月報.csv", while "r.CSV" stays as typed.
        const QString fileName = withFileExtension(chosen, extension);
        // No: the dialog again, on the name that was refused.
        if (QFileInfo::exists(fileName) && !confirmReplace(fileName)) {
            preset = fileName;
            continue;
        }
        // Only an accepted name stores its folder; a cancelled dialog leaves the setting as it
        // was.
        platform::SaveProgramSetting(kLastSaveFolderKey, QFileInfo(fileName).absolutePath());
        return fileName;
    }
}

bool frmPrint::confirmReplace(const QString &fileName) {
    return m_report.ui().messageBox(QStringLiteral("檔案已經存在：") +
                                        QDir::toNativeSeparators(fileName) +
                                        QStringLiteral("\n要取代它嗎?"),
                                    {}, BoxIcon::Warning, BoxButtons::YesNo) == BoxAnswer::Yes;
}

void frmPrint::cmdSaveDoc_Click() {
    guarded(QStringLiteral("frmPrint_cmdSaveDoc_Click"), ErrWriter::box(m_report.ui()), [&] {
        const QString fileName = askSaveFileName(kCsvFilter, QStringLiteral(".csv"));
        if (fileName.isEmpty())
            return;
        withProgress([&](platform::Feedback &feedback) {
            startWriting(feedback, ReportFile::Csv, fgList().rows());
            try {
                m_report.saveCsv(fileName, feedback);
            } catch (const platform::CsvUnmappable &refusal) {
                // Not a failure of the program: the report holds what the code page cannot.
                m_report.ui().messageBox(refusal.info().description, {}, BoxIcon::Warning,
                                         BoxButtons::Ok);
            }
        });
    });
}

void frmPrint::cmdSaveXLS_Click() {
    guarded(QStringLiteral("frmPrint_cmdSaveXLS_Click"), ErrWriter::box(m_report.ui()), [&] {
        // Without an XLS exporter the user is told so; the XLSX button instead does nothing,
        // without a message.
        if (!saveXls) {
            m_report.ui().messageBox(QStringLiteral("這個版本沒有XLS輸出。"), {}, BoxIcon::Warning,
                                     BoxButtons::Ok);
            return;
        }
        // A report longer than a sheet is refused before a file is asked for.
        if (const auto refusal = reportXlsRefusal(fgList())) {
            reportXlsFailure(m_report.ui(), *refusal);
            return;
        }
        const QString fileName = askSaveFileName(kXlsFilter, QStringLiteral(".xls"));
        if (fileName.isEmpty())
            return;
        withProgress([&](platform::Feedback &feedback) {
            startWriting(feedback, ReportFile::Xls, fgList().rows());
            // saveXls takes its progress from m_feedback, which withProgress has set, rather than
            // from the feedback passed in here.
            saveXls(fgList(), fileName);
        });
    });
}

void frmPrint::cmdSaveXLSX_Click() {
    guarded(QStringLiteral("frmPrint_cmdSaveXLSX_Click"), ErrWriter::box(m_report.ui()), [&] {
        // Without an exporter the click does nothing, without a message.
        if (!saveXlsx)
            return;
        const QString fileName = askSaveFileName(kXlsxFilter, QStringLiteral(".xlsx"));
        if (fileName.isEmpty())
            return;
        withProgress([&](platform::Feedback &feedback) {
            startWriting(feedback, ReportFile::Xlsx, fgList().rows());
            saveXlsx(fgList(), fileName);
        });
    });
}

void frmPrint::cmdSavePdf_Click() {
    guarded(QStringLiteral("frmPrint_cmdSavePdf_Click"), ErrWriter::box(m_report.ui()), [&] {
        // An empty report saves no PDF and asks for no file.
        if (vsp().pageCount() == 0)
            return;
        const QString fileName = askSaveFileName(kPdfFilter, QStringLiteral(".pdf"));
        if (fileName.isEmpty())
            return;
        withProgress([&](platform::Feedback &feedback) {
            // Progress for the PDF counts pages, while the other formats count grid rows.
            startWriting(feedback, ReportFile::Pdf, vsp().pageCount());
            const Outcome saved = m_report.savePdf(fileName, feedback);
            // A failed save is raised as kPathNotFound with the Outcome's message, which guarded
            // shows in a box.
            if (!saved)
                raiseError(errnum::kPathNotFound, saved.message());
        });
    });
}

} // namespace krv
