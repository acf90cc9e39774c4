/*
 * Qt Test cases that drive the frmPrint report preview window end to end. Each case builds a
 * ReportDocument over a RecordingUi, which records the message boxes and confirmations the window
 * raises. The case composes a sample department-sales report with compose(), then presses toolbar
 * buttons, sends keys or turns the wheel. It then checks the page on view, the zoom, the printed
 * PDFs and the exported files. init() gives each case a fresh temporary site and error log, and
 * cleanup() drops them. Printers, the printer dialog, the save dialog and the XLS writer are
 * replaced through the window's defaultPrinter, printerDialog, saveFileDialog and saveXls hooks,
 * while a few cases drive Qt's real file dialog through timers.
 */
#include "basBase/Log.h"
#include "common/AccessibleNames.h"
#include "common/TestSupport.h"
#include "frmPrint/PrintPreview.h"
#include "frmPrint/Printing.h"
#include "frmPrint/frmPrint.h"
#include "platform/Fonts.h"
#include "platform/SettingsStore.h"
#include "platform/Translations.h"
#include "platform/Twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using krv::frmPrint;
using krv::ReportDocument;

namespace {
// The customer the pages are stamped for.
const krv::Letterhead kLetterhead{QStringLiteral("美味餐飲"), {}};

// Four columns, matching the four fields of kCaption and of each line compose() writes; the '|'
// and ';' in these strings are the separators that compose() sets with setTableSeparators.
const QString kLayout = QStringLiteral("<1200|>900|>900|>1100;");
const QString kCaption = QStringLiteral("部門|A01|A02|合計;");

// A report of `lines` department rows composed into the window, as report C does it.
void compose(frmPrint &window, int lines) {
    // A second compose() on the same window replaces the earlier report rather than adding to it:
    // chartButtonAddsThePagesOnce is back to one page after composing again.
    window.ResetPage(4);
    window.report().fvHeader = QStringLiteral("部門銷售金額統計表");
    // Each row drawn on the pages is also passed to AddFGLine, which fills fgList(), the grid the
    // CSV, XLS and XLSX exports write; compose() therefore leaves three heading rows (title, date
    // line, caption) before the department lines.
    window.AddFGLine(window.report().fvHeader);
    window.report().fvProgID = QStringLiteral("KRV0402(C)");
    auto &vsp = window.vsp();
    vsp.setFontName(QStringLiteral("新細明體"));
    vsp.setOrientation(0);
    vsp.setTableSeparators(QStringLiteral("|;"));
    // All text goes between startDoc and endDoc; with these fonts 0 or a few lines fit one page
    // and 120 lines make three, counts that many cases rely on.
    vsp.startDoc();
    vsp.setFontSize(12);
    vsp.setTextAlign(6);
    vsp.paragraph(QStringLiteral("統計日期：2024/01/01 - 2024/01/31"));
    window.AddFGLine(QStringLiteral("統計日期：2024/01/01 - 2024/01/31"));
    // Leaves 200 twips of space below the date line before the table starts.
    vsp.setCurrentY(vsp.currentY() + 200);
    vsp.setFontSize(10);
    vsp.setTextAlign(7);
    vsp.addTable(kLayout, {}, kCaption, {}, QColor(Qt::yellow), true);
    window.AddFGLine(kCaption);
    for (int i = 0; i < lines; ++i) {
        // The department number makes each line distinct, and the amounts hold commas, so the CSV
        // export has to quote them (see csvExport).
        const QString line = QStringLiteral("部門%1|1,000|2,000|3,000;").arg(i);
        vsp.addTable(kLayout, kCaption, line, QColor(Qt::yellow), {}, true);
        window.AddFGLine(line);
    }
    vsp.endDoc();
}

// A printer that prints into a PDF file, standing in for the installed one.
std::function<std::unique_ptr<QPrinter>()> pdfPrinter(const QString &path) {
    // A new printer is made on each call, and each print job writes the one PDF path;
    // printsWhereTheDialogChose relies on a later job replacing the earlier file when it counts
    // pages again.
    return [path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    };
}

// A turn of the mouse wheel over the page: notches of 120, positive away from the user. Sent
// to the view behind the page, where a real turn over the page arrives (an event sent by a
// program is not passed on to the parents).
void turnWheel(krv::PrintPreview *preview, int delta, Qt::KeyboardModifiers modifiers = {}) {
    QWidget *viewport = preview->viewport();
    // The centre of the viewport in its own coordinates, so the event lands over the page whatever
    // the window size.
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // No pixel delta, and a vertical angle delta of `delta` eighths of a degree, where 120 is one
    // notch; -120 therefore means one notch toward the user, which turns to the next page in
    // wheelTurnsPagesInWholePageView.
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// Counts pixels whose grey level is below 96 out of 255 and treats them as ink;
// previewShowsThePages asks for more than 2000 such pixels before it accepts that a page shows
// text.
int darkPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96)
                ++count;
    return count;
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies rows, and the slot of the
// same name without that suffix runs once per row, reading the values with QFETCH.
class TestFrmPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all cases, installing the platform font substitutions that the drawn and
    // printed pages use.
    void initTestCase() { krv::platform::installFontSubstitutions(); }
    void init();
    void cleanup();
    void windowAndToolbar();
    void namedForScreenReaders();
    void exportButtonsAppearWithAReport();
    void escapeHidesTheWindow();
    void previewShowsThePages();
    void navigation_data();
    void navigation();
    void pageStaysInRange_data();
    void pageStaysInRange();
    void eachReportOpensOnItsFirstWholePage();
    void zoomToggleOnThePanel();
    void pageCounterAndJump();
    void keysTurnPages_data();
    void keysTurnPages();
    void keysScrollAZoomedPageFirst();
    void wheelTurnsPagesInWholePageView();
    void wheelScrollsWhenZoomed();
    void ctrlWheelZooms();
    void zoomControl_data();
    void zoomControl();
    void printWholeDocument();
    void printPageOnView();
    void noPrinterSaysSo();
    void setupPrinter_data();
    void setupPrinter();
    void csvExport();
    void csvExportIn950();
    void csvExportCancelled();
    void csvExportFailure();
    void xlsHook();
    void xlsRowLimitBeforeTheDialog_data();
    void xlsRowLimitBeforeTheDialog();
    void xlsxButtonLooksLikeItsNeighbours();
    void xlsxExportHasTheXlsRows();
    void pdfExport();
    void chartButtonAddsThePagesOnce();
    void saveButtonsKeepTheEarlierFile_data();
    void saveButtonsKeepTheEarlierFile();
    void fileFilter_data();
    void fileFilter();
    void saveDialogOpensWhereLastSaved();
    void saveDialogSpeaksChinese();
    void savedFilesCarryTheirExtension_data();
    void savedFilesCarryTheirExtension();
    void everyTypeKeepsItsOwnFile();
    void replaceAskedForTheFinalName_data();
    void replaceAskedForTheFinalName();
    void realDialogAsksOnceForTheFinalName_data();
    void realDialogAsksOnceForTheFinalName();
    void printsWhereTheDialogChose_data();
    void printsWhereTheDialogChose();

private:
    // A temporary site made anew for each case; its root, report and log folders take every file
    // the cases write.
    std::unique_ptr<krv::test::TempSite> m_site;
    // The recording UI: boxes and confirms hold what the window said, answers queues the replies
    // to give, and busyNow tells whether the busy state is still on.
    std::unique_ptr<krv::test::RecordingUi> m_ui;
};

void TestFrmPrint::init() {
    m_site = std::make_unique<krv::test::TempSite>();
    m_ui = std::make_unique<krv::test::RecordingUi>();
    // Keeps the normal log, but sends error reports to this case's own log folder, where
    // csvExportFailure reads them back with readAnsi.
    krv::setLogFiles({krv::logFiles().log, m_site->log() + QStringLiteral("/KRV0402.ERR")});
}

void TestFrmPrint::cleanup() {
    m_ui.reset();
    m_site.reset();
}

void TestFrmPrint::windowAndToolbar() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    QCOMPARE(window.windowTitle(), QStringLiteral("報表預覽畫面"));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(0x00, 0x00, 0x80));
    // At 96 dpi, 1440 twips to the inch make 15 twips a pixel, so 600 twips are 40 pixels.
    QCOMPARE(window.vsFrame()->height(), 40); // 600 twips
    struct Expected {
        QAbstractButton *button;
        const char *text;
        int left;
    };
    // Each toolbar button with its caption and its left edge in twips; the picture buttons
    // (QToolButton) carry the caption as their tip instead of as text.
    const Expected buttons[] = {
        {window.cmdSetupPrinter(), "指定印表機", 90}, {window.cmdFirst(), "第一頁", 1950},
        {window.cmdPrevious(), "上一頁", 2520},       {window.cmdNext(), "下一頁", 3180},
        {window.cmdLast(), "最後一頁", 3750},         {window.cmdSaveXLS(), "存檔XLS", 4440},
        {window.cmdSaveDoc(), "存檔CSV", 5460},       {window.cmdPrintPage(), "列印本頁", 6420},
        {window.cmdPrint(), "&P 列印", 7575},         {window.cmdExit(), "離開", 9150},
        {window.cmdSavePdf(), "存檔PDF", 10250},      {window.cmdSaveXLSX(), "存檔XLSX", 11210},
    };
    for (const Expected &e : buttons) {
        const QString text = QString::fromUtf8(e.text);
        const bool picture = qobject_cast<QToolButton *>(e.button) != nullptr;
        QCOMPARE(picture ? e.button->toolTip() : e.button->text(), text);
        // Left edges are compared after the twips-to-pixels conversion; for example, 90 twips are
        // 6 pixels at 15 twips a pixel.
        QCOMPARE(e.button->x(), krv::platform::twipsToPixels(e.left));
        QCOMPARE(e.button->y(), 6);
        // A picture button has only its tip for a caption, so it must at least show an icon.
        if (picture)
            QVERIFY(!e.button->icon().isNull());
    }
}

// Every control of the toolbar says what it does: the picture buttons by their tips, the page
// field and the zoom choice (with its text field and its list) by theirs.
void TestFrmPrint::namedForScreenReaders() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    // ResetPage brings up the export buttons (see exportButtonsAppearWithAReport), so the naming
    // check covers the toolbar as it looks with a report.
    report.ResetPage(3);
    QCOMPARE(krv::test::unnamedReachableControls(&window), QStringList());
    const std::pair<QWidget *, QString> names[] = {
        {window.cmdFirst(), QStringLiteral("第一頁")},
        {window.cmdPrevious(), QStringLiteral("上一頁")},
        {window.cmdNext(), QStringLiteral("下一頁")},
        {window.cmdLast(), QStringLiteral("最後一頁")},
        {window.txtPage(), QStringLiteral("頁次")},
        {window.cboZoom()->lineEdit(), QStringLiteral("顯示比例")},
        {window.cboZoom()->view(), QStringLiteral("顯示比例")},
        {window.preview(), QStringLiteral("報表頁面")},
        {window.vsFrame(), QStringLiteral("工具列")},
    };
    for (const auto &[widget, name] : names)
        QCOMPARE(krv::test::accessibleName(widget), name);
    // The panel also presents itself in the toolbar role, not as a plain frame.
    QCOMPARE(krv::test::accessibleRole(window.vsFrame()), QAccessible::ToolBar);
}

void TestFrmPrint::exportButtonsAppearWithAReport() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    // Visibility is checked only on a shown window, because isVisible is false for every child of
    // a hidden one.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.cmdSaveDoc()->isVisible());
    QVERIFY(!window.cmdSaveXLS()->isVisible());
    QVERIFY(!window.cmdSaveXLSX()->isVisible());
    // ResetPage alone, with nothing composed, is enough to bring up all three export buttons.
    window.ResetPage(3);
    QVERIFY(window.cmdSaveDoc()->isVisible());
    QVERIFY(window.cmdSaveXLS()->isVisible());
    QVERIFY(window.cmdSaveXLSX()->isVisible());
}

void TestFrmPrint::escapeHidesTheWindow() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 3);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    // Hidden, not gone: the document is still there for the next showing.
    QCOMPARE(window.vsp().pageCount(), 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // 離開 likewise leaves the window hidden rather than visible.
    window.cmdExit()->click();
    QVERIFY(!window.isVisible());
}

void TestFrmPrint::previewShowsThePages() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    // A fixed window size keeps the fitted page and the pixel counts comparable between runs.
    window.resize(1000, 800);
    compose(window, 120);
    // At least two pages, so the 下一頁 button has a page to go to.
    QVERIFY(window.vsp().pageCount() >= 2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *canvas = window.preview()->canvas();
    // Grabbed only after the window is exposed, so the canvas has been laid out and painted.
    const QImage first = canvas->grab().toImage();
    // Mode 3: the whole page fits into the preview area.
    QVERIFY(canvas->width() <= window.preview()->viewport()->width());
    QVERIFY(canvas->height() <= window.preview()->viewport()->height());
    QVERIFY2(darkPixels(first) > 2000, "the page shows no text");
    window.cmdNext()->click();
    QApplication::processEvents();
    const QImage second = canvas->grab().toImage();
    // A different image shows that the canvas repainted with the second page rather than keeping
    // the first.
    QVERIFY(second != first);
    QVERIFY(darkPixels(second) > 2000);
}

void TestFrmPrint::navigation_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expected");
    // 0 lines: one page; 120 lines: three pages.
    QTest::newRow("one page, previous") << 0 << 1 << "previous" << 1;
    QTest::newRow("one page, next") << 0 << 1 << "next" << 1;
    // Next on the last page and previous on the first leave the page where it is, and no message
    // is raised (checked at the end of navigation).
    QTest::newRow("last page, next") << 120 << 3 << "next" << 3;
    QTest::newRow("first page, previous") << 120 << 1 << "previous" << 1;
    QTest::newRow("middle, previous") << 120 << 2 << "previous" << 1;
    QTest::newRow("middle, next") << 120 << 2 << "next" << 3;
    QTest::newRow("first") << 120 << 3 << "first" << 1;
    QTest::newRow("last") << 120 << 1 << "last" << 3;
}

void TestFrmPrint::navigation() {
    QFETCH(int, lines);
    QFETCH(int, startPage);
    QFETCH(QString, button);
    QFETCH(int, expected);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, lines);
    // Guards the data rows, whose start and expected pages assume exactly one page or exactly
    // three.
    QCOMPARE(window.vsp().pageCount(), lines == 0 ? 1 : 3);
    // setPage puts the start page on view directly, without going through the buttons under test.
    window.preview()->setPage(startPage);
    QToolButton *target = button == u"first"      ? window.cmdFirst()
                          : button == u"previous" ? window.cmdPrevious()
                          : button == u"next"     ? window.cmdNext()
                                                  : window.cmdLast();
    target->click();
    QCOMPARE(window.preview()->page(), expected);
    // Running out of pages is silent: no message box is recorded.
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestFrmPrint::pageStaysInRange_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("expected");
    // -1 lines: nothing composed yet. 120 lines: three pages.
    QTest::newRow("no pages yet") << -1 << 5 << 1;
    QTest::newRow("beyond the last") << 120 << 9 << 3;
    QTest::newRow("before the first") << 120 << 0 << 1;
    QTest::newRow("within") << 120 << 2 << 2;
}

void TestFrmPrint::pageStaysInRange() {
    QFETCH(int, lines);
    QFETCH(int, asked);
    QFETCH(int, expected);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    if (lines >= 0)
        compose(window, lines);
    // setPage keeps the page within 1..pageCount, and the page reads back as 1 when there are no
    // pages: asking for 9 of 3 gives 3, and asking for 0 gives 1.
    window.preview()->setPage(asked);
    QCOMPARE(window.preview()->page(), expected);
}

// The page on view and the zoom are the window's, not the document's: a report reset or a
// document started anew opens on its first page, the whole page in view.
void TestFrmPrint::eachReportOpensOnItsFirstWholePage() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    krv::PrintPreview *preview = window.preview();
    QCOMPARE(preview->page(), 1);
    QCOMPARE(preview->zoom(), 80);
    QCOMPARE(preview->zoomMode(), krv::PrintPreview::kZoomWholePage);

    compose(window, 120);
    // Each of the three view settings is moved off its default before the reset, so each
    // comparison below proves a reset rather than an untouched value.
    preview->setZoom(150);
    preview->setZoomMode(krv::PrintPreview::kZoomPercentage);
    preview->setPage(2);
    // The reset is called on the report, not on the window; the window follows it back to its
    // defaults, including the text of the zoom box.
    report.ResetPage(4);
    QCOMPARE(preview->page(), 1);
    QCOMPARE(preview->zoom(), 80);
    QCOMPARE(preview->zoomMode(), krv::PrintPreview::kZoomWholePage);
    QCOMPARE(window.cboZoom()->currentText(), QStringLiteral("整頁"));

    compose(window, 120);
    preview->setPage(3);
    // Restarting the document directly through vsp() also sends the view back to page 1, and the
    // page field follows.
    report.vsp().startDoc();
    QCOMPARE(preview->page(), 1);
    QCOMPARE(window.txtPage()->value(), 1);
}

void TestFrmPrint::zoomToggleOnThePanel() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    window.resize(1000, 800);
    compose(window, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // 3 is the whole-page mode, compared with kZoomWholePage in
    // eachReportOpensOnItsFirstWholePage.
    QCOMPARE(window.preview()->zoomMode(), 3);
    // A point near the panel's right edge with no child under it, as childAt confirms, so the
    // click reaches the panel itself.
    const QPoint freeArea(window.vsFrame()->width() - 5, 20);
    QVERIFY(window.vsFrame()->childAt(freeArea) == nullptr);
    QTest::mouseClick(window.vsFrame(), Qt::LeftButton, {}, freeArea);
    // The first click switches to mode 0, a percentage zoom at the 80 percent the window started
    // with.
    QCOMPARE(window.preview()->zoomMode(), 0);
    // Pixels per twip at 80 percent is logical DPI over 1440 twips per inch, times 0.8; at 96 dpi
    // that is 96 / 1440 × 0.8 ≈ 0.0533.
    const double expected = window.preview()->logicalDpiX() / 1440.0 * 0.8;
    QVERIFY(qAbs(window.preview()->pixelsPerTwip() - expected) < 1e-9);
    // A second click returns to whole-page view.
    QTest::mouseClick(window.vsFrame(), Qt::LeftButton, {}, freeArea);
    QCOMPARE(window.preview()->zoomMode(), 3);
    // A click on a button is the button's, not the panel's.
    window.cmdFirst()->click();
    // Both click() and a real mouse press on 第一頁 are tried, and neither may switch the zoom.
    QTest::mouseClick(window.cmdFirst(), Qt::LeftButton);
    QCOMPARE(window.preview()->zoomMode(), 3);
}

void TestFrmPrint::printWholeDocument() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 120);
    // The PDF goes inside the temporary site, so it is removed with the site in cleanup().
    const QString path = m_site->root() + QStringLiteral("/printed.pdf");
    // defaultPrinter is the hook the print buttons use to get a printer; here it hands them a PDF
    // printer writing to the given path.
    window.defaultPrinter = pdfPrinter(path);
    window.cmdPrint()->click();
    QCOMPARE(krv::test::pdfPageCount(path), 3);
    // After printing, the button is enabled again and the busy state is off.
    QVERIFY(window.cmdPrint()->isEnabled());
    QVERIFY(!m_ui->busyNow);
    QVERIFY(m_ui->boxes.isEmpty());
    // pdftotext with -f 3 extracts page 3 alone to standard output ('-'); its footer must read
    // 頁次:3/3, so page numbers count against the whole document.
    const QString last = krv::test::toolOutput(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QStringLiteral("3"), path, QStringLiteral("-")});
    QVERIFY2(last.contains(QStringLiteral("頁次:3/3")), qPrintable(last));
}

void TestFrmPrint::printPageOnView() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 120);
    const QString path = m_site->root() + QStringLiteral("/page.pdf");
    window.defaultPrinter = pdfPrinter(path);
    // With page 2 on view, 列印本頁 prints that one page, and its footer still counts against the
    // three-page report.
    window.preview()->setPage(2);
    window.cmdPrintPage()->click();
    QCOMPARE(krv::test::pdfPageCount(path), 1);
    const QString text =
        krv::test::toolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("頁次:2/3")), qPrintable(text));
}

void TestFrmPrint::noPrinterSaysSo() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 3);
    // An empty pointer means no printer is installed.
    window.defaultPrinter = [] { return std::unique_ptr<QPrinter>(); };
    window.cmdPrint()->click();
    QCOMPARE(m_ui->boxes.size(), 1);
    // The single message mentions 印表機, and the button and busy state are restored even though
    // nothing printed.
    QVERIFY(m_ui->boxes[0].text.contains(QStringLiteral("印表機")));
    QVERIFY(window.cmdPrint()->isEnabled());
    QVERIFY(!m_ui->busyNow);
    // 列印本頁 meets the same lack of a printer and says so once more.
    window.cmdPrintPage()->click();
    QCOMPARE(m_ui->boxes.size(), 2);
}

void TestFrmPrint::setupPrinter_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("printedPages");
    // -1 lines means no document at all (page count 0), so the dialog is not even shown;
    // printedPages -1 means no PDF file is expected.
    QTest::newRow("no pages: no dialog") << -1 << true << 0 << -1;
    QTest::newRow("cancelled: nothing printed") << 120 << false << 1 << -1;
    QTest::newRow("confirmed: every page") << 120 << true << 1 << 3;
}

void TestFrmPrint::setupPrinter() {
    QFETCH(int, lines);
    QFETCH(bool, confirm);
    QFETCH(int, dialogs);
    QFETCH(int, printedPages);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    if (lines >= 0)
        compose(window, lines);
    QCOMPARE(window.vsp().pageCount(), lines < 0 ? 0 : 3);
    const QString path = m_site->root() + QStringLiteral("/chosen.pdf");
    // No installed printer, so any PDF must come from the printer that the dialog set up.
    window.defaultPrinter = [] { return std::unique_ptr<QPrinter>(); };
    int shown = 0;
    // The dialog hook gets the window's printer, points it at a PDF file and returns whether the
    // user confirmed.
    window.printerDialog = [&](QPrinter &printer) {
        ++shown;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return confirm;
    };
    // Confirming the dialog prints the whole report straight away: three pages for 120 lines.
    window.cmdSetupPrinter()->click();
    QCOMPARE(shown, dialogs);
    // -1 when no file was written, so it can be compared with the data row.
    QCOMPARE(QFile::exists(path) ? krv::test::pdfPageCount(path) : -1, printedPages);
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestFrmPrint::csvExport() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 5);
    // A Chinese file name, so writing through a non-ASCII path is covered as well.
    const QString path = m_site->root() + QStringLiteral("/部門.csv");
    QString filter;
    QString preset;
    // The hook receives the Qt filter and the full name offered, and returns the chosen path; an
    // empty string is a cancel (see csvExportCancelled).
    window.saveFileDialog = [&](const QString &f, const QString &name) {
        filter = f;
        preset = name;
        return path;
    };
    window.cmdSaveDoc()->click();
    // The pipe-style filter arrives converted, as fileFilter checks in detail.
    QCOMPARE(filter, QStringLiteral("csv檔案(*.csv);;所有檔案 (*)"));
    // The first time in the site's report folder, the name with the type's extension.
    QCOMPARE(preset, QDir::toNativeSeparators(m_site->report() + "/部門銷售金額統計表.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file holds exactly fgList().toCsv(), that is, the rows compose() added.
    QCOMPARE(bytes, window.fgList().toCsv());
    // Amounts that contain a comma are quoted, and lines end in CRLF.
    QVERIFY(bytes.contains("\"1,000\",\"2,000\",\"3,000\"\r\n"));
    // The file starts with the UTF-8 byte order mark, then the one-field title row, padded to the
    // table's four columns with three commas.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "部門銷售金額統計表,,,\r\n"));
    QVERIFY(m_ui->boxes.isEmpty());

    // Without a title the program number names the file (offered in the folder just used).
    window.report().fvHeader.clear();
    // With fvProgID set to KRV0402(C) in compose(), the name offered here is KRV0402報表輸出.csv.
    window.cmdSaveDoc()->click();
    QCOMPARE(preset, QDir(m_site->root()).filePath(QStringLiteral("KRV0402報表輸出.csv")));
}

// "存檔CSV" of a site set to code page 950: the file in that code page without a mark; a report
// holding what the code page cannot hold is refused in a plain message naming the character
// and its line, not as a failure of the program, and no file is written.
void TestFrmPrint::csvExportIn950() {
    ReportDocument report(kLetterhead, *m_ui);
    // Set on the report before the window is built; the CSV export then writes in that code page.
    report.csvEncoding = krv::platform::CsvEncoding::Codepage950;
    frmPrint window(report);
    compose(window, 2);
    const QString path = m_site->root() + QStringLiteral("/950.csv");
    window.saveFileDialog = [&](const QString &, const QString &) { return path; };
    window.cmdSaveDoc()->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // toCsv given the same code page yields the expected bytes; noFeedback() fills its feedback
    // argument.
    QCOMPARE(bytes, window.fgList().toCsv(krv::platform::noFeedback(),
                                          krv::platform::CsvEncoding::Codepage950));
    // The title as Python's code page 950 writes it, and no mark before it.
    QVERIFY(bytes.startsWith("\xB3\xA1\xAA\xF9\xBE\x50\xB0\xE2\xAA\xF7\xC3\x42\xB2\xCE\xAD\x70"
                             "\xAA\xED,,,\r\n"));
    // Closed before the file is removed below.
    file.close();
    QVERIFY(m_ui->boxes.isEmpty());

    // Adds, as the last row of fgList, a line whose first character the code page lacks.
    window.AddFGLine(QStringLiteral("堃記|1|2|3;"));
    // The earlier output is removed first, so its absence afterwards shows that no partial file
    // was written.
    QVERIFY(QFile::remove(path));
    window.cmdSaveDoc()->click();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_ui->boxes.size(), 1);
    // The message names the row by its number in fgList, which after the added line equals rows(),
    // and names the character with its code point.
    QVERIFY2(m_ui->boxes[0].text.contains(
                 QStringLiteral("第 %1 列的「堃」(U+5803)").arg(window.fgList().rows())),
             qPrintable(m_ui->boxes[0].text));
    // A plain message, not an error report with a tag.
    QVERIFY(!m_ui->boxes[0].text.contains(QStringLiteral("frmPrint_cmdSaveDoc_Click")));
}

void TestFrmPrint::csvExportCancelled() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 5);
    // Returning an empty string is a cancel.
    window.saveFileDialog = [](const QString &, const QString &) { return QString(); };
    // A snapshot of the files before the click, to show that the cancel wrote nothing.
    const QStringList before = QDir(m_site->root()).entryList(QDir::Files);
    window.cmdSaveDoc()->click();
    QCOMPARE(QDir(m_site->root()).entryList(QDir::Files), before);
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestFrmPrint::csvExportFailure() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 5);
    // A path under folders that do not exist, so opening the output file fails.
    window.saveFileDialog = [&](const QString &, const QString &) -> QString {
        return m_site->root() + QStringLiteral("/no/such/folder/x.csv");
    };
    window.cmdSaveDoc()->click();
    QCOMPARE(m_ui->boxes.size(), 1);
    // This failure is reported with the handler's tag in the box, and it is also written to the
    // error log set up in init().
    QVERIFY(m_ui->boxes[0].text.contains(QStringLiteral("frmPrint_cmdSaveDoc_Click")));
    QVERIFY(m_site->readAnsi(krv::logFiles().err)
                .contains(QStringLiteral("frmPrint_cmdSaveDoc_Click")));
}

void TestFrmPrint::xlsHook() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 2);
    QString filter;
    // The hook records the filter and answers with a path that cannot be written, so the first
    // press runs the default workbook writer into a failure.
    window.saveFileDialog = [&](const QString &f, const QString &) {
        filter = f;
        return QStringLiteral("/somewhere/x.xls");
    };
    // The workbook writer is wired by default: a target it cannot write is said, not silent.
    window.cmdSaveXLS()->click();
    // The writer's failure arrives as a confirm rather than a box; its message names the file, and
    // its answer is N.
    QCOMPARE(m_ui->confirms.size(), 1);
    QCOMPARE(m_ui->confirms[0].pvMsg, QStringLiteral("無法開啟輸出檔:/somewhere/x.xls"));
    QCOMPARE(m_ui->confirms[0].pvReturn, QStringLiteral("N"));
    int rows = -1;
    QString target;
    // Replacing saveXls takes the real writer out; the hook receives the grid and the chosen name.
    window.saveXls = [&](const krv::platform::Grid &grid, const QString &name) {
        rows = grid.rows();
        target = name;
    };
    window.cmdSaveXLS()->click();
    QCOMPARE(filter, QStringLiteral("xls檔案(*.xls);;所有檔案 (*)"));
    // 5 rows: the three heading rows from compose() plus its 2 department lines.
    QCOMPARE(rows, 5);
    QCOMPARE(target, QStringLiteral("/somewhere/x.xls"));
}

void TestFrmPrint::xlsRowLimitBeforeTheDialog_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("refused");
    // A new workbook's column-name row comes above the lines.
    QTest::newRow("the most a sheet takes") << 65535 << false;
    QTest::newRow("one line more") << 65536 << true;
}

// A report longer than a sheet holds is refused as soon as "存檔XLS" is pressed, before a file
// is asked for; the message names the exports that hold it.
void TestFrmPrint::xlsRowLimitBeforeTheDialog() {
    QFETCH(int, lines);
    QFETCH(bool, refused);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 2);
    // compose() already supplies 5 rows; filler lines bring fgList up to exactly `lines` rows.
    while (window.fgList().rows() < lines)
        window.AddFGLine(QStringLiteral("部門|1|2|3;"));
    int asked = 0;
    // The dialog counts its calls and cancels, so nothing is written even when the export is
    // allowed.
    window.saveFileDialog = [&](const QString &, const QString &) {
        ++asked;
        return QString();
    };
    window.cmdSaveXLS()->click();
    // A refused export never asks for a file; an allowed one asks once.
    QCOMPARE(asked, refused ? 0 : 1);
    QCOMPARE(m_ui->boxes.size(), refused ? 1 : 0);
    if (refused) {
        const QString text = m_ui->boxes[0].text;
        // The message gives the row count, 65536, and points to 存檔CSV and 存檔XLSX as the exports
        // that hold it.
        QVERIFY2(text.contains(QStringLiteral("65536")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("報表共 65536 列")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("「存檔CSV」")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("「存檔XLSX」")), qPrintable(text));
    }
}

void TestFrmPrint::xlsxButtonLooksLikeItsNeighbours() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPushButton *xlsx = window.cmdSaveXLSX();
    QCOMPARE(xlsx->text(), QStringLiteral("存檔XLSX"));
    QVERIFY(xlsx->isVisible());
    // Same font, top edge and height as its neighbours 存檔XLS and 存檔PDF.
    for (QPushButton *neighbour : {window.cmdSaveXLS(), window.cmdSavePdf()}) {
        QCOMPARE(xlsx->font(), neighbour->font());
        QCOMPARE(xlsx->y(), neighbour->y());
        QCOMPARE(xlsx->height(), neighbour->height());
    }
    // its caption fits, and it covers none of the other controls
    QVERIFY(xlsx->fontMetrics().horizontalAdvance(xlsx->text()) + 8 <= xlsx->width());
    // Only direct children of the panel that are visible are compared for overlap.
    for (QWidget *other : window.vsFrame()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (other != xlsx && other->isVisible())
            QVERIFY2(!other->geometry().intersects(xlsx->geometry()),
                     qPrintable(other->objectName()));
    }
}

// "存檔XLSX" writes the rows "存檔XLS" writes, read by openpyxl and by xlrd.
void TestFrmPrint::xlsxExportHasTheXlsRows() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 30);
    // A line with leading spaces, an apostrophe, double quotes, a percentage and an empty last
    // field, all of which must come out of both formats as the same text.
    window.AddFGLine(QStringLiteral("  |O'Neil \"特製\"|12.50%|;"));
    QString filter;
    QString target;
    // Both saves share this hook; target is set before each click, so filter ends up holding the
    // XLSX filter.
    window.saveFileDialog = [&](const QString &f, const QString &) {
        filter = f;
        return target;
    };
    target = m_site->root() + QStringLiteral("/報表.xls");
    window.cmdSaveXLS()->click();
    target = m_site->root() + QStringLiteral("/報表.xlsx");
    window.cmdSaveXLSX()->click();
    QCOMPARE(filter, QStringLiteral("xlsx檔案(*.xlsx);;所有檔案 (*)"));
    QVERIFY(m_ui->boxes.isEmpty());
    // Neither save raised a box or a confirm.
    QVERIFY(m_ui->confirms.isEmpty());
    // The script reads sheet REPORT from the XLS with xlrd and from the XLSX with openpyxl, and
    // turns every cell to text. It pads each XLSX row with empty cells to the XLS row width, then
    // prints both sheets as one JSON object.
    const QString script =
        QStringLiteral("import sys,json,xlrd,openpyxl\n"
                       "s=xlrd.open_workbook(sys.argv[1]).sheet_by_name('REPORT')\n"
                       "a=[[str(c.value) for c in s.row(r)] for r in range(s.nrows)]\n"
                       "b=openpyxl.load_workbook(sys.argv[2],read_only=True)\n"
                       "x=[['' if v is None else str(v) for v in r] for r in "
                       "b['REPORT'].iter_rows(values_only=True)]\n"
                       "x=[r+['']*(len(a[0])-len(r)) for r in x]\n"
                       "print(json.dumps({'xls':a,'xlsx':x}))\n");
    // Needs /usr/bin/python3 with xlrd and openpyxl installed.
    const QString out = krv::test::toolOutput(QStringLiteral("/usr/bin/python3"),
                                              {QStringLiteral("-c"), script,
                                               m_site->root() + QStringLiteral("/報表.xls"),
                                               m_site->root() + QStringLiteral("/報表.xlsx")});
    const QJsonObject both = QJsonDocument::fromJson(out.toUtf8()).object();
    const QJsonArray xls = both[u"xls"].toArray();
    // 1 + 3 + 30 + 1 = 35 rows; the last 1 is the line added above, after the 30 composed lines.
    QCOMPARE(xls.size(), 1 + 3 + 30 + 1); // the column names, the heading lines, the lines
    QCOMPARE(both[u"xlsx"].toArray(), xls);
    // The last row holds the added line, and its second cell keeps the apostrophe and quotes
    // unchanged.
    QCOMPARE(xls.last().toArray().at(1).toString(), QStringLiteral("O'Neil \"特製\""));
    // The column-name row's fourth cell reads F3.
    QCOMPARE(xls.at(0).toArray().at(3).toString(), QStringLiteral("F3"));
}

void TestFrmPrint::pdfExport() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 120);
    const QString path = m_site->root() + QStringLiteral("/報表.pdf");
    window.saveFileDialog = [&](const QString &, const QString &) { return path; };
    window.cmdSavePdf()->click();
    // 120 lines give three pages in the PDF, as they do in print.
    QCOMPARE(krv::test::pdfPageCount(path), 3);
    QVERIFY(m_ui->boxes.isEmpty());
    // A folder that does not exist: the PDF export fails and reports with its own handler tag.
    window.saveFileDialog = [&](const QString &, const QString &) -> QString {
        return m_site->root() + QStringLiteral("/missing/x.pdf");
    };
    window.cmdSavePdf()->click();
    QCOMPARE(m_ui->boxes.size(), 1);
    QVERIFY(m_ui->boxes[0].text.contains(QStringLiteral("frmPrint_cmdSavePdf_Click")));
}

void TestFrmPrint::chartButtonAddsThePagesOnce() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    window.resize(1000, 800);
    compose(window, 3);
    // A report that offers no charts shows no button.
    QVERIFY(window.cmdChart()->isHidden());

    krv::charts::ColumnChart chart;
    chart.title = QStringLiteral("各分店部門銷售金額");
    chart.categories = QStringList{"A01", "A02"};
    chart.series = QStringList{"飯類", "麵類"};
    chart.values = {{1000, 2000}, {500, 0}};
    // setCharts takes the chart list and a font name; it brings up the 圖表 button without adding
    // pages yet, so the counter still shows one page.
    window.report().setCharts({chart}, QStringLiteral("新細明體"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.cmdChart()->text(), QStringLiteral("圖表"));
    QVERIFY(window.cmdChart()->isVisible());
    QVERIFY(window.cmdChart()->isEnabled());
    QCOMPARE(window.txtPage()->suffix(), QStringLiteral(" / 1"));

    // The click appends the chart page after the report's page, puts it on view and disables the
    // button.
    QTest::mouseClick(window.cmdChart(), Qt::LeftButton);
    QCOMPARE(window.vsp().pageCount(), 2);
    // The chart page is on view, counted in the page field.
    QCOMPARE(window.preview()->page(), 2);
    QCOMPARE(window.txtPage()->suffix(), QStringLiteral(" / 2"));
    QCOMPARE(window.txtPage()->value(), 2);
    QVERIFY(!window.cmdChart()->isEnabled());
    QApplication::processEvents();
    const QImage page = window.preview()->canvas()->grab().toImage();
    // Counts strongly coloured pixels (HSV saturation above 120 of 255); more than 500 of them
    // means the chart's columns are drawn on the page on view.
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (QColor(page.pixel(x, y)).hsvSaturation() > 120)
                ++coloured;
    QVERIFY2(coloured > 500, "the chart's columns are not on view");

    // However the second press comes, nothing more is added.
    window.cmdChart_Click();
    QCOMPARE(window.vsp().pageCount(), 2);
    // The saved PDF must hold both pages, each footer once, and a series name from the chart.
    const QString path = m_site->root() + QStringLiteral("/charts.pdf");
    window.saveFileDialog = [&](const QString &, const QString &) { return path; };
    window.cmdSavePdf()->click();
    QCOMPARE(krv::test::pdfPageCount(path), 2);
    const QString text =
        krv::test::toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"});
    // Exactly one 頁次:1/2 and one 頁次:2/2 show that the chart page was counted into the total and
    // not added twice.
    QCOMPARE(text.count(QStringLiteral("頁次:1/2")), 1);
    QCOMPARE(text.count(QStringLiteral("頁次:2/2")), 1);
    QVERIFY(text.contains(QStringLiteral("麵類")));
    QVERIFY(m_ui->boxes.isEmpty());

    // The next report brings its own pages and no charts.
    compose(window, 3);
    QCOMPARE(window.vsp().pageCount(), 1);
    QVERIFY(window.cmdChart()->isHidden());
}

// A save button writes a complete file or none: a folder that cannot take it is told once,
// and the file that was there stays as it was.
void TestFrmPrint::saveButtonsKeepTheEarlierFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    // 12 rows: each of the four file types with each of three faults.
    for (const char *kind : {"csv", "xls", "pdf", "xlsx"})
        for (const char *fault : {"missing", "read-only", "full"})
            QTest::addRow("%s, %s", kind, fault)
                << QString::fromLatin1(kind) << QString::fromLatin1(fault);
}

void TestFrmPrint::saveButtonsKeepTheEarlierFile() {
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    // FaultyFolder builds the out folder and applies the named fault when breakIt() is called.
    krv::test::FaultyFolder folder(m_site->root() + QStringLiteral("/out"),
                                   krv::test::FaultyFolder::faultNamed(fault));
    // Skipped, with FaultyFolder's reason, where the fault cannot be produced on this machine.
    if (!folder.usable())
        QSKIP(qPrintable(folder.skipReason()));
    const QString target = folder.file(QStringLiteral("r.") + kind);
    // Except for the missing-folder case, an earlier file of the same name is put there first, so
    // the save meets the replace question.
    if (fault != u"missing")
        folder.put(QStringLiteral("r.") + kind, "the earlier report");
    QVERIFY(folder.breakIt());
    // Snapshot taken after the folder is broken, to be compared at the end.
    const QString before = folder.contents();
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 40);
    window.saveFileDialog = [&](const QString &, const QString &) { return target; };
    QPushButton *button = kind == u"csv"    ? window.cmdSaveDoc()
                          : kind == u"xls"  ? window.cmdSaveXLS()
                          : kind == u"xlsx" ? window.cmdSaveXLSX()
                                            : window.cmdSavePdf();
    button->click();
    // A file that is there is replaced only when the user says so; then the fault is told.
    QStringList told;
    for (const auto &box : std::as_const(m_ui->boxes))
        told << box.text;
    if (fault != u"missing") {
        QVERIFY(!told.isEmpty());
        // The replace question comes first and names the target path.
        QCOMPARE(told.takeFirst(),
                 QStringLiteral("檔案已經存在：") + target + QStringLiteral("\n要取代它嗎?"));
    }
    // After the question, the fault is reported exactly once, either as a box or as a confirm, the
    // way the XLS writer reports in xlsHook.
    QCOMPARE(told.size() + m_ui->confirms.size(), 1);
    // The folder ends as it began: no partial file, and the earlier file untouched.
    QCOMPARE(folder.contents(), before);
}

void TestFrmPrint::fileFilter_data() {
    QTest::addColumn<QString>("pipe");
    QTest::addColumn<QString>("qt");
    // The description shows its pattern once; "*.*" is every file, with or without a dot.
    QTest::newRow("csv") << "csv檔案(*.csv)|*.csv|所有檔案|*.*|"
                         << "csv檔案(*.csv);;所有檔案 (*)";
    QTest::newRow("no trailing bar") << "文字|*.txt"
                                     << "文字 (*.txt)";
    QTest::newRow("several patterns") << "試算表|*.xls;*.xlsx|"
                                      << "試算表 (*.xls *.xlsx)";
    QTest::newRow("described with several patterns") << "試算表(*.xls;*.xlsx)|*.xls;*.xlsx|"
                                                     << "試算表 (*.xls *.xlsx)";
    QTest::newRow("described as every file") << "所有檔案(*.*)|*.*|"
                                             << "所有檔案 (*)";
}

void TestFrmPrint::fileFilter() {
    QFETCH(QString, pipe);
    QFETCH(QString, qt);
    QCOMPARE(krv::qtFileFilter(pipe), qt);
}

void TestFrmPrint::pageCounterAndJump() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    window.resize(1000, 800);
    QSpinBox *counter = window.txtPage();
    // Before any document the field reads 0 / 0 and is disabled.
    QCOMPARE(counter->text(), QStringLiteral("0 / 0"));
    QVERIFY(!counter->isEnabled());
    compose(window, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The text reads page / total, with the total carried in the spin box suffix (see
    // chartButtonAddsThePagesOnce).
    QCOMPARE(counter->text(), QStringLiteral("1 / 3"));
    QVERIFY(counter->isEnabled());
    window.cmdLast()->click();
    QCOMPARE(counter->text(), QStringLiteral("3 / 3"));

    // A page typed in is shown once Enter is pressed, not at every keystroke.
    counter->setFocus();
    counter->selectAll();
    QTest::keyClicks(counter, QStringLiteral("2"));
    // Still page 3 after typing 2, because the view waits for Return.
    QCOMPARE(window.preview()->page(), 3);
    QTest::keyClick(counter, Qt::Key_Return);
    QCOMPARE(window.preview()->page(), 2);
    QCOMPARE(counter->text(), QStringLiteral("2 / 3"));
    // A page beyond the last cannot be typed.
    counter->selectAll();
    // 9 exceeds the maximum of 3, so the spin box does not take it, and Return leaves the view on
    // page 2.
    QTest::keyClicks(counter, QStringLiteral("9"));
    QTest::keyClick(counter, Qt::Key_Return);
    QCOMPARE(window.preview()->page(), 2);
    QCOMPARE(counter->text(), QStringLiteral("2 / 3"));
    // PageDown in the field turns one page, not ten.
    QTest::keyClick(counter, Qt::Key_PageDown);
    QCOMPARE(window.preview()->page(), 3);

    // The next report starts over.
    compose(window, 0);
    // compose(window, 0) makes one page, and the counter starts over at 1 / 1.
    QCOMPARE(counter->text(), QStringLiteral("1 / 1"));
}

void TestFrmPrint::keysTurnPages_data() {
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // keysTurnPages runs each row twice: once with focus on the page and once on the 列印 button.
    QTest::newRow("PageDown") << 1 << int(Qt::Key_PageDown) << 2;
    QTest::newRow("PageDown on the last page") << 3 << int(Qt::Key_PageDown) << 3;
    QTest::newRow("PageUp") << 3 << int(Qt::Key_PageUp) << 2;
    QTest::newRow("PageUp on the first page") << 1 << int(Qt::Key_PageUp) << 1;
    QTest::newRow("Home") << 3 << int(Qt::Key_Home) << 1;
    QTest::newRow("End") << 1 << int(Qt::Key_End) << 3;
}

// In whole-page view, wherever the focus is: on the pages or on a toolbar button.
void TestFrmPrint::keysTurnPages() {
    QFETCH(int, startPage);
    QFETCH(int, key);
    QFETCH(int, expected);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    window.resize(1000, 800);
    compose(window, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The start page is set again before each target, so both runs begin from the same page.
    for (QWidget *target :
         {static_cast<QWidget *>(window.preview()), static_cast<QWidget *>(window.cmdPrint())}) {
        window.preview()->setPage(startPage);
        target->setFocus();
        // The key goes to the focused widget, so the window must turn pages even when a button
        // holds the focus.
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        QCOMPARE(window.preview()->page(), expected);
        // The page field follows the keys too.
        QCOMPARE(window.txtPage()->value(), expected);
    }
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestFrmPrint::keysScrollAZoomedPageFirst() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    // A lower window, so at 100 percent the page is taller than the view and scrolls.
    window.resize(1000, 600);
    compose(window, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Percentage mode at 100 percent gives the scroll bar a range, checked next.
    window.preview()->setZoom(100);
    window.preview()->setZoomMode(0);
    QScrollBar *bar = window.preview()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // PageDown reads down the page, then turns it.
    int presses = 0;
    // Presses are capped at 20, so a PageDown that never turns the page fails the case instead of
    // looping forever.
    while (window.preview()->page() == 1 && presses < 20) {
        const int before = bar->value();
        QTest::keyClick(window.preview(), Qt::Key_PageDown);
        ++presses;
        // Each press that stays on page 1 must scroll further down.
        if (window.preview()->page() == 1)
            QVERIFY(bar->value() > before);
    }
    QCOMPARE(window.preview()->page(), 2);
    // At least two presses: the first press scrolls rather than turning.
    QVERIFY(presses >= 2);
    // The new page opens at its top.
    QCOMPARE(bar->value(), 0);
    // PageUp at the top goes back to the bottom of the page before.
    QTest::keyClick(window.preview(), Qt::Key_PageUp);
    QCOMPARE(window.preview()->page(), 1);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestFrmPrint::wheelTurnsPagesInWholePageView() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    window.resize(1000, 800);
    compose(window, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Whole-page mode, where a wheel notch turns a page.
    QCOMPARE(window.preview()->zoomMode(), 3);
    krv::PrintPreview *preview = window.preview();
    // -120 is one notch toward the user, which goes to the next page.
    turnWheel(preview, -120);
    QCOMPARE(window.preview()->page(), 2);
    turnWheel(preview, -120);
    // Two more notches from page 2 reach page 3, and the second of them goes nowhere past the last
    // page.
    turnWheel(preview, -120);
    QCOMPARE(window.preview()->page(), 3);
    // A fine-grained wheel turns the page once a whole notch has come together.
    turnWheel(preview, 60);
    // Half a notch back has not turned the page yet; the next half completes the notch and goes to
    // page 2.
    QCOMPARE(window.preview()->page(), 3);
    turnWheel(preview, 60);
    QCOMPARE(window.preview()->page(), 2);
    // Two notches back from page 2 end on page 1.
    turnWheel(preview, 240);
    QCOMPARE(window.preview()->page(), 1);
}

void TestFrmPrint::wheelScrollsWhenZoomed() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    window.resize(1000, 600);
    compose(window, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.preview()->setZoom(100);
    // Zoomed to 100 percent so the page scrolls.
    window.preview()->setZoomMode(0);
    krv::PrintPreview *preview = window.preview();
    QScrollBar *bar = preview->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // In a scrolling page a notch scrolls first and stays on page 1.
    turnWheel(preview, -120);
    QCOMPARE(window.preview()->page(), 1);
    QVERIFY(bar->value() > 0);
    // From the bottom, another notch turns to page 2 at its top; a notch back from that top
    // returns to page 1 at its bottom.
    bar->setValue(bar->maximum());
    turnWheel(preview, -120);
    QCOMPARE(window.preview()->page(), 2);
    QCOMPARE(bar->value(), 0);
    turnWheel(preview, 120);
    QCOMPARE(window.preview()->page(), 1);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestFrmPrint::ctrlWheelZooms() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    window.resize(1000, 800);
    compose(window, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    krv::PrintPreview *preview = window.preview();
    // The fitted whole-page scale, kept to compare against after zooming in.
    const double fitted = preview->pixelsPerTwip();
    // Ctrl with a notch away from the user zooms in, switches to percentage mode and keeps the
    // page.
    turnWheel(preview, 120, Qt::ControlModifier);
    QCOMPARE(window.preview()->zoomMode(), 0);
    QCOMPARE(window.preview()->page(), 1);
    QVERIFY(preview->pixelsPerTwip() > fitted);
    const int larger = window.preview()->zoom();
    // The zoom box shows the new percentage with a % sign.
    QCOMPARE(window.cboZoom()->currentText(), QString::number(larger) + QLatin1Char('%'));
    turnWheel(preview, 120, Qt::ControlModifier);
    QVERIFY(window.preview()->zoom() > larger);
    // Two notches back bring the zoom below the value it had after the first notch.
    turnWheel(preview, -240, Qt::ControlModifier);
    QVERIFY(window.preview()->zoom() < larger);
}

void TestFrmPrint::zoomControl_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("shown");
    // Columns: the text typed, the expected mode (3 whole page, 1 page width, 0 percentage), the
    // percent and the text shown; nonsense leaves whole page at 80 percent.
    QTest::newRow("whole page") << "整頁" << 3 << 80 << "整頁";
    QTest::newRow("page width") << "頁寬" << 1 << 80 << "頁寬";
    QTest::newRow("100 %") << "100%" << 0 << 100 << "100%";
    // A bare number is taken as a percentage and shown with %.
    QTest::newRow("typed without the sign") << "120" << 0 << 120 << "120%";
    QTest::newRow("nonsense keeps the zoom") << "abc" << 3 << 80 << "整頁";
}

void TestFrmPrint::zoomControl() {
    QFETCH(QString, choice);
    QFETCH(int, mode);
    QFETCH(int, percent);
    QFETCH(QString, shown);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    window.resize(1000, 800);
    compose(window, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.cboZoom()->currentText(), QStringLiteral("整頁"));
    QComboBox *zoom = window.cboZoom();
    zoom->setFocus();
    // Typed (the test's keyboard types ASCII only: the Chinese choices are put in whole).
    zoom->lineEdit()->setText(choice);
    // Return applies the typed text.
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    QCOMPARE(window.preview()->zoomMode(), mode);
    QCOMPARE(window.preview()->zoom(), percent);
    QCOMPARE(zoom->currentText(), shown);
    krv::PrintPreview *preview = window.preview();
    const QWidget *viewport = preview->viewport();
    const QSize canvas = preview->canvas()->size();
    // Pixels per twip at 100 percent is logical DPI / 1440, about 0.0667 at 96 dpi; for the 120
    // row the check expects 0.0667 × 1.2 = 0.08.
    const double atFullSize = preview->logicalDpiX() / 1440.0;
    switch (mode) {
    case 0:
        QVERIFY(qAbs(preview->pixelsPerTwip() - atFullSize * percent / 100.0) < 1e-9);
        break;
    case 1: // the page's width fills the view, its height scrolls
        QVERIFY(canvas.width() <= viewport->width());
        // Page width: no wider than the view and within 40 pixels of it, while taller than the
        // view.
        QVERIFY(canvas.width() > viewport->width() - 40);
        QVERIFY(canvas.height() > viewport->height());
        break;
    default:
        QVERIFY(canvas.width() <= viewport->width());
        QVERIFY(canvas.height() <= viewport->height());
        break;
    }
    // Chosen from the list as well.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("150%")));
    // From 150%, the Down key picks the next list entry, 200%, and applies it in percentage mode.
    QTest::keyClick(zoom, Qt::Key_Down);
    QCOMPARE(zoom->currentText(), QStringLiteral("200%"));
    QCOMPARE(window.preview()->zoom(), 200);
    QCOMPARE(window.preview()->zoomMode(), 0);
}

// The save dialogs open in the folder saved into last, at the next start as well; the first
// time and when that folder is gone, in the site's report folder; after a cancel, as before.
// The name offered carries the extension of the button's type.
void TestFrmPrint::saveDialogOpensWhereLastSaved() {
    const QString name = QStringLiteral("部門銷售金額統計表");
    const QString folder = m_site->root() + QStringLiteral("/報表輸出");
    QVERIFY(QDir().mkpath(folder));
    QStringList presets;
    QString answer;
    // Sets the answer, installs a dialog hook that records the name offered, then presses the
    // button.
    auto ask = [&](frmPrint &window, QPushButton *button, const QString &chosen) {
        answer = chosen;
        window.saveFileDialog = [&](const QString &, const QString &preset) {
            presets << preset;
            return answer;
        };
        button->click();
    };
    {
        ReportDocument report(kLetterhead, *m_ui);
        frmPrint window(report);
        compose(window, 2);
        // The first save goes into 報表輸出; later dialogs open there, offering the report's name even
        // though this file was named a.csv.
        ask(window, window.cmdSaveDoc(), folder + QStringLiteral("/a.csv"));
        // Cancelled saves still record their preset but do not change the folder.
        ask(window, window.cmdSavePdf(), QString()); // cancelled
        ask(window, window.cmdSaveDoc(), QString());
    }
    // A second document and window in the same case act as the next start; the folder saved into
    // is remembered across them.
    ReportDocument nextReport(kLetterhead, *m_ui);
    frmPrint nextStart(nextReport);
    compose(nextStart, 2);
    ask(nextStart, nextStart.cmdSaveDoc(), QString());
    // Removing the folder makes the next dialog fall back to the site's report folder.
    QVERIFY(QDir(folder).removeRecursively());
    ask(nextStart, nextStart.cmdSaveDoc(), QString());
    const QString there = folder + QLatin1Char('/') + name;
    const QString reportFolder = m_site->report() + QLatin1Char('/') + name;
    // Five presets in order: the report folder; then the chosen folder for the PDF, the CSV and
    // the next window's CSV; then the report folder again after the removal.
    QCOMPARE(presets, (QStringList{reportFolder + ".csv", there + ".pdf", there + ".csv",
                                   there + ".csv", reportFolder + ".csv"}));
    QVERIFY(m_ui->boxes.isEmpty());
}

// Qt's own save dialog speaks the users' language: its buttons, labels and caption.
void TestFrmPrint::saveDialogSpeaksChinese() {
    // A function-local static, so the translations are installed at most once however often this
    // case runs.
    static const bool translated = krv::platform::installQtTranslations();
    QVERIFY(translated);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 2);
    QStringList english;
    QStringList seen;
    // askSaveFileName opens Qt's modal dialog and blocks, so this zero-delay timer fires inside
    // the dialog's event loop to inspect and close it.
    QTimer::singleShot(0, this, [&] {
        QFileDialog *dialog = nullptr;
        // Polls until the active modal widget is the file dialog.
        QVERIFY(QTest::qWaitFor([&] {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        // Collects the title and the text of every visible button and label.
        QStringList captions{dialog->windowTitle()};
        const auto buttons = dialog->findChildren<QPushButton *>();
        for (const QPushButton *button : buttons)
            if (button->isVisible())
                captions << button->text();
        const auto labels = dialog->findChildren<QLabel *>();
        for (const QLabel *label : labels)
            if (label->isVisible())
                captions << label->text();
        captions.removeAll(QString());
        seen = captions;
        for (const QString &caption : captions) {
            QString readable = caption;
            // Strips shortcut markers, both a bracketed (&X) and a lone &, before the language
            // check.
            readable.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
            // A caption counts as untranslated if it still holds a Latin letter or holds no CJK
            // ideograph in U+4E00 to U+9FFF.
            if (readable.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) ||
                !readable.contains(QRegularExpression(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"))))
                english << caption;
        }
        // Rejecting the dialog makes askSaveFileName return an empty string.
        dialog->reject();
    });
    QCOMPARE(window.askSaveFileName(QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|"),
                                    QStringLiteral(".csv")),
             QString());
    // At least four captions, so the check did see the dialog's text.
    QVERIFY2(seen.size() >= 4, qPrintable(seen.join(u'|')));
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'|')));
}

namespace {
// Maps a type name to its save button; any name other than csv, xls or xlsx gets 存檔PDF.
QPushButton *saveButton(frmPrint &window, const QString &kind) {
    return kind == u"csv"    ? window.cmdSaveDoc()
           : kind == u"xls"  ? window.cmdSaveXLS()
           : kind == u"xlsx" ? window.cmdSaveXLSX()
                             : window.cmdSavePdf();
}

// Files only, sorted by name, so the lists compare in a fixed order.
QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A file saved before, that a save must not lose unasked.
void writeEarlierFile(const QString &path) {
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier file");
}
} // namespace

// The name offered carries the type's extension and is offered in the site's report folder;
// a name typed without an extension gets it, one with an extension of its own keeps that.
void TestFrmPrint::savedFilesCarryTheirExtension_data() {
    QTest::addColumn<QString>("kind");
    // One row per file type.
    for (const char *kind : {"csv", "xls", "xlsx", "pdf"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestFrmPrint::savedFilesCarryTheirExtension() {
    QFETCH(QString, kind);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 3);
    // Three answers for three saves: a null string that takes the preset, a name without an
    // extension, and a name ending in .txt.
    QStringList answers{QString(), m_site->root() + QStringLiteral("/手打的名字"),
                        m_site->root() + QStringLiteral("/月報.txt")};
    QStringList presets;
    window.saveFileDialog = [&](const QString &, const QString &preset) {
        presets << preset;
        // The first time the user takes the name offered, as Enter does.
        const QString answer = answers.takeFirst();
        // A null answer returns the preset unchanged, as if the name offered were accepted.
        return answer.isNull() ? preset : answer;
    };
    for (int save = 0; save < 3; ++save)
        saveButton(window, kind)->click();
    QCOMPARE(presets.first(),
             QDir::toNativeSeparators(m_site->report() + "/部門銷售金額統計表." + kind));
    // The first save lands in the report folder under the report's name.
    QCOMPARE(filesIn(m_site->report()), QStringList{"部門銷售金額統計表." + kind});
    // The typed name gets the type's extension added, while 月報.txt keeps .txt and gets no second
    // extension.
    QCOMPARE(filesIn(m_site->root()), (QStringList{"手打的名字." + kind, "月報.txt"}));
    // The folder saved into is offered next, with the name the report has.
    QCOMPARE(presets.last(),
             QDir::toNativeSeparators(m_site->root() + "/部門銷售金額統計表." + kind));
    QVERIFY(m_ui->boxes.isEmpty());
    QVERIFY(m_ui->confirms.isEmpty());
}

// CSV, XLS, XLSX and PDF saved one after the other under the names offered: four files, no
// question, and the CSV still the CSV.
void TestFrmPrint::everyTypeKeepsItsOwnFile() {
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 3);
    // Every dialog accepts the name offered.
    window.saveFileDialog = [](const QString &, const QString &preset) { return preset; };
    for (const char *kind : {"csv", "xls", "xlsx", "pdf"})
        saveButton(window, QString::fromLatin1(kind))->click();
    const QString name = QStringLiteral("部門銷售金額統計表");
    // Four files under one base name, sorted by name, so no save replaced another and no question
    // was needed.
    QCOMPARE(filesIn(m_site->report()),
             (QStringList{name + ".csv", name + ".pdf", name + ".xls", name + ".xlsx"}));
    QVERIFY(m_ui->boxes.isEmpty());
    QFile csv(m_site->report() + u'/' + name + ".csv");
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), window.fgList().toCsv());
    // compose(window, 3) fits on one page.
    QCOMPARE(krv::test::pdfPageCount(m_site->report() + u'/' + name + ".pdf"), 1);
}

// A file of the final name (extension added) is there: the user is asked about that name.
// Yes replaces it; No opens the dialog again on that name, and nothing is written until the
// user chooses.
void TestFrmPrint::replaceAskedForTheFinalName_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes") << true;
    QTest::newRow("no, then cancel") << false;
}

void TestFrmPrint::replaceAskedForTheFinalName() {
    QFETCH(bool, replace);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 3);
    const QString typed = m_site->root() + QStringLiteral("/月報");
    // The name the export actually writes: the typed name plus .csv.
    const QString final = typed + QStringLiteral(".csv");
    // A file already sits at the final name, so the question must be about that name.
    writeEarlierFile(final);
    // RecordingUi answers the replace question from this queue with Yes or No.
    m_ui->answers = {replace ? krv::BoxAnswer::Yes : krv::BoxAnswer::No};
    QStringList presets;
    window.saveFileDialog = [&](const QString &, const QString &preset) {
        presets << preset;
        // The first dialog returns the typed name, and any later one cancels.
        return presets.size() == 1 ? typed : QString();
    };
    window.cmdSaveDoc()->click();
    QCOMPARE(m_ui->boxes.size(), 1);
    QCOMPARE(m_ui->boxes[0].text,
             QStringLiteral("檔案已經存在：") + final + QStringLiteral("\n要取代它嗎?"));
    // The question offers Yes and No buttons.
    QCOMPARE(m_ui->boxes[0].buttons, krv::BoxButtons::YesNo);
    QFile file(final);
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (replace) {
        // Yes: one dialog, and the file now holds the CSV.
        QCOMPARE(presets.size(), 1);
        QCOMPARE(file.readAll(), window.fgList().toCsv());
    } else {
        // No: the dialog opens again with the final name as preset, and its cancel leaves the
        // earlier file as it was.
        QCOMPARE(presets.size(), 2);
        QCOMPARE(presets[1], final);
        QCOMPARE(file.readAll(), QByteArray("the earlier file"));
    }
    // Either way only 月報.csv is in the root; nothing was written under the typed name without an
    // extension.
    QCOMPARE(filesIn(m_site->root()), QStringList{"月報.csv"});
}

// Qt's own dialog, typed into: it never asks about the name as typed; the one question is
// about the file that would be replaced, with its extension.
void TestFrmPrint::realDialogAsksOnceForTheFinalName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");
    QTest::newRow("without extension, the .csv is there") << "月報" << true;
    QTest::newRow("with extension, the file is there") << "月報.csv" << true;
    QTest::newRow("a name not there") << "新的" << false;
}

void TestFrmPrint::realDialogAsksOnceForTheFinalName() {
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    // A function-local static again, so the translations are installed at most once for this case.
    static const bool translated = krv::platform::installQtTranslations();
    QVERIFY(translated);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 2);
    const QString folder = m_site->root() + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(folder));
    writeEarlierFile(folder + QStringLiteral("/月報.csv"));
    // Stores out as the last save folder, so Qt's dialog opens there, next to the earlier file.
    krv::platform::SaveProgramSetting(QStringLiteral("LastSaveFolder"), folder);
    // The replace question will be answered No.
    m_ui->answers = {krv::BoxAnswer::No};
    int dialogs = 0;
    QStringList qtQuestions;
    QTimer watch;
    // The timer polls every 20 ms while the click blocks in modal dialogs, and acts on whichever
    // dialog is active at that moment.
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // A QMessageBox here would be Qt's own overwrite question; it is recorded and rejected,
        // and the case expects none.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            qtQuestions << box->text();
            box->reject();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // The dynamic property marks a dialog already typed into, so later ticks leave it
            // alone while it closes.
            if (dialog->property("typedInto").toBool())
                return;
            dialog->setProperty("typedInto", true);
            // The second dialog is the one reopened after No, and it is rejected.
            if (++dialogs > 1) {
                dialog->reject(); // asked again after No: leave it
                return;
            }
            // The name field, found by its object name.
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            // The dialog first offers the report's name with .csv.
            QCOMPARE(edit->text(), QStringLiteral("部門銷售金額統計表.csv"));
            // Typed over the name offered (Chinese comes through the input method, as text).
            edit->selectAll();
            edit->insert(typed);
            QTest::keyClick(edit, Qt::Key_Return);
        }
    });
    watch.start();
    window.cmdSaveDoc()->click();
    watch.stop();
    QCOMPARE(qtQuestions, QStringList());
    QStringList texts;
    for (const auto &box : std::as_const(m_ui->boxes))
        texts << box.text;
    if (asked) {
        // Asked: exactly one question, about the existing .csv; two dialogs; and the earlier file
        // still alone in out.
        QCOMPARE(texts, QStringList{QStringLiteral("檔案已經存在：") + folder +
                                    QStringLiteral("/月報.csv\n要取代它嗎?")});
        QCOMPARE(dialogs, 2);
        QCOMPARE(filesIn(folder), QStringList{"月報.csv"});
    } else {
        QCOMPARE(texts, QStringList());
        QCOMPARE(dialogs, 1);
        // Not asked: one dialog, and 新的.csv is written beside the earlier file.
        QCOMPARE(filesIn(folder), (QStringList{"新的.csv", "月報.csv"}));
    }
    QFile earlier(folder + QStringLiteral("/月報.csv"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    // In every row the earlier file keeps its content.
    QCOMPARE(earlier.readAll(), QByteArray("the earlier file"));
}

// After 指定印表機 chose a printer or a file, 列印 and 列印本頁 print there, also without an
// installed printer; a cancelled dialog chooses nothing.
void TestFrmPrint::printsWhereTheDialogChose_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("chosen") << true;
    QTest::newRow("dialog cancelled") << false;
}

void TestFrmPrint::printsWhereTheDialogChose() {
    QFETCH(bool, confirm);
    ReportDocument report(kLetterhead, *m_ui);
    frmPrint window(report);
    compose(window, 120);
    const QString path = m_site->root() + QStringLiteral("/chosen.pdf");
    // No installed printer, so 列印 can only print where the dialog pointed it.
    window.defaultPrinter = [] { return std::unique_ptr<QPrinter>(); };
    int shown = 0;
    window.printerDialog = [&](QPrinter &printer) {
        ++shown;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return confirm;
    };
    // Confirming the setup dialog already prints the report to path (see setupPrinter); removing
    // the file makes the next page count come from 列印 alone.
    window.cmdSetupPrinter()->click();
    QFile::remove(path);
    window.cmdPrint()->click();
    // Cancelled: 列印 shows noPrinterMessage() and writes no file.
    if (!confirm) {
        QVERIFY(!QFile::exists(path));
        QCOMPARE(m_ui->boxes.size(), 1);
        QCOMPARE(m_ui->boxes[0].text, krv::noPrinterMessage());
        return;
    }
    QVERIFY(m_ui->boxes.isEmpty());
    QCOMPARE(krv::test::pdfPageCount(path), 3);
    window.preview()->setPage(2);
    // 列印本頁 rewrites the same PDF with page 2 alone.
    window.cmdPrintPage()->click();
    QCOMPARE(krv::test::pdfPageCount(path), 1);
    QVERIFY2(krv::test::pdfText(path).contains(QStringLiteral("頁次:2/3")),
             qPrintable(krv::test::pdfText(path)));
    // The dialog again starts from the choice made.
    window.printerDialog = [&](QPrinter &printer) {
        ++shown;
        return printer.outputFileName() == path && false;
    };
    // The hook now returns false in every case, so nothing more is printed; shown reaching 2
    // proves that the dialog was opened again.
    window.cmdSetupPrinter()->click();
    QCOMPARE(shown, 2);
    QVERIFY(m_ui->boxes.isEmpty());
}

// QTEST_MAIN creates the QApplication and runs every test slot of TestFrmPrint.
QTEST_MAIN(TestFrmPrint)
#include "tst_frmprint.moc"
