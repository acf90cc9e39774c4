#include "basBase/Globals.h"
#include "common/TestSupport.h"
#include "frmPrint/PrintPreview.h"
#include "frmPrint/frmPrint.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using krv::frmPrint;

namespace {

const QString kLayout = QStringLiteral("<1200|>900|>900|>1100;");
const QString kCaption = QStringLiteral("部門|A01|A02|合計;");

QString run(const QString &program, const QStringList &args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString &path) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(run(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A report of `lines` department rows composed into the window, as report C does it.
void compose(frmPrint &window, int lines) {
    window.ResetPage(4);
    window.report().fvHeader = QStringLiteral("部門銷售金額統計表");
    window.AddFGLine(window.report().fvHeader);
    window.report().fvProgID = QStringLiteral("KRV0402(C)");
    auto &vsp = window.vsp();
    vsp.setFontName(QStringLiteral("新細明體"));
    vsp.setOrientation(0);
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.startDoc();
    vsp.setFontSize(12);
    vsp.setTextAlign(6);
    vsp.paragraph(QStringLiteral("統計日期：2024/01/01 - 2024/01/31"));
    window.AddFGLine(QStringLiteral("統計日期：2024/01/01 - 2024/01/31"));
    vsp.setCurrentY(vsp.currentY() + 200);
    vsp.setFontSize(10);
    vsp.setTextAlign(7);
    vsp.addTable(kLayout, {}, kCaption, {}, QColor(Qt::yellow), true);
    window.AddFGLine(kCaption);
    for (int i = 0; i < lines; ++i) {
        const QString line = QStringLiteral("部門%1|1,000|2,000|3,000;").arg(i);
        vsp.addTable(kLayout, kCaption, line, QColor(Qt::yellow), {}, true);
        window.AddFGLine(line);
    }
    vsp.endDoc();
}

// A printer that prints into a PDF file, standing in for the installed one.
std::function<std::unique_ptr<QPrinter>()> pdfPrinter(const QString &path) {
    return [path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    };
}

int darkPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96)
                ++count;
    return count;
}

} // namespace

class TestFrmPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { krv::platform::installFontSubstitutions(); }
    void init();
    void cleanup();
    void windowAndToolbar();
    void exportButtonsAppearWithAReport();
    void escapeHidesTheWindow();
    void previewShowsThePages();
    void navigation_data();
    void navigation();
    void zoomToggleOnThePanel();
    void printWholeDocument();
    void printPageOnView();
    void noPrinterSaysSo();
    void setupPrinter_data();
    void setupPrinter();
    void csvExport();
    void csvExportCancelled();
    void csvExportFailure();
    void xlsHook();
    void pdfExport();
    void saveButtonsKeepTheEarlierFile_data();
    void saveButtonsKeepTheEarlierFile();
    void fileFilter_data();
    void fileFilter();

private:
    std::unique_ptr<krv::test::TempSite> m_site;
    std::unique_ptr<krv::test::RecordingUi> m_ui;
};

void TestFrmPrint::init() {
    m_site = std::make_unique<krv::test::TempSite>();
    m_ui = std::make_unique<krv::test::RecordingUi>();
    krv::g.gErrFile = m_site->log() + QStringLiteral("/KRV0402.ERR");
    krv::g.gCustName = QStringLiteral("美味餐飲");
}

void TestFrmPrint::cleanup() {
    m_ui.reset();
    m_site.reset();
}

void TestFrmPrint::windowAndToolbar() {
    frmPrint window;
    QCOMPARE(window.windowTitle(), QStringLiteral("報表預覽畫面"));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(0x00, 0x00, 0x80));
    QCOMPARE(window.vsFrame()->height(), 40); // 600 twips
    struct Expected {
        QAbstractButton *button;
        const char *text;
        int left;
    };
    const Expected buttons[] = {
        {window.cmdSetupPrinter(), "指定印表機", 90}, {window.cmdFirst(), "第一頁", 1950},
        {window.cmdPrevious(), "上一頁", 2520},       {window.cmdNext(), "下一頁", 3180},
        {window.cmdLast(), "最後一頁", 3750},         {window.cmdSaveXLS(), "存檔XLS", 4440},
        {window.cmdSaveDoc(), "存檔CSV", 5460},       {window.cmdPrintPage(), "列印本頁", 6420},
        {window.cmdPrint(), "&P 列印", 7575},         {window.cmdExit(), "離開", 9150},
    };
    for (const Expected &e : buttons) {
        const QString text = QString::fromUtf8(e.text);
        const bool picture = qobject_cast<QToolButton *>(e.button) != nullptr;
        QCOMPARE(picture ? e.button->toolTip() : e.button->text(), text);
        QCOMPARE(e.button->x(), krv::platform::twipsToPixels(e.left));
        QCOMPARE(e.button->y(), 6);
        if (picture)
            QVERIFY(!e.button->icon().isNull());
    }
}

void TestFrmPrint::exportButtonsAppearWithAReport() {
    frmPrint window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.cmdSaveDoc()->isVisible());
    QVERIFY(!window.cmdSaveXLS()->isVisible());
    window.ResetPage(3);
    QVERIFY(window.cmdSaveDoc()->isVisible());
    QVERIFY(window.cmdSaveXLS()->isVisible());
}

void TestFrmPrint::escapeHidesTheWindow() {
    frmPrint window;
    compose(window, 3);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    // Hidden, not gone: the document is still there for the next showing.
    QCOMPARE(window.vsp().pageCount(), 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.cmdExit()->click();
    QVERIFY(!window.isVisible());
}

void TestFrmPrint::previewShowsThePages() {
    frmPrint window;
    window.resize(1000, 800);
    compose(window, 120);
    QVERIFY(window.vsp().pageCount() >= 2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *canvas = window.preview()->canvas();
    const QImage first = canvas->grab().toImage();
    // Mode 3: the whole page fits into the preview area.
    QVERIFY(canvas->width() <= window.preview()->viewport()->width());
    QVERIFY(canvas->height() <= window.preview()->viewport()->height());
    QVERIFY2(darkPixels(first) > 2000, "the page shows no text");
    window.cmdNext()->click();
    QApplication::processEvents();
    const QImage second = canvas->grab().toImage();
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
    frmPrint window;
    compose(window, lines);
    QCOMPARE(window.vsp().pageCount(), lines == 0 ? 1 : 3);
    window.vsp().setPreviewPage(startPage);
    QToolButton *target = button == u"first"      ? window.cmdFirst()
                          : button == u"previous" ? window.cmdPrevious()
                          : button == u"next"     ? window.cmdNext()
                                                  : window.cmdLast();
    target->click();
    QCOMPARE(window.vsp().previewPage(), expected);
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestFrmPrint::zoomToggleOnThePanel() {
    frmPrint window;
    window.resize(1000, 800);
    compose(window, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.vsp().zoomMode(), 3);
    const QPoint freeArea(window.vsFrame()->width() - 5, 20);
    QVERIFY(window.vsFrame()->childAt(freeArea) == nullptr);
    QTest::mouseClick(window.vsFrame(), Qt::LeftButton, {}, freeArea);
    QCOMPARE(window.vsp().zoomMode(), 0);
    const double expected = window.preview()->logicalDpiX() / 1440.0 * 0.8;
    QVERIFY(qAbs(window.preview()->pixelsPerTwip() - expected) < 1e-9);
    QTest::mouseClick(window.vsFrame(), Qt::LeftButton, {}, freeArea);
    QCOMPARE(window.vsp().zoomMode(), 3);
    // A click on a button is the button's, not the panel's.
    window.cmdFirst()->click();
    QTest::mouseClick(window.cmdFirst(), Qt::LeftButton);
    QCOMPARE(window.vsp().zoomMode(), 3);
}

void TestFrmPrint::printWholeDocument() {
    frmPrint window;
    compose(window, 120);
    const QString path = m_site->root() + QStringLiteral("/printed.pdf");
    window.defaultPrinter = pdfPrinter(path);
    window.cmdPrint()->click();
    QCOMPARE(pdfPages(path), 3);
    QVERIFY(window.cmdPrint()->isEnabled());
    QVERIFY(!m_ui->busyNow);
    QVERIFY(m_ui->boxes.isEmpty());
    const QString last =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QStringLiteral("3"), path, QStringLiteral("-")});
    QVERIFY2(last.contains(QStringLiteral("頁次:3/3")), qPrintable(last));
}

void TestFrmPrint::printPageOnView() {
    frmPrint window;
    compose(window, 120);
    const QString path = m_site->root() + QStringLiteral("/page.pdf");
    window.defaultPrinter = pdfPrinter(path);
    window.vsp().setPreviewPage(2);
    window.cmdPrintPage()->click();
    QCOMPARE(pdfPages(path), 1);
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("頁次:2/3")), qPrintable(text));
}

void TestFrmPrint::noPrinterSaysSo() {
    frmPrint window;
    compose(window, 3);
    window.defaultPrinter = [] { return std::unique_ptr<QPrinter>(); };
    window.cmdPrint()->click();
    QCOMPARE(m_ui->boxes.size(), 1);
    QVERIFY(m_ui->boxes[0].text.contains(QStringLiteral("印表機")));
    QVERIFY(window.cmdPrint()->isEnabled());
    QVERIFY(!m_ui->busyNow);
    window.cmdPrintPage()->click();
    QCOMPARE(m_ui->boxes.size(), 2);
}

void TestFrmPrint::setupPrinter_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("printedPages");
    QTest::newRow("no pages: no dialog") << -1 << true << 0 << -1;
    QTest::newRow("cancelled: nothing printed") << 120 << false << 1 << -1;
    QTest::newRow("confirmed: every page") << 120 << true << 1 << 3;
}

void TestFrmPrint::setupPrinter() {
    QFETCH(int, lines);
    QFETCH(bool, confirm);
    QFETCH(int, dialogs);
    QFETCH(int, printedPages);
    frmPrint window;
    if (lines >= 0)
        compose(window, lines);
    QCOMPARE(window.vsp().pageCount(), lines < 0 ? 0 : 3);
    const QString path = m_site->root() + QStringLiteral("/chosen.pdf");
    window.defaultPrinter = [] { return std::unique_ptr<QPrinter>(); };
    int shown = 0;
    window.printerDialog = [&](QPrinter &printer) {
        ++shown;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return confirm;
    };
    window.cmdSetupPrinter()->click();
    QCOMPARE(shown, dialogs);
    QCOMPARE(QFile::exists(path) ? pdfPages(path) : -1, printedPages);
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestFrmPrint::csvExport() {
    frmPrint window;
    compose(window, 5);
    const QString path = m_site->root() + QStringLiteral("/部門.csv");
    QString filter;
    QString preset;
    window.saveFileDialog = [&](const QString &f, const QString &name) {
        filter = f;
        preset = name;
        return path;
    };
    window.cmdSaveDoc()->click();
    QCOMPARE(filter, QStringLiteral("csv檔案(*.csv) (*.csv);;所有檔案 (*.*)"));
    QCOMPARE(preset, QStringLiteral("部門銷售金額統計表"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes, window.fgList().toCsv());
    QVERIFY(bytes.contains("\"1,000\",\"2,000\",\"3,000\"\r\n"));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "部門銷售金額統計表,,,\r\n"));
    QVERIFY(m_ui->boxes.isEmpty());

    // Without a title the program number names the file.
    window.report().fvHeader.clear();
    window.cmdSaveDoc()->click();
    QCOMPARE(preset, QStringLiteral("KRV0402報表輸出"));
}

void TestFrmPrint::csvExportCancelled() {
    frmPrint window;
    compose(window, 5);
    window.saveFileDialog = [](const QString &, const QString &) { return QString(); };
    const QStringList before = QDir(m_site->root()).entryList(QDir::Files);
    window.cmdSaveDoc()->click();
    QCOMPARE(QDir(m_site->root()).entryList(QDir::Files), before);
    QVERIFY(m_ui->boxes.isEmpty());
}

void TestFrmPrint::csvExportFailure() {
    frmPrint window;
    compose(window, 5);
    window.saveFileDialog = [&](const QString &, const QString &) -> QString {
        return m_site->root() + QStringLiteral("/no/such/folder/x.csv");
    };
    window.cmdSaveDoc()->click();
    QCOMPARE(m_ui->boxes.size(), 1);
    QVERIFY(m_ui->boxes[0].text.contains(QStringLiteral("frmPrint_cmdSaveDoc_Click")));
    QVERIFY(
        m_site->readAnsi(krv::g.gErrFile).contains(QStringLiteral("frmPrint_cmdSaveDoc_Click")));
}

void TestFrmPrint::xlsHook() {
    frmPrint window;
    compose(window, 2);
    QString filter;
    window.saveFileDialog = [&](const QString &f, const QString &) {
        filter = f;
        return QStringLiteral("/somewhere/x.xls");
    };
    // The workbook writer is wired by default: a target it cannot write is said, not silent.
    window.cmdSaveXLS()->click();
    QCOMPARE(m_ui->confirms.size(), 1);
    QCOMPARE(m_ui->confirms[0].pvMsg, QStringLiteral("無法開啟輸出檔:/somewhere/x.xls"));
    QCOMPARE(m_ui->confirms[0].pvReturn, QStringLiteral("N"));
    int rows = -1;
    QString target;
    window.saveXls = [&](const krv::platform::Grid &grid, const QString &name) {
        rows = grid.rows();
        target = name;
    };
    window.cmdSaveXLS()->click();
    QCOMPARE(filter, QStringLiteral("xls檔案(*.xls) (*.xls);;所有檔案 (*.*)"));
    QCOMPARE(rows, 5);
    QCOMPARE(target, QStringLiteral("/somewhere/x.xls"));
}

void TestFrmPrint::pdfExport() {
    frmPrint window;
    compose(window, 120);
    const QString path = m_site->root() + QStringLiteral("/報表.pdf");
    window.saveFileDialog = [&](const QString &, const QString &) { return path; };
    window.cmdSavePdf()->click();
    QCOMPARE(pdfPages(path), 3);
    QVERIFY(m_ui->boxes.isEmpty());
    window.saveFileDialog = [&](const QString &, const QString &) -> QString {
        return m_site->root() + QStringLiteral("/missing/x.pdf");
    };
    window.cmdSavePdf()->click();
    QCOMPARE(m_ui->boxes.size(), 1);
    QVERIFY(m_ui->boxes[0].text.contains(QStringLiteral("frmPrint_cmdSavePdf_Click")));
}

// A save button writes a complete file or none: a folder that cannot take it is told once,
// and the file that was there stays as it was.
void TestFrmPrint::saveButtonsKeepTheEarlierFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    for (const char *kind : {"csv", "xls", "pdf"})
        for (const char *fault : {"missing", "read-only", "full"})
            QTest::addRow("%s, %s", kind, fault)
                << QString::fromLatin1(kind) << QString::fromLatin1(fault);
}

void TestFrmPrint::saveButtonsKeepTheEarlierFile() {
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    krv::test::FaultyFolder folder(m_site->root() + QStringLiteral("/out"),
                                   krv::test::FaultyFolder::faultNamed(fault));
    if (!folder.usable())
        QSKIP(qPrintable(folder.skipReason()));
    const QString target = folder.file(QStringLiteral("r.") + kind);
    if (fault != u"missing")
        folder.put(QStringLiteral("r.") + kind, "the earlier report");
    QVERIFY(folder.breakIt());
    const QString before = folder.contents();
    frmPrint window;
    compose(window, 40);
    window.saveFileDialog = [&](const QString &, const QString &) { return target; };
    QPushButton *button = kind == u"csv"   ? window.cmdSaveDoc()
                          : kind == u"xls" ? window.cmdSaveXLS()
                                           : window.cmdSavePdf();
    button->click();
    QCOMPARE(m_ui->boxes.size() + m_ui->confirms.size(), 1);
    QCOMPARE(folder.contents(), before);
}

void TestFrmPrint::fileFilter_data() {
    QTest::addColumn<QString>("pipe");
    QTest::addColumn<QString>("qt");
    QTest::newRow("csv") << "csv檔案(*.csv)|*.csv|所有檔案|*.*|"
                         << "csv檔案(*.csv) (*.csv);;所有檔案 (*.*)";
    QTest::newRow("no trailing bar") << "文字|*.txt"
                                     << "文字 (*.txt)";
    QTest::newRow("several patterns") << "試算表|*.xls;*.xlsx|"
                                      << "試算表 (*.xls *.xlsx)";
}

void TestFrmPrint::fileFilter() {
    QFETCH(QString, pipe);
    QFETCH(QString, qt);
    QCOMPARE(krv::qtFileFilter(pipe), qt);
}

QTEST_MAIN(TestFrmPrint)
#include "tst_frmprint.moc"
