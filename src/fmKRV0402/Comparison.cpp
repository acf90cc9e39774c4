#include "fmKRV0402/Comparison.h"

#include "basADODB/Connection.h"
#include "basADODB/MsgCatalogue.h"
#include "basADODB/SerialNumbers.h"
#include "basADODB/Session.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "basBase/NumberFormat.h"
#include "basMS_Excel/PageFit.h"
#include "basMS_Excel/XlsxWriter.h"
#include "basMS_Excel/basMS_Excel.h"
#include "fmKRV0402/ReportTables.h"
#include "fmKRV0402/SalesReading.h"
#include "fmKRV0402/WorkbookName.h"
#include "platform/Grid.h"
#include "platform/OutputFiles.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace krv {
namespace {
const QString kTitle = QStringLiteral("期間單品銷售比較表");
constexpr int kBlockRows = 6;
constexpr int kPopupSeconds = 3;

QString percentText(double percent) {
    return numberText(percent) + QLatin1Char('%');
}

// The labels of one item's block of six rows starting at row b: the item, the store IDs and
// the periods.
void labelBlock(const ComparisonInputs &inputs, const QString &item, int b,
                platform::Grid &fgList) {
    const int n = static_cast<int>(inputs.stores.size());
    const int total = n + 1;
    for (int c = 1; c <= n; ++c)
        fgList.setTextMatrix(b + 2, c, inputs.stores.at(c - 1));
    fgList.setTextMatrix(b + 2, total, QStringLiteral("合計"));
    fgList.setTextMatrix(b + 1, 0, QStringLiteral("單品：") + item);
    fgList.setTextMatrix(b + 3, 0, inputs.dateB + QStringLiteral("-") + inputs.dateE);
    fgList.setTextMatrix(b + 4, 0, inputs.dateBB + QStringLiteral("-") + inputs.dateEE);
    fgList.setTextMatrix(b + 5, 0, QStringLiteral("差異數"));
}

// The figures of one item's block: per store the two periods' values and the percentage, then
// the sums and their percentage.
void fillBlock(UserInterface &ui, const ComparisonInputs &inputs, const ComparisonItem &line, int b,
               const QString &amountFormat, platform::Grid &fgList) {
    const int n = static_cast<int>(inputs.stores.size());
    const int total = n + 1;
    for (int c = 1; c <= n; ++c) {
        fgList.setTextMatrix(b + 3, c, numberText(line.base.at(c - 1)));
        fgList.setTextMatrix(b + 4, c, numberText(line.comparison.at(c - 1)));
        fgList.setTextMatrix(b + 5, c, percentText(line.percents.at(c - 1)));
    }
    fgList.setTextMatrix(b + 3, total, numberText(line.baseTotal));
    fgList.setTextMatrix(b + 4, total, numberText(line.comparisonTotal));
    fgList.setTextMatrix(b + 5, total, percentText(line.percent));
    // Sums and percentages are taken before the amounts get their display form.
    if (!inputs.byQuantity) {
        for (const int row : {b + 3, b + 4})
            for (int c = 1; c <= total; ++c)
                fgList.setTextMatrix(row, c, formatCell(fgList.cell(row, c), amountFormat));
    }
    ui.processEvents();
}
} // namespace

QString comparisonPercent(double base, double comparison) {
    return percentText(comparisonPercentValue(base, comparison));
}

bool checkComparisonBaseDate(const Session &session, const QString &dateB) {
    if (toDateValue(DBDateSave(dateB, session.dateStyle())))
        return true;
    DispElaMsg(session.ui(), LocalMsg(session, QStringLiteral("ErrorDate")));
    return false;
}

bool fmKRV0402_QryData(const Session &session, const ComparisonInputs &inputs,
                       const ItemPicker &pickItems, platform::Grid &fgList,
                       platform::Feedback &feedback) {
    bool result = false;
    UserInterface &ui = session.ui();
    guarded(QStringLiteral("fmKRV0402_QryData"), ErrWriter::box(ui), [&] {
        const int n = static_cast<int>(inputs.stores.size());
        fgList.setRows(0);
        fgList.setCols(0);
        fgList.setCols(n + 2);

        QStringList items;
        if (!pickItems || !pickItems(items))
            return;
        if (items.isEmpty()) {
            ui.popup(QStringLiteral("請選擇一項單品"), kPopupSeconds);
            return;
        }
        fgList.setRows(kBlockRows * static_cast<int>(items.size()));
        fgList.setTextMatrix(0, 0,
                             inputs.byQuantity ? QStringLiteral("類型：依數量統計")
                                               : QStringLiteral("類型：依金額統計"));
        if (n == 0) {
            ui.popup(QStringLiteral("請選擇分店"), kPopupSeconds);
            return;
        }
        for (qsizetype k = 0; k < items.size(); ++k)
            labelBlock(inputs, items.at(k), kBlockRows * static_cast<int>(k), fgList);
        // Each period's figures of every item in every store, with one statement each.
        AdoConnection &cn = session.main();
        const DateStyle style = session.dateStyle();
        const ComparedSales sales = readComparedSales(
            cn, items, inputs.stores,
            {DBDateSave(inputs.dateB, style), DBDateSave(inputs.dateE, style)},
            {DBDateSave(inputs.dateBB, style), DBDateSave(inputs.dateEE, style)}, feedback);
        const ComparisonResult figures = computeComparison(items, inputs.stores, inputs.byQuantity,
                                                           sales.base, sales.comparison);
        for (qsizetype k = 0; k < figures.items.size(); ++k)
            fillBlock(ui, inputs, figures.items.at(k), kBlockRows * static_cast<int>(k),
                      session.amtFmt, fgList);
        if (inputs.sizeColumns)
            fgList.autoSize(0, n + 1);
        result = true;
    });
    return result;
}

// ---------------------------------------------------------------------------------------------
// The workbook

namespace {
// The running numbers of a day's workbooks count per base period: its first day as YYMMDD.
QString numberKey(const QString &dateB, const DateStyle &style) {
    const auto date = toDateValue(DBDateSave(dateB, style));
    if (!date)
        raiseError(13, QStringLiteral("Type mismatch"));
    return date->toString(QStringLiteral("yyMMdd"));
}

// Our writer needs no spreadsheet application, so one that merely runs is no reason to stop.
// What must not happen is replacing the file the user has open in it: LibreOffice marks such
// a file with ".~lock.NAME#" beside it, Excel holds it open against writing. The file is
// looked at first: the look at every running process is only needed for a file so held.
bool openInSpreadsheet(UserInterface &ui, const QString &path, const ComparisonWorkbookHost &host) {
    const QFileInfo info(path);
    const bool held = [&] {
        if (QFileInfo::exists(info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() +
                                                  QLatin1Char('#'))))
            return true;
        if (!info.exists())
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return true;
        file.close();
        return false;
    }();
    if (!held)
        return false;
    return host.spreadsheetRunning ? host.spreadsheetRunning() : DetectExcel(ui);
}

QString address(UserInterface &ui, int row, int column) {
    return basMS_Excel_GetPosition(ui, row, column);
}

// Grid row g, column c goes to sheet row g + 2, column c + 1, as if typed.
void writeCells(const platform::Grid &fgList, xls::Worksheet &sheet, platform::Feedback &feedback) {
    feedback.setStage(QStringLiteral("寫入 Excel 檔"), fgList.rows(), QStringLiteral("列"));
    for (int r = 0; r < fgList.rows(); ++r) {
        feedback.setDone(r);
        feedback.throwIfCanceled();
        for (int c = 0; c < fgList.cols(); ++c)
            sheet.enterAsTyped(r + 1, c, fgList.cell(r, c));
    }
    feedback.setDone(fgList.rows());
}

// Every item block: widths, fonts and alignment, outlines and fills around its header row
// h (the store IDs) and the three rows below it.
void formatBlocks(UserInterface &ui, xls::Workbook &book, int gridRows, int gridCols) {
    const int items = gridRows / kBlockRows;
    const int last = gridCols; // the total column, one-based
    // Each block fits the columns to its own range, but never narrower than an earlier block
    // left them: a figure of the first block must not turn into "###" because the last
    // block's figures are short. The formatting below changes no number format and keeps the
    // default font, so every block's fit measures the texts alike, and the widest of the
    // blocks' fits is the fit of all their ranges together: one pass over them all. Only
    // ranges past the sheet's end go block by block, each failing as its own.
    const int lastBottom = 4 + kBlockRows * (items - 1) + gridRows - 1;
    const bool fitTogether = items > 0 && lastBottom <= xls::kMaxRows;
    if (fitTogether)
        basMS_Excel_WidenToFit(ui, book, address(ui, 4, 1), address(ui, lastBottom, last));
    for (int k = 0; k < items; ++k) {
        const int h = 4 + kBlockRows * k;
        const int bottom = h + gridRows - 1;
        if (!fitTogether)
            basMS_Excel_WidenToFit(ui, book, address(ui, h, 1), address(ui, bottom, last));
        basMS_Excel_SetTextStyle(ui, book, address(ui, h, 1), address(ui, h, last), false, 12, 1);
        basMS_Excel_SetTextStyle(ui, book, address(ui, h + 1, 1), address(ui, bottom, 1), false, 12,
                                 2);
        basMS_Excel_SetTextStyle(ui, book, address(ui, h + 1, 2), address(ui, bottom, last), false,
                                 12, 3);
        basMS_Excel_DrawGrid(ui, book, address(ui, h, 1), address(ui, h, last));
        basMS_Excel_DrawGrid(ui, book, address(ui, h, 1), address(ui, h + 3, 1));
        basMS_Excel_DrawGrid(ui, book, address(ui, h + 1, 2), address(ui, h + 3, last));
        basMS_Excel_DrawGrid(ui, book, address(ui, h + 3, 1), address(ui, h + 3, last));
        basMS_Excel_DrawColor(ui, book, address(ui, h, 1), address(ui, h, last), 37);
        basMS_Excel_DrawColor(ui, book, address(ui, h + 1, 1), address(ui, h + 3, 1), 35);
    }
}

// Each item's chart is a chart sheet of its own, named by the item, after the figures: a
// whole window (and a whole landscape page) for its stores' bars, where the figures' sheet
// keeps the layout of its blocks. The store IDs on the axis, the period labels naming the two
// series.
QList<xls::ColumnChart> comparisonCharts(UserInterface &ui, const xls::Workbook &book,
                                         const platform::Grid &fgList) {
    QList<xls::ColumnChart> charts;
    const int stores = fgList.cols() - 2;
    if (stores < 1)
        return charts;
    const int lastStore = stores + 1; // one-based column of the last store
    const QString itemPrefix = QStringLiteral("單品：");
    QStringList sheetNames;
    for (int s = 0; s < book.sheetCount(); ++s)
        sheetNames << book.sheet(s).name();
    for (int k = 0; k < fgList.rows() / kBlockRows; ++k) {
        const int h = 4 + kBlockRows * k;
        xls::ColumnChart chart;
        QString item = fgList.cell(kBlockRows * k + 1, 0);
        if (item.startsWith(itemPrefix))
            item = item.mid(itemPrefix.size());
        chart.title = item;
        chart.categories = address(ui, h, 2) + QLatin1Char(':') + address(ui, h, lastStore);
        for (const int row : {h + 1, h + 2})
            chart.series.append(
                {address(ui, row, 2) + QLatin1Char(':') + address(ui, row, lastStore),
                 address(ui, row, 1),
                 {}});
        chart.ownSheet = xls::sheetNameFor(item, sheetNames);
        chart.valueFormat = QStringLiteral("#,##0");
        sheetNames << chart.ownSheet;
        charts.append(chart);
    }
    return charts;
}

// How the figures print: landscape A4, the title and type rows and the label column on every
// page, "第 n 頁，共 N 頁" at the foot. The columns are fitted to one page wide while their texts
// keep at least kReadableScale of their size; a wider sheet is fitted to as few pages wide as
// keep them so, printed across, then down (an item's block on pages side by side), with its
// title at the left of the first page instead of centred over columns no page shows whole.
// Pages end between blocks, so that no item's figures are parted from its name and stores.
constexpr int kReadableScale = 60; // percent: the 12-point figures at 7 points

// The rows that start a page: every so many blocks, as many as a page holds below the title
// rows. The page is reckoned at a size somewhat larger than the expected fit, so that a page
// ends at its break before it would fill up inside a block. (A program that leaves breaks out
// of fitted sheets, as Excel does, breaks where the page is full.)
std::vector<int> blockBreaks(int items, double scale, const xls::PageSetup &setup) {
    constexpr double kRowPoints = 16.5;              // a row of 12-point text
    constexpr double kTitleRowsPoints = 22.0 + 16.5; // the title and the type line
    constexpr double kSafety = 1.15;
    const double height = xls::printableSize(setup).height() / std::min(1.0, scale * kSafety);
    const int perPage =
        std::max(1, static_cast<int>((height - kTitleRowsPoints) / (kBlockRows * kRowPoints)));
    std::vector<int> breaks;
    for (int k = perPage; k < items; k += perPage)
        breaks.push_back(2 + kBlockRows * k); // the block's first row, zero-based
    return breaks;
}

void setUpPrinting(xls::Worksheet &sheet, int rows, int columns) {
    xls::PageSetup &setup = sheet.pageSetup();
    setup.landscape = true;
    setup.paperSize = 9; // A4
    setup.margins.left = 0.5;
    setup.margins.right = 0.5;
    setup.repeatRows = xls::PageSetup::Span{0, 1};
    setup.repeatColumns = xls::PageSetup::Span{0, 0};
    setup.footer = QStringLiteral("&C第 &P 頁，共 &N 頁");
    const double scale = xls::fitToPagesWide(sheet, columns, kReadableScale);
    setup.rowBreaks = blockBreaks(rows / kBlockRows, scale, setup);
    if (setup.fitWidth == 1)
        return;
    setup.acrossThenDown = true;
    sheet.formatRange(xls::CellRange{0, 0, 0, columns - 1},
                      [](xls::CellStyle &style) { style.hAlign = xls::HAlign::Left; });
}

// Saves the workbook in the chosen format, replacing an earlier file only with a complete one
// (or, given nextName, under a free name, never replacing a file); raises the failure. Returns
// where the workbook went.
QString saveComparisonWorkbook(UserInterface &ui, const xls::Workbook &book,
                               const platform::Grid &fgList, WorkbookFormat format,
                               const QString &file,
                               const platform::OutputFiles::NextName &nextName) {
    platform::OutputFiles outputs;
    xls::XlsResult result;
    if (format == WorkbookFormat::Xls) {
        const QByteArray bytes = xls::workbookFile(book);
        QIODevice *device = nextName ? outputs.openNew(file, nextName) : outputs.open(file);
        if (device)
            device->write(bytes);
        if (outputs.failed())
            result = xls::outputFailure(outputs);
    } else {
        result = xls::writeWorkbookXlsx(book, outputs, file, comparisonCharts(ui, book, fgList),
                                        nextName);
    }
    if (result.ok() && !outputs.commit())
        result = xls::outputFailure(outputs);
    if (!result.ok())
        throw KrvError(result.error.number, result.error.description);
    return QDir::toNativeSeparators(outputs.placedPath(file));
}

QString extensionOf(WorkbookFormat format) {
    return format == WorkbookFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
}
} // namespace

std::optional<WorkbookFormat> workbookFormatNamed(const QString &name) {
    const QString text = name.trimmed().toLower();
    if (text == u"xls")
        return WorkbookFormat::Xls;
    if (text == u"xlsx")
        return WorkbookFormat::Xlsx;
    return std::nullopt;
}

WorkbookFormat configuredWorkbookFormat(const Session &session) {
    return workbookFormatNamed(session.workbookFormat).value_or(WorkbookFormat::Xls);
}

QString comparisonReportFolder() {
    return platform::reportFolder();
}

bool fmKRV0301_PrintToExcel(const Session &session, const platform::Grid &fgList,
                            const ComparisonWorkbookOptions &options, QString &savedPath,
                            const ComparisonWorkbookHost &host, platform::Feedback &feedback) {
    bool result = false;
    UserInterface &ui = session.ui();
    std::unique_ptr<SpreadsheetApp> spreadsheet;
    // However the export ends, a cancel included, the spreadsheet instance ends and the window
    // is given back.
    const auto cleanUp = qScopeGuard([&] {
        ignoringErrors([&] {
            if (spreadsheet)
                ExitExcelApp(ui, spreadsheet);
            host.endWork();
            ui.processEvents();
        });
    });
    guarded(QStringLiteral("fmKRV0301_PrintToExcel"), ErrWriter::box(ui), [&] {
        const QString baseName = options.today.toString(QStringLiteral("yyyyMMdd")) + kTitle;
        const QString folder = QDir::cleanPath(comparisonReportFolder()) + QLatin1Char('/');
        const QString extension = extensionOf(options.format);
        QString file = folder + baseName + extension;
        // Numbered mode: the first free name of the day's sequence. The workbook takes it only
        // when it is put in place, by a step that never replaces a file: a run that took the
        // name meanwhile keeps its workbook, and this one goes on to the next name.
        std::optional<NumberedWorkbookNames> names;
        platform::OutputFiles::NextName nextName;
        if (!options.oneFile) {
            names.emplace(folder, baseName, extension, [&]() -> std::optional<long long> {
                long long number = 0;
                QString numberText;
                if (!basADODB_getXXNo(session, platform::programNumber() + QStringLiteral("A"),
                                      numberKey(options.dateB, session.dateStyle()), number,
                                      numberText))
                    return std::nullopt;
                return number;
            });
            file = names->firstFree();
            nextName = [&names] { return names->next(); };
        }
        file = QDir::toNativeSeparators(file);

        if (openInSpreadsheet(ui, file, host)) {
            ui.messageBox(QStringLiteral("Excel 程式已經在執行中, 請先把Excel關掉."), kAppTitle,
                          BoxIcon::None, BoxButtons::Ok);
            return;
        }
        DispElaMsg(ui, QStringLiteral("載入Excel APP..."));
        ui.processEvents();
        host.beginWork();
        if (!InitExcelApp(ui, spreadsheet)) {
            DispElaMsg(ui, QStringLiteral("Excel啟動有問題, 請重開機再試一次"));
            return;
        }
        // An existing file of that name is replaced by the save, and only by a complete
        // workbook: a failed save leaves it as it was.
        xls::Workbook &book = spreadsheet->addWorkbook();
        DispElaMsg(ui, QStringLiteral("存檔: ") + file);
        ui.processEvents();

        writeCells(fgList, book.sheet(0), feedback);
        formatBlocks(ui, book, fgList.rows(), fgList.cols());
        basMS_Excel_PrintTitle(ui, book, address(ui, 1, fgList.cols()), kTitle, 36);
        setUpPrinting(book.sheet(0), fgList.rows(), fgList.cols());
        // The last moment to stop: nothing is written yet, and no name is taken.
        feedback.throwIfCanceled();

        file = saveComparisonWorkbook(ui, book, fgList, options.format, file, nextName);
        ExitExcelApp(ui, spreadsheet);
        ui.processEvents();
        savedPath = file;
        // Saved is saved; a workbook that nothing could open still says why it is not on the
        // screen, and where it is (last: a long path is what the status line cuts short).
        QString reason;
        if (options.open && !ShellOpenFile(ui, file, &reason))
            DispElaMsg(ui, QStringLiteral("已存檔，但無法開啟 (") + reason + QStringLiteral("): ") +
                               file);
        result = true;
    });
    return result;
}

bool ShellOpenFile(UserInterface &ui, const QString &path, QString *reason) {
    return ui.openFile(path, reason);
}

} // namespace krv
