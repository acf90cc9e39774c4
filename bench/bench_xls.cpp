// Writing the report workbook: 20,000 lines of 9 Chinese text columns, as a new workbook and
// appended to a template. Prints the time of each; run under /usr/bin/time -v for memory.
//
//     bench_xls [lines] [folder]

#include "basMS_Excel/XlsExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {
const QStringList kStores = {QStringLiteral("台北忠孝店"), QStringLiteral("台中公益店"),
                             QStringLiteral("高雄三多店"), QStringLiteral("新竹光復店"),
                             QStringLiteral("台南成大店")};
const QStringList kItems = {QStringLiteral("招牌紅燒牛肉麵"), QStringLiteral("清燉牛肉湯麵"),
                            QStringLiteral("麻醬乾拌麵"),     QStringLiteral("小籠湯包"),
                            QStringLiteral("蝦仁蛋炒飯"),     QStringLiteral("酸辣湯"),
                            QStringLiteral("燙青菜"),         QStringLiteral("珍珠奶茶")};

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
    const int count = args.size() > 1 ? args.at(1).toInt() : 20000;
    QTemporaryDir temp;
    const QString folder = args.size() > 2 ? args.at(2) : temp.path();

    const krv::ExportRows lines = reportLines(count);
    const QString newFile = folder + QStringLiteral("/bench_new.xls");
    const QString templateFile = folder + QStringLiteral("/bench_template.xls");
    const QString appended = folder + QStringLiteral("/bench_appended.xls");

    std::printf("%d lines x %d columns\n", count, lines.columnCount);
    timed("Save2XLS (new workbook)", [&] { return krv::Save2XLS(lines, newFile).ok(); });
    krv::ExportRows heading{{{QStringLiteral("部門銷售金額統計表")}}, 9};
    krv::Save2XLS(heading, templateFile);
    timed("append to a template",
          [&] { return krv::appendToTemplate(lines, templateFile, appended).ok(); });
    std::printf("file sizes: new %lld bytes, appended %lld bytes\n",
                static_cast<long long>(QFileInfo(newFile).size()),
                static_cast<long long>(QFileInfo(appended).size()));
    return 0;
}
