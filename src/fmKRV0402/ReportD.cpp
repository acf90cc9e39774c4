#include "fmKRV0402/ReportD.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "basBase/NumberFormat.h"
#include "fmKRV0402/DeptCharts.h"
#include "fmKRV0402/ReportKinds.h"
#include "fmKRV0402/ReportTables.h"
#include "fmKRV0402/SalesReading.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Feedback.h"
#include "platform/Grid.h"
#include "platform/PrintDocument.h"
#include "platform/UserInterface.h"

namespace krv {
namespace {
const ReportKind &kind() {
    return *findReportKind(QLatin1Char('D'));
}

// Store k (from 1) has its quantity (item table) or amount (summary) in column 2k and its
// amount (item table) or share (summary) in column 2k + 1; the overall pair follows the stores.
int firstCol(int store) {
    return 2 * store;
}

QString repeated(const QString &piece, qsizetype times) {
    QStringList pieces;
    for (qsizetype i = 0; i < times; ++i)
        pieces << piece;
    return pieces.join(QLatin1Char('|'));
}

void resetTable(platform::Grid &grid, int cols) {
    grid.setRows(0);
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    grid.setCols(cols);
}

int appendRow(platform::Grid &grid, const QString &cell0, const QString &cell1) {
    grid.setRows(grid.rows() + 1);
    const int row = grid.rows() - 1;
    grid.setTextMatrix(row, 0, cell0);
    grid.setTextMatrix(row, 1, cell1);
    return row;
}

QString amountText(double value, const QString &amountFormat) {
    return formatNumber(value, amountFormat);
}

QString quantityText(const std::optional<ItemFigures> &figures) {
    return figures ? numberText(figures->qty) : QString();
}

// An unsold amount shows as 0 in the amount format.
QString itemAmountText(const std::optional<ItemFigures> &figures, const QString &amountFormat) {
    return amountText(figures ? figures->amt : 0.0, amountFormat);
}

// A share as the summary shows it: one decimal and "%", "0%" for none, "" without a total.
QString shareCell(const std::optional<double> &percent) {
    if (!percent)
        return QString();
    if (*percent == 0)
        return QStringLiteral("0%");
    return formatNumber(*percent, QStringLiteral("0.0")) + QLatin1Char('%');
}

// The item rows in their order, then the totals row. The ordering column stays selected over
// the item rows, as ordering them in the grid left it.
void fillItemTable(UserInterface &ui, const ReportDResult &result, bool byAmount,
                   const QString &amountFormat, platform::Grid &fgList) {
    const int n = static_cast<int>(result.storeTotals.size());
    const int overall = firstCol(n + 1);
    fgList.setRows(static_cast<int>(result.items.size()));
    for (qsizetype i = 0; i < result.items.size(); ++i) {
        const ReportDItemRow &line = result.items.at(i);
        const int row = static_cast<int>(i);
        fgList.setTextMatrix(row, 0, line.department);
        fgList.setTextMatrix(row, 1, line.item);
        for (int k = 1; k <= n; ++k) {
            fgList.setTextMatrix(row, firstCol(k), quantityText(line.stores.at(k - 1)));
            fgList.setTextMatrix(row, firstCol(k) + 1,
                                 itemAmountText(line.stores.at(k - 1), amountFormat));
        }
        fgList.setTextMatrix(row, overall, quantityText(line.total));
        fgList.setTextMatrix(row, overall + 1, itemAmountText(line.total, amountFormat));
        ui.processEvents();
    }
    const int sortCol = byAmount ? overall + 1 : overall;
    fgList.select(0, sortCol, fgList.rows() - 1, sortCol);
    const int itemTotal = appendRow(fgList, QStringLiteral("---"), QStringLiteral("總計"));
    for (int k = 1; k <= n; ++k) {
        fgList.setTextMatrix(itemTotal, firstCol(k), numberText(result.storeTotals.at(k - 1).qty));
        fgList.setTextMatrix(itemTotal, firstCol(k) + 1,
                             amountText(result.storeTotals.at(k - 1).amt, amountFormat));
    }
    fgList.setTextMatrix(itemTotal, overall, numberText(result.total.qty));
    fgList.setTextMatrix(itemTotal, overall + 1, amountText(result.total.amt, amountFormat));
}

// The department rows (already there with their code and name) get their amounts and shares,
// then the totals row follows.
void fillSummary(const ReportDResult &result, const QString &amountFormat, platform::Grid &fgSum) {
    const int n = static_cast<int>(result.storeAmounts.size());
    const int overall = firstCol(n + 1);
    for (qsizetype i = 0; i < result.departments.size(); ++i) {
        const ReportDDepartmentRow &line = result.departments.at(i);
        const int row = static_cast<int>(i);
        for (int k = 1; k <= n; ++k) {
            fgSum.setTextMatrix(row, firstCol(k), amountText(line.amounts.at(k - 1), amountFormat));
            fgSum.setTextMatrix(row, firstCol(k) + 1, shareCell(line.shares.at(k - 1)));
        }
        fgSum.setTextMatrix(row, overall, amountText(line.amount, amountFormat));
        fgSum.setTextMatrix(row, overall + 1, shareCell(line.share));
    }
    const int sumTotal = appendRow(fgSum, QString(), QStringLiteral("總計"));
    for (int k = 1; k <= n; ++k)
        fgSum.setTextMatrix(sumTotal, firstCol(k),
                            amountText(result.storeAmounts.at(k - 1), amountFormat));
    fgSum.setTextMatrix(sumTotal, overall, amountText(result.amount, amountFormat));
}

QStringList rowCells(const platform::Grid &grid, int row, int firstCol) {
    QStringList cells;
    for (int c = firstCol; c < grid.cols(); ++c)
        cells << grid.cell(row, c);
    return cells;
}

// A store line as an export row: each store ID (and "合計") over its pair of columns.
QString storePairsExportLine(const QStringList &leading, const QStringList &stores) {
    QStringList cells = leading;
    for (const QString &store : stores)
        cells << store << QString();
    cells << QStringLiteral("合計") << QString();
    return reportLine(cells);
}

// The document, up to its end.
void composeDocument(const DeptReportInputs &inputs, const platform::Grid &fgList,
                     const platform::Grid &fgSum, ReportDocument &document) {
    const ReportDTables tables = reportDTables(inputs.stores);
    beginReportDocument(document, fgList.cols(), kind());
    platform::PrintDocument &vsp = document.vsp();
    vsp.setFontSize(12);
    vsp.setTextAlign(platform::kAlignLeft);
    printHeadingLine(document, dateRangeLine(inputs));
    printHeadingLine(document, storesLine(inputs.stores));
    printHeadingLine(document, measureLine(inputs));
    vsp.setCurrentY(vsp.currentY() + 200);
    vsp.setFontSize(8);
    vsp.setTextAlign(platform::kAlignCenter);

    // The department names every row; a store's amount and share stay together under its ID,
    // so that on paper too wide a table splits between stores only. The store line heads the
    // summary on every page and band it reaches.
    vsp.setTableLabelColumns(1);
    vsp.addTableHeading(tables.summaryStoreLayout, tables.summaryStoreLine);
    document.AddFGLine(storePairsExportLine({QString()}, inputs.stores));
    vsp.setTableLabelColumns(1, 2);
    for (int r = 0; r < fgSum.rows(); ++r) {
        const QString line = reportLine(rowCells(fgSum, r, 1));
        vsp.addTable(tables.summaryLayout, tables.summaryHeader, line, {}, {}, true);
        document.AddFGLine(line);
    }
    vsp.setCurrentY(vsp.currentY() + 300);

    document.AddFGLine(QString());
    // Department and item name every row; a store's quantity and amount stay together. The
    // store line and the column line head the items on every page and band they reach.
    vsp.setTableLabelColumns(2);
    vsp.addTableHeading(tables.itemStoreLayout, tables.itemStoreLine);
    document.AddFGLine(
        storePairsExportLine({QStringLiteral("部門"), QStringLiteral("品項")}, inputs.stores));
    vsp.setTableLabelColumns(2, 2);
    vsp.addTableHeading(tables.itemLayout, tables.itemColumnLine);
    document.AddFGLine(tables.itemColumnLine);
    for (int r = 0; r < fgList.rows(); ++r) {
        const QString line = reportLine(rowCells(fgList, r, 0));
        vsp.addTable(tables.itemLayout, QString(), line, {}, {}, true);
        document.AddFGLine(line);
    }
    vsp.endDoc();
}
} // namespace

ReportDTables reportDTables(const QStringList &stores) {
    const qsizetype n = stores.size();
    const QString storesJoined = stores.join(QLatin1Char('|'));
    ReportDTables t;
    t.summaryLayout =
        QStringLiteral("<1200") + QStringLiteral("|>800|>700").repeated(n + 1) + QLatin1Char(';');
    t.summaryHeader = QStringLiteral("部門別|") + repeated(QStringLiteral("金額|比例"), n) +
                      QStringLiteral("|金額|比例;");
    t.summaryStoreLayout =
        QStringLiteral("<1200|") + repeated(QStringLiteral("^1500"), n) + QStringLiteral("|^1500;");
    t.summaryStoreLine = QLatin1Char('|') + storesJoined + QStringLiteral("|合計;");
    t.itemLayout = QStringLiteral("<800|<1700") + QStringLiteral("|>600|>800").repeated(n + 1) +
                   QLatin1Char(';');
    t.itemStoreLayout = QStringLiteral("<800|<1700|") + repeated(QStringLiteral("^1400"), n) +
                        QStringLiteral("|^1400;");
    t.itemStoreLine = QStringLiteral("部門|品項|") + storesJoined + QStringLiteral("|合計;");
    t.itemColumnLine = QStringLiteral("||") + repeated(QStringLiteral("數量|金額"), n) +
                       QStringLiteral("|數量|金額;");
    return t;
}

QString shareText(double amount, double total) {
    return shareCell(sharePercent(amount, total));
}

ReportOutcome runReportD(const DeptReportInputs &inputs, platform::Grid &fgList,
                         platform::Grid &fgSum, ReportDocument &document,
                         platform::Feedback &feedback, const ReportHost &host) {
    const auto work = [&](const QString &dateB, const QString &dateE) {
        const int cols = 2 * static_cast<int>(inputs.stores.size()) + 4;
        resetTable(fgList, cols);
        resetTable(fgSum, cols);
        // Without stores the statements would have an empty store list: stop here instead,
        // as Reports B and C do.
        if (!checkReportStores(inputs))
            return ReportOutcome::Stopped;
        const QList<Department> departments = chosenDepartments(inputs);
        for (const Department &dept : departments)
            appendRow(fgSum, dept.code, dept.code + QStringLiteral(" - ") + dept.name);
        const ItemReadings readings =
            readItemReport(sessionOf(inputs).main(), departments, dateB, dateE, inputs.stores,
                           inputs.zeroItems, feedback, [&](const QStringList &firstMenu) {
                               for (const QString &item : firstMenu)
                                   appendRow(fgList, departments.first().name, item);
                           });
        const ReportDResult result =
            computeReportD(ReportDInputs{inputs.stores, inputs.byAmount, inputs.zeroItems},
                           departments, readings.menus, readings.sales);
        if (result.items.isEmpty()) {
            DispElaMsg(sessionOf(inputs).ui(), QStringLiteral("在要查詢的部門或分店下,沒有資料"));
            return ReportOutcome::Stopped;
        }
        const QString &amountFormat = sessionOf(inputs).amtFmt;
        fillItemTable(sessionOf(inputs).ui(), result, inputs.byAmount, amountFormat, fgList);
        fillSummary(result, amountFormat, fgSum);
        fgList.autoSize(0, fgList.cols() - 1);
        DispElaMsg(sessionOf(inputs).ui(), QStringLiteral("開始列印..."));
        feedback.setStage(layoutStage());
        const platform::ComposingFeedback composing(document.vsp(), feedback);
        composeDocument(inputs, fgList, fgSum, document);
        document.setCharts(reportDCharts(fgSum, inputs.stores), reportBodyFont());
        return ReportOutcome::Composed;
    };
    return runReportFrame(kind(), inputs, feedback, host, work);
}

} // namespace krv
