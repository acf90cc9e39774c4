// Writing a big report to .xlsx against CSV: 204,181 lines of 12 columns (a month of Report E
// for ten stores). One mode per run, so that /usr/bin/time -v gives each its own peak memory:
//
//     bench_xlsxreport grid|csv|xlsx|xlsx-rows|stream|button [lines] [folder]
//
//   grid       only fills the export grid with the lines (what every export starts from)
//   csv        the grid saved as CSV, as "存檔CSV" does
//   xlsx       the grid streamed row by row into the .xlsx writer
//   xlsx-rows  the grid copied into ExportRows and written by Save2XLSX
//   stream     lines made one at a time and streamed, no grid: the writer's own memory
//   button     what "存檔XLSX" does: the grid streamed into a set of outputs (a private
//              temporary workbook copied beside the target) and committed
#include "basMS_Excel/XlsxExport.h"
#include "frmPrint/ReportExport.h"
#include "platform/Grid.h"
#include "platform/UserInterface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>

using namespace krv;

namespace {
const QStringList kStores = {QStringLiteral("台北忠孝店"), QStringLiteral("台中公益店"),
                             QStringLiteral("高雄三多店"), QStringLiteral("新竹光復店"),
                             QStringLiteral("台南成大店")};
const QStringList kItems = {QStringLiteral("招牌紅燒牛肉麵"), QStringLiteral("清燉牛肉湯麵"),
                            QStringLiteral("麻醬乾拌麵"),     QStringLiteral("小籠湯包"),
                            QStringLiteral("蝦仁蛋炒飯"),     QStringLiteral("酸辣湯"),
                            QStringLiteral("燙青菜"),         QStringLiteral("珍珠奶茶")};
constexpr int kColumns = 12;

QStringList line(int i) {
    static const QLocale english(QLocale::English);
    const int qty = 1 + i % 7;
    const int price = 60 + (i % 13) * 15;
    return {QStringLiteral("%1").arg(1 + i % 10, 3, 10, QLatin1Char('0')),
            kStores.at(i % kStores.size()),
            QStringLiteral("89/12/%1").arg(1 + i % 31, 2, 10, QLatin1Char('0')),
            QString::number(100000 + i / 4),
            QString::number(1 + i % 4),
            kItems.at(i % kItems.size()) + QStringLiteral("（%1）").arg(i % 50),
            QString::number(qty),
            english.toString(price),
            english.toString(qty * price),
            QStringLiteral("部門%1").arg(i % 9),
            QStringLiteral("%1%").arg(i % 100),
            QStringLiteral("備註：外帶第%1筆").arg(i)};
}

void fillGrid(platform::Grid &grid, int lines) {
    grid.setCols(kColumns);
    grid.setRows(lines);
    for (int r = 0; r < lines; ++r) {
        const QStringList cells = line(r);
        for (int c = 0; c < kColumns; ++c)
            grid.setTextMatrix(r, c, cells.at(c));
    }
}

bool streamGrid(const platform::Grid &grid, const QString &file) {
    XlsxReportWriter writer;
    if (!writer.begin(file, grid.cols(), grid.rows()).ok())
        return false;
    QStringList cells;
    for (int r = 0; r < grid.rows(); ++r) {
        cells.clear();
        for (int c = 0; c < grid.cols(); ++c)
            cells << grid.cell(r, c);
        if (!writer.addRow(cells).ok())
            return false;
    }
    return writer.finish().ok();
}

bool streamMadeLines(int lines, const QString &file) {
    XlsxReportWriter writer;
    if (!writer.begin(file, kColumns).ok())
        return false;
    for (int i = 0; i < lines; ++i)
        if (!writer.addRow(line(i)).ok())
            return false;
    return writer.finish().ok();
}

double ms(const QElapsedTimer &timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const int lines = args.size() > 2 ? args.at(2).toInt() : 204181;
    QTemporaryDir tmp;
    const QString folder = args.size() > 3 ? args.at(3) : tmp.path();
    const QStringList modes = {"grid", "csv", "xlsx", "xlsx-rows", "stream", "button"};
    if (!modes.contains(mode) || lines <= 0) {
        std::fprintf(stderr,
                     "usage: bench_xlsxreport grid|csv|xlsx|xlsx-rows|stream|button [lines] "
                     "[folder]\n");
        return 2;
    }
    const QString file = folder + QStringLiteral("/bench.") + (mode == u"csv" ? u"csv" : u"xlsx");

    QElapsedTimer timer;
    timer.start();
    platform::Grid grid;
    if (mode != u"stream")
        fillGrid(grid, lines);
    const double filled = ms(timer);
    timer.restart();
    bool ok = true;
    // The export button tells of a failure on the command line's lines.
    krv::ConsoleUserInterface console;
    if (mode == u"csv")
        grid.saveCsv(file);
    else if (mode == u"xlsx")
        ok = streamGrid(grid, file);
    else if (mode == u"xlsx-rows")
        ok = Save2XLSX(exportRowsOf(grid), file).ok();
    else if (mode == u"stream")
        ok = streamMadeLines(lines, file);
    else if (mode == u"button")
        ok = saveReportXlsx(console, grid, file).ok();
    const double written = ms(timer);
    if (!ok) {
        std::fprintf(stderr, "writing %s failed\n", qPrintable(file));
        return 1;
    }
    std::printf("%-9s %d lines x %d columns | grid filled %8.1f ms | written %8.1f ms | file %.1f "
                "MB\n",
                qPrintable(mode), lines, kColumns, filled, written,
                mode == u"grid" ? 0.0 : static_cast<double>(QFileInfo(file).size()) / 1e6);
    return 0;
}
