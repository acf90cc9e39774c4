// Lays out Report E sized documents (9 columns, caption row repeated on every page) in the
// preview window, shows the preview and writes the pages to PDF, printing the time of each
// step for 5,000, 10,000 and 20,000 rows: laying out, stamping the pages, the preview's
// first page on screen (and its last page after "最後一頁"), one page and every page as PDF,
// the export lines as CSV.
//
//   bench_printdocument [rows...] [--keep DIR]
#include "frmPrint/PrintPreview.h"
#include "frmPrint/ReportDocument.h"
#include "frmPrint/frmPrint.h"
#include "platform/Fonts.h"
#include "platform/PageRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kLayout = QStringLiteral("<1100|<1100|^900|^900|<900|<2200|>800|>800|>1000;");
const QString kCaption =
    QStringLiteral("店別|帳單號碼|交易方式|交易時間|菜色類別|菜色名稱|數量|單價|總金額;");
const QStringList kItems = {QStringLiteral("招牌雞腿便當"), QStringLiteral("紅茶(大)"),
                            QStringLiteral("滷肉飯"),       QStringLiteral("燙青菜"),
                            QStringLiteral("酸辣湯"),       QStringLiteral("排骨便當加滷蛋")};

double ms(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop until the widget has been painted once more; the time it took.
template <class Action> double untilPainted(PaintCounter &counter, Action &&action) {
    QElapsedTimer timer;
    timer.start();
    const int before = counter.paints;
    action();
    while (counter.paints == before && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The paint event that was counted has been handled once the loop comes back.
    QApplication::processEvents();
    return ms(timer);
}

void run(int rows, const QString &folder, bool keep) {
    // The reports compose into the preview window, which then shows the document.
    krv::ConsoleUserInterface console;
    krv::ReportDocument report(console);
    krv::frmPrint window(report);
    window.resize(1280, 960);
    auto &vsp = report.vsp();
    QElapsedTimer timer;
    timer.start();
    report.ResetPage(9);
    report.fvHeader = QStringLiteral("單品明細表");
    report.AddFGLine(report.fvHeader);
    report.fvProgID = QStringLiteral("KRV0402(E)");
    vsp.setOrientation(0);
    vsp.setFontName(QStringLiteral("新細明體"));
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.startDoc();
    vsp.setFontSize(12);
    vsp.setTextAlign(6);
    vsp.paragraph(QStringLiteral("統計日期：2024/01/01 - 2024/01/31"));
    vsp.paragraph(QStringLiteral("分店別：A01,A02"));
    vsp.setCurrentY(vsp.currentY() + 200);
    vsp.setFontSize(10);
    vsp.addTable(kLayout, QString(), kCaption, QColor(), QColor(), true);
    report.AddFGLine(kCaption);
    for (int i = 0; i < rows; ++i) {
        const int qty = 1 + i % 4;
        const int price = 35 + (i % 9) * 10;
        const QString line = QStringLiteral("A0%1|%2|%3|%4|%5|%6|%7|%8|%9;")
                                 .arg(1 + i % 2)
                                 .arg(10000000 + i / 3)
                                 .arg(1 + i % 3)
                                 .arg(1 + i % 4)
                                 .arg(10 + i % 7)
                                 .arg(kItems[i % kItems.size()])
                                 .arg(qty)
                                 .arg(price)
                                 .arg(qty * price);
        vsp.addTable(kLayout, kCaption, line, QColor(), QColor(), true);
        report.AddFGLine(line);
    }
    const double layout = ms(timer);
    timer.restart();
    vsp.endDoc();
    const double stamp = ms(timer);

    PaintCounter canvas(window.preview()->canvas());
    const double shown = untilPainted(canvas, [&] { window.show(); });
    const double last = untilPainted(canvas, [&] { window.cmdLast_Click(); });
    window.hide();

    const QString firstPdf = folder + QStringLiteral("/first-%1.pdf").arg(rows);
    timer.restart();
    {
        QPdfWriter writer(firstPdf);
        writer.setResolution(1440);
        (void)krv::platform::renderPages(vsp, writer, 1, 1);
    }
    const double first = ms(timer);

    const QString allPdf = folder + QStringLiteral("/all-%1.pdf").arg(rows);
    timer.restart();
    const krv::Outcome saved = report.savePdf(allPdf);
    const double all = ms(timer);

    const QString csv = folder + QStringLiteral("/export-%1.csv").arg(rows);
    timer.restart();
    report.saveCsv(csv);
    const double csvTime = ms(timer);

    std::printf("%6d rows %5d pages | layout %8.1f ms (%5.2f us/row) | stamping %6.1f ms | "
                "preview: first page shown %6.1f ms, last page %5.1f ms | "
                "first page PDF %6.1f ms | all pages PDF %8.1f ms (%5.2f us/row, %5.1f MB) | "
                "CSV %6.1f ms%s\n",
                rows, vsp.pageCount(), layout, layout * 1000.0 / rows, stamp, shown, last, first,
                all, all * 1000.0 / rows, QFileInfo(allPdf).size() / 1e6, csvTime,
                saved ? "" : qPrintable(QStringLiteral(" (PDF failed: ") + saved.message() + u')'));
    if (!keep) {
        QFile::remove(firstPdf);
        QFile::remove(allPdf);
        QFile::remove(csv);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    krv::platform::installFontSubstitutions();
    QList<int> sizes;
    QString keepFolder;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--keep" && i + 1 < args.size())
            keepFolder = args[++i];
        else if (args[i].toInt() > 0)
            sizes.append(args[i].toInt());
    }
    if (sizes.isEmpty())
        sizes = {5000, 10000, 20000};
    QTemporaryDir temporary;
    const QString folder = keepFolder.isEmpty() ? temporary.path() : keepFolder;
    // A first small run loads the fonts, so that the figures show the work itself.
    run(200, folder, false);
    for (const int rows : sizes)
        run(rows, folder, !keepFolder.isEmpty());
    return 0;
}
