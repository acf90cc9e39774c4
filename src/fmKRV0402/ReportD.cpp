#include "fmKRV0402/ReportD.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "basBase/NumberFormat.h"
#include "fmKRV0402/DeptCharts.h"
#include "fmKRV0402/ReportKinds.h"
#include "fmKRV0402/SalesReading.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Feedback.h"
#include "platform/Grid.h"
#include "platform/PrintDocument.h"
#include "platform/UserInterface.h"

#include <cmath>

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

double columnSum(const platform::Grid &grid, int col, int firstRow, int lastRow) {
    double sum = 0;
    for (int r = firstRow; r <= lastRow; ++r)
        sum += leadingNumber(grid.cell(r, col));
    return sum;
}

QString amountText(double value, const QString &amountFormat) {
    return formatNumber(value, amountFormat);
}

// The stores' numbers (from 1) among the chosen stores, looked up by ID as given.
class StoreNumbers {
public:
    explicit StoreNumbers(const QStringList &stores) {
        for (qsizetype i = 0; i < stores.size(); ++i)
            if (!m_numbers.contains(stores.at(i)))
                m_numbers.insert(stores.at(i), static_cast<int>(i) + 1);
    }
    // 0 when the store is not one of them.
    int of(const QString &storeId) const { return m_numbers.value(storeId, 0); }

private:
    QHash<QString, int> m_numbers;
};

// One department's item rows, and its amounts added into its summary row. With zero items the
// department's rows start with its menu; a sold item is then looked for among the
// department's own rows, so that an item name two departments share keeps each department's
// figures in its own row.
void fillDepartment(const DeptReportInputs &inputs, const Department &dept,
                    ItemReportSource &source, const StoreNumbers &storeNumbers,
                    platform::Grid &fgList, platform::Grid &fgSum) {
    const int overall = firstCol(static_cast<int>(inputs.stores.size()) + 1);
    const int sumRow = fgSum.findRow(dept.code, 0, 0);
    const int blockStart = fgList.rows();
    if (inputs.zeroItems) {
        for (const QString &item : source.menuOf(dept))
            appendRow(fgList, dept.name, item);
    }
    for (const SoldItem &sold : source.soldBy(dept)) {
        double qtyTotal = 0;
        double amtTotal = 0;
        int row = inputs.zeroItems ? fgList.findRow(sold.name, blockStart, 1) : -1;
        if (row < 0)
            row = appendRow(fgList, dept.name, sold.name);
        for (const StoreFigures &figures : sold.stores) {
            const int k = storeNumbers.of(figures.storeId);
            if (k == 0)
                continue;
            fgList.setTextMatrix(row, firstCol(k), numberText(figures.qty));
            fgList.setTextMatrix(row, firstCol(k) + 1, numberText(figures.amt));
            qtyTotal += figures.qty;
            amtTotal += figures.amt;
            if (sumRow >= 0) {
                platform::addToCell(fgSum, sumRow, firstCol(k), figures.amt);
                platform::addToCell(fgSum, sumRow, overall, figures.amt);
            }
        }
        fgList.setTextMatrix(row, overall, numberText(qtyTotal));
        fgList.setTextMatrix(row, overall + 1, numberText(amtTotal));
        ui().processEvents();
    }
}

// The item rows ordered largest first, then the two total rows, the shares and the amounts in
// the amount format.
void finishTables(const DeptReportInputs &inputs, platform::Grid &fgList, platform::Grid &fgSum) {
    const QString &amountFormat = sessionOf(inputs).amtFmt;
    const int n = static_cast<int>(inputs.stores.size());
    const int overall = firstCol(n + 1);
    const int lastCol = overall + 1;

    const int sortCol = inputs.byAmount ? overall + 1 : overall;
    fgList.select(0, sortCol, fgList.rows() - 1, sortCol);
    fgList.sort(platform::gridsort::kNumericDescending);

    const int lastItem = fgList.rows() - 1;
    const int itemTotal = appendRow(fgList, QStringLiteral("---"), QStringLiteral("總計"));
    for (int c = 2; c <= lastCol; ++c)
        fgList.setTextMatrix(itemTotal, c, numberText(columnSum(fgList, c, 0, lastItem)));

    const int lastDept = fgSum.rows() - 1;
    const int sumTotal = appendRow(fgSum, QString(), QStringLiteral("總計"));
    for (int c = 2; c <= overall; c += 2)
        fgSum.setTextMatrix(sumTotal, c, numberText(columnSum(fgSum, c, 0, lastDept)));

    for (int c = 2; c <= overall; c += 2) {
        const double total = leadingNumber(fgSum.cell(sumTotal, c));
        for (int r = 0; r <= lastDept; ++r) {
            const double amount = leadingNumber(fgSum.cell(r, c));
            fgSum.setTextMatrix(r, c + 1, shareText(amount, total));
            fgSum.setTextMatrix(r, c, amountText(amount, amountFormat));
        }
        fgSum.setTextMatrix(sumTotal, c, amountText(total, amountFormat));
    }

    for (int r = 0; r <= itemTotal; ++r)
        for (int c = 3; c <= lastCol; c += 2)
            fgList.setTextMatrix(r, c, amountText(leadingNumber(fgList.cell(r, c)), amountFormat));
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
    // so that on paper too wide a table splits between stores only.
    vsp.setTableLabelColumns(1);
    vsp.addTable(tables.summaryStoreLayout, QString(), tables.summaryStoreLine, {}, {}, true);
    document.AddFGLine(storePairsExportLine({QString()}, inputs.stores));
    vsp.setTableLabelColumns(1, 2);
    for (int r = 0; r < fgSum.rows(); ++r) {
        const QString line = reportLine(rowCells(fgSum, r, 1));
        vsp.addTable(tables.summaryLayout, tables.summaryHeader, line, {}, {}, true);
        document.AddFGLine(line);
    }
    vsp.setCurrentY(vsp.currentY() + 300);

    document.AddFGLine(QString());
    // Department and item name every row; a store's quantity and amount stay together.
    vsp.setTableLabelColumns(2);
    vsp.addTable(tables.itemStoreLayout, QString(), tables.itemStoreLine, {}, {}, true);
    document.AddFGLine(
        storePairsExportLine({QStringLiteral("部門"), QStringLiteral("品項")}, inputs.stores));
    vsp.setTableLabelColumns(2, 2);
    vsp.addTable(tables.itemLayout, QString(), tables.itemColumnLine, {}, {}, true);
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
    if (total == 0)
        return QString();
    const double percent = std::floor(amount * 10000.0 / total + 0.5) / 100.0;
    if (percent == 0)
        return QStringLiteral("0%");
    return formatNumber(percent, QStringLiteral("0.0")) + QLatin1Char('%');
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
        ItemReportSource source(sessionOf(inputs), departments, dateB, dateE, inputs.stores,
                                feedback);
        const StoreNumbers storeNumbers(inputs.stores);
        for (const Department &dept : departments)
            fillDepartment(inputs, dept, source, storeNumbers, fgList, fgSum);
        if (fgList.rows() == 0) {
            DispElaMsg(QStringLiteral("在要查詢的部門或分店下,沒有資料"));
            return ReportOutcome::Stopped;
        }
        finishTables(inputs, fgList, fgSum);
        fgList.autoSize(0, fgList.cols() - 1);
        DispElaMsg(QStringLiteral("開始列印..."));
        feedback.setStage(layoutStage());
        const platform::ComposingFeedback composing(document.vsp(), feedback);
        composeDocument(inputs, fgList, fgSum, document);
        document.setCharts(reportDCharts(fgSum, inputs.stores), reportBodyFont());
        return ReportOutcome::Composed;
    };
    return runReportFrame(kind(), inputs, feedback, host, work);
}

} // namespace krv
