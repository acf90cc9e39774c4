// Writing the report workbook: 20,000 lines of 9 Chinese text columns, as a new workbook and
// appended to a template. Prints the time of each; run under /usr/bin/time -v for memory.
//
//     bench_xls [lines] [folder]

#include "basMS_Excel/XlsExport.h"
#include "basMS_Excel/basMS_Excel.h"
#include "platform/UserInterface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {
// Stores cycle every five lines and items every eight, so the text columns repeat while the
// numbers vary.
const QStringList kStores = {QStringLiteral("台北忠孝店"), QStringLiteral("台中公益店"),
                             QStringLiteral("高雄三多店"), QStringLiteral("新竹光復店"),
                             QStringLiteral("台南成大店")};
const QStringList kItems = {QStringLiteral("招牌紅燒牛肉麵"), QStringLiteral("清燉牛肉湯麵"),
                            QStringLiteral("麻醬乾拌麵"),     QStringLiteral("小籠湯包"),
                            QStringLiteral("蝦仁蛋炒飯"),     QStringLiteral("酸辣湯"),
                            QStringLiteral("燙青菜"),         QStringLiteral("珍珠奶茶")};

// Line i is built like this for i = 20: store index 0, day 21, item index 4 with suffix 20,
// quantity 1 + 20 % 7 = 7, price 60 + 7 × 15 = 165, and amount 1,155 with English grouping.
krv::ExportRows reportLines(int count) {
    const QLocale english(QLocale::English);
    krv::ExportRows lines;
    lines.columnCount = 9;
    lines.rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int qty = 1 + i % 7;
        const int price = 60 + (i % 13) * 15;
        lines.rows.append({kStores.at(i % kStores.size()),
                           QStringLiteral("89/12/%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                           QStringLiteral("單號%1").arg(100000 + i),
                           kItems.at(i % kItems.size()) + QStringLiteral("（%1）").arg(i % 50),
                           QString::number(qty), english.toString(price),
                           english.toString(qty * price), QStringLiteral("部門%1").arg(i % 9),
                           QStringLiteral("備註：外帶第%1筆").arg(i)});
    }
    return lines;
}

// The comparison workbook of N items over n stores, formatted block by block as the
// comparison does it.
bool comparisonWorkbook(krv::UserInterface &ui, int items, int stores, const QString &path) {
    // Each item has a block six rows apart: an item title at h-2, store numbers at h-1, two period
    // rows at h and h+1, and a percentage row at h+2. Store cells start at column 1.
    krv::xls::Workbook book;
    krv::xls::Worksheet &sheet = book.sheet(0);
    const QLocale english(QLocale::English);
    // R and L fix the range every block formats. L is the column name for stores + 2, and R is six
    // rows per item.
    const int R = 6 * items;
    const QString L = krv::xls::columnName(stores + 2);
    sheet.enterAsTyped(1, 0, QStringLiteral("類型：依金額統計"));
    for (int k = 0; k < items; ++k) {
        const int h = 4 + 6 * k;
        sheet.enterAsTyped(h - 2, 0, QStringLiteral("單品：") + kItems.at(k % kItems.size()));
        for (int s = 0; s < stores; ++s) {
            sheet.enterAsTyped(h - 1, s + 1,
                               QStringLiteral("%1").arg(s + 1, 3, 10, QLatin1Char('0')));
            sheet.enterAsTyped(h, s + 1, english.toString(1000 + s * 17 + k));
            sheet.enterAsTyped(h + 1, s + 1, english.toString(900 + s * 13 + k));
            sheet.enterAsTyped(h + 2, s + 1, QStringLiteral("%1%").arg(111.11 + s, 0, 'f', 2));
        }
        sheet.enterAsTyped(h, 0, QStringLiteral("89/12/01~89/12/31"));
        sheet.enterAsTyped(h + 1, 0, QStringLiteral("89/11/01~89/11/30"));
        sheet.enterAsTyped(h + 2, 0, QStringLiteral("差異數"));
    }
    // This builds an A1-style reference, for example at("A", 4) gives "A4".
    const auto at = [](const QString &col, int row) -> QString {
        return col + QString::number(row);
    };
    for (int k = 0; k < items; ++k) {
        const int h = 4 + 6 * k;
        // Each block's ranges run from its h down R-1 rows further. With 50 items, block 0 covers
        // rows 4 to 303, so later blocks overlap earlier ones, repeating the formatting cost the
        // comparison has.
        krv::basMS_Excel_AutoFit(ui, book, at("A", h), at(L, h + R - 1));
        krv::basMS_Excel_SetTextStyle(ui, book, at("A", h), at(L, h), false, 12, 1);
        krv::basMS_Excel_SetTextStyle(ui, book, at("A", h + 1), at("A", h + R - 1), false, 12, 2);
        krv::basMS_Excel_SetTextStyle(ui, book, at("B", h + 1), at(L, h + R - 1), false, 12, 3);
        krv::basMS_Excel_DrawGrid(ui, book, at("A", h), at(L, h));
        krv::basMS_Excel_DrawGrid(ui, book, at("A", h), at("A", h + 3));
        krv::basMS_Excel_DrawGrid(ui, book, at("B", h + 1), at(L, h + 3));
        krv::basMS_Excel_DrawGrid(ui, book, at("A", h + 3), at(L, h + 3));
        krv::basMS_Excel_DrawColor(ui, book, at("A", h), at(L, h), 37);
        krv::basMS_Excel_DrawColor(ui, book, at("A", h + 1), at("A", h + 3), 35);
    }
    // The title is placed relative to the last column L in row 1, after all blocks are formatted.
    // The workbook's save result becomes the return value.
    krv::basMS_Excel_PrintTitle(ui, book, at(L, 1), QStringLiteral("期間單品銷售比較表"), 36);
    return krv::xls::saveWorkbook(book, path).ok();
}

// This prints the label, the milliseconds and FAILED when run returns false. The time is returned
// too.
double timed(const char *what, const std::function<bool()> &run) {
    QElapsedTimer timer;
    timer.start();
    const bool ok = run();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("%-34s %9.1f ms %s\n", what, ms, ok ? "" : "FAILED");
    return ms;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The line count defaults to 20000; a non-numeric argument converts to 0.
    const int count = args.size() > 1 ? args.at(1).toInt() : 20000;
    QTemporaryDir temp;
    // Without a folder argument, files go to a temporary folder that is deleted with its contents
    // when temp goes out of scope.
    const QString folder = args.size() > 2 ? args.at(2) : temp.path();

    const krv::ExportRows lines = reportLines(count);
    const QString newFile = folder + QStringLiteral("/bench_new.xls");
    const QString templateFile = folder + QStringLiteral("/bench_template.xls");
    const QString appended = folder + QStringLiteral("/bench_appended.xls");

    std::printf("%d lines x %d columns\n", count, lines.columnCount);
    timed("Save2XLS (new workbook)", [&] { return krv::Save2XLS(lines, newFile).ok(); });
    // The heading is one row with one cell across nine columns, saved as the template the append
    // uses. Its save result is not checked.
    krv::ExportRows heading{{{QStringLiteral("部門銷售金額統計表")}}, 9};
    krv::Save2XLS(heading, templateFile);
    timed("append to a template",
          [&] { return krv::appendToTemplate(lines, templateFile, appended).ok(); });
    // The formatting operations tell of a failure on the command line's lines.
    krv::ConsoleUserInterface console;
    // This uses 50 items over 30 stores, so L is the name of column 32 and R is 300.
    timed("comparison workbook 50 x 30", [&] {
        return comparisonWorkbook(console, 50, 30, folder + QStringLiteral("/bench_compare.xls"));
    });
    // A file that was not written reports size 0.
    std::printf("file sizes: new %lld bytes, appended %lld bytes\n",
                static_cast<long long>(QFileInfo(newFile).size()),
                static_cast<long long>(QFileInfo(appended).size()));
    return 0;
}
