/*
 * Computes the tables of reports B, C and D and of the period comparison from the figures already
 * read, filling plain result structs that other code writes into grids. The matrix reports share
 * three helpers. CaptionColumns maps a store ID to its column without regard to case, findItem
 * finds an item already in the current department's rows, and addMatrixTotals sums the rows and
 * the columns. Every figure shown passes through cellNumber first, so each total is added from the
 * values the grid will show.
 */
#include "fmKRV0402/ReportTables.h"

#include "basADODB/SqlText.h"
#include "platform/CellNumbers.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace krv {
namespace {
// The columns of a store matrix by the store IDs of their captions, compared in upper case: the
// first column of equal captions takes the figures.
class CaptionColumns {
public:
    // For captions ["A01", "a01"] both keys are "A01", and only column 0 is stored, so a store's
    // figures never reach the second column.
    explicit CaptionColumns(const QStringList &captions) {
        for (qsizetype i = 0; i < captions.size(); ++i) {
            const QString key = captions.at(i).toUpper();
            if (!m_columns.contains(key))
                m_columns.insert(key, i);
        }
    }
    // −1 when no caption matches.
    qsizetype find(const QString &storeId) const { return m_columns.value(storeId.toUpper(), -1); }

private:
    QHash<QString, qsizetype> m_columns;
};

// The first row from `from` on whose item is `item` (exactly), or −1.
template <typename Row>
qsizetype findItem(const QList<Row> &rows, qsizetype from, const QString &item) {
    // Searches linearly from the department's first row on, so an item of the same name in an
    // earlier department is never matched.
    for (qsizetype r = from; r < rows.size(); ++r)
        if (rows.at(r).item == item)
            return r;
    return -1;
}

// The totals of a store matrix: each row's figures summed across, each column's down the rows
// in their order, and the column totals summed across. No figure counts as 0.
template <typename Row>
void addMatrixTotals(QList<Row> &rows, qsizetype storeCount, QList<double> &storeTotals,
                     double &total) {
    // Each row's stores list must hold storeCount entries, as the rows built in this file do. A
    // row's sum and each column's sum add the cell-kept figures and round once at the end. The
    // grand total adds the rounded column totals. For example, 1.5 and 2.25 in column 0 give a
    // column total of 3.75.
    storeTotals = QList<double>(storeCount, 0.0);
    for (Row &row : rows) {
        double sum = 0;
        for (qsizetype c = 0; c < storeCount; ++c) {
            const double figure = row.stores.at(c).value_or(0.0);
            sum += figure;
            storeTotals[c] += figure;
        }
        row.total = cellNumber(sum);
    }
    double sum = 0;
    for (double &storeTotal : storeTotals) {
        storeTotal = cellNumber(storeTotal);
        sum += storeTotal;
    }
    total = cellNumber(sum);
}
} // namespace

// Round-trips the value through the number text a grid cell holds, so the stored figure equals the
// one on screen.
double cellNumber(double value) {
    return leadingNumber(numberText(value));
}

ReportBResult computeReportB(const ReportBInputs &inputs, const QList<Department> &departments,
                             const DepartmentMenus &menus, const DepartmentItemSales &sales) {
    const qsizetype storeCount = inputs.stores.size();
    const CaptionColumns columns(inputs.stores);
    ReportBResult result;
    for (const Department &dept : departments) {
        const QString code = boundText(dept.code);
        // Marks where this department's rows start, so findItem looks only among this department's
        // items.
        const qsizetype blockStart = result.rows.size();
        const auto newRow = [&](const QString &item) {
            result.rows.append(
                ReportBRow{dept.name, item, QList<std::optional<double>>(storeCount), 0.0});
            return result.rows.size() - 1;
        };
        // The menu items come first, with no figures, so an unsold item still shows as a row with
        // a total of 0.
        if (inputs.zeroItems) {
            for (const QString &item : menus.value(code))
                newRow(item);
        }
        for (const SoldItem &sold : sales.soldBy(code)) {
            // Without zero items no lookup is made, and each sold entry appends its own row.
            qsizetype row = inputs.zeroItems ? findItem(result.rows, blockStart, sold.name) : -1;
            if (row < 0)
                row = newRow(sold.name);
            for (const StoreFigures &figures : sold.stores) {
                const qsizetype col = columns.find(figures.storeId);
                // A store that matches no column is dropped. A later figure for the same column
                // replaces an earlier one.
                if (col >= 0)
                    result.rows[row].stores[col] =
                        cellNumber(inputs.byAmount ? figures.amt : figures.qty);
            }
        }
    }
    addMatrixTotals(result.rows, storeCount, result.storeTotals, result.total);
    return result;
}

ReportCResult computeReportC(const QStringList &stores, const QList<Department> &departments,
                             const DepartmentAmounts &amounts) {
    const qsizetype storeCount = stores.size();
    const CaptionColumns columns(stores);
    ReportCResult result;
    for (const Department &dept : departments) {
        ReportCRow row{dept.name, QList<std::optional<double>>(storeCount), 0.0};
        // The amounts are keyed by the bound form of the code, so a department that sold nothing
        // keeps a row of empty cells.
        for (const StoreFigures &figures : amounts.value(boundText(dept.code))) {
            const qsizetype col = columns.find(figures.storeId);
            if (col >= 0)
                row.stores[col] = cellNumber(figures.amt);
        }
        result.rows.append(row);
    }
    addMatrixTotals(result.rows, storeCount, result.storeTotals, result.total);
    return result;
}

std::optional<double> sharePercent(double amount, double total) {
    if (total == 0)
        return std::nullopt;
    // For example, an amount of 1 and a total of 3 give 10000 / 3 = 3333.33; adding 0.5 and
    // flooring gives 3333, which becomes 33.33.
    return std::floor(amount * 10000.0 / total + 0.5) / 100.0;
}

ReportDResult computeReportD(const ReportDInputs &inputs, const QList<Department> &departments,
                             const DepartmentMenus &menus, const DepartmentItemSales &sales) {
    const qsizetype storeCount = inputs.stores.size();
    // An exact, case-sensitive match, unlike the caption lookup of reports B and C.
    QHash<QString, qsizetype> storeIndex; // the first of a store chosen twice
    for (qsizetype i = 0; i < storeCount; ++i)
        if (!storeIndex.contains(inputs.stores.at(i)))
            storeIndex.insert(inputs.stores.at(i), i);

    ReportDResult result;
    // Departments sharing a code each get a summary row, but only the first one receives amounts;
    // the others stay at 0.
    QHash<QString, qsizetype> summaryRow; // the first department of a code
    for (const Department &dept : departments) {
        if (!summaryRow.contains(dept.code))
            summaryRow.insert(dept.code, result.departments.size());
        result.departments.append(ReportDDepartmentRow{
            dept.code, dept.name, QList<double>(storeCount, 0.0), 0.0, {}, std::nullopt});
    }

    for (const Department &dept : departments) {
        const QString code = boundText(dept.code);
        ReportDDepartmentRow &summary = result.departments[summaryRow.value(dept.code)];
        const qsizetype blockStart = result.items.size();
        const auto newRow = [&](const QString &item) {
            result.items.append(ReportDItemRow{
                dept.name, item, QList<std::optional<ItemFigures>>(storeCount), std::nullopt});
            return result.items.size() - 1;
        };
        if (inputs.zeroItems) {
            for (const QString &item : menus.value(code))
                newRow(item);
        }
        for (const SoldItem &sold : sales.soldBy(code)) {
            qsizetype row = inputs.zeroItems ? findItem(result.items, blockStart, sold.name) : -1;
            if (row < 0)
                row = newRow(sold.name);
            ReportDItemRow &line = result.items[row];
            // The item's overall figures add the raw values and round once at the end. The
            // department summary, by contrast, is rounded at each step.
            ItemFigures total;
            for (const StoreFigures &figures : sold.stores) {
                const qsizetype k = storeIndex.value(figures.storeId, -1);
                if (k < 0)
                    continue;
                // If the item row is reached again, for example a name read twice with zero items
                // on, these assignments replace the earlier store figures and the overall total.
                line.stores[k] = ItemFigures{cellNumber(figures.qty), cellNumber(figures.amt)};
                total.qty += figures.qty;
                total.amt += figures.amt;
                summary.amounts[k] = cellNumber(summary.amounts.at(k) + figures.amt);
                summary.amount = cellNumber(summary.amount + figures.amt);
            }
            line.total = ItemFigures{cellNumber(total.qty), cellNumber(total.amt)};
        }
    }

    const auto sortKey = [&](const ReportDItemRow &row) {
        // A menu item with no sales has no total and sorts as 0. byAmount chooses the amount,
        // otherwise the quantity.
        return row.total ? (inputs.byAmount ? row.total->amt : row.total->qty) : 0.0;
    };
    // Sorts from largest to smallest. The stable sort keeps rows with equal keys in department
    // order and then reading order.
    std::stable_sort(
        result.items.begin(), result.items.end(),
        [&](const ReportDItemRow &a, const ReportDItemRow &b) { return sortKey(a) > sortKey(b); });

    result.storeTotals = QList<ItemFigures>(storeCount);
    // The totals are summed after sorting, so they follow the shown order, and are rounded only
    // once, at 401 to 403.
    for (const ReportDItemRow &row : std::as_const(result.items)) {
        for (qsizetype k = 0; k < storeCount; ++k) {
            const ItemFigures figures = row.stores.at(k).value_or(ItemFigures{});
            result.storeTotals[k].qty += figures.qty;
            result.storeTotals[k].amt += figures.amt;
        }
        const ItemFigures figures = row.total.value_or(ItemFigures{});
        result.total.qty += figures.qty;
        result.total.amt += figures.amt;
    }
    for (ItemFigures &figures : result.storeTotals)
        figures = ItemFigures{cellNumber(figures.qty), cellNumber(figures.amt)};
    result.total = ItemFigures{cellNumber(result.total.qty), cellNumber(result.total.amt)};

    result.storeAmounts = QList<double>(storeCount, 0.0);
    // The zero rows of repeated department codes add nothing to these totals.
    for (const ReportDDepartmentRow &row : std::as_const(result.departments)) {
        for (qsizetype k = 0; k < storeCount; ++k)
            result.storeAmounts[k] += row.amounts.at(k);
        result.amount += row.amount;
    }
    for (double &amount : result.storeAmounts)
        amount = cellNumber(amount);
    result.amount = cellNumber(result.amount);
    // The shares are computed only after the column totals are final. The rows are built with
    // empty shares lists, so appending here leaves exactly storeCount entries in each.
    for (ReportDDepartmentRow &row : result.departments) {
        for (qsizetype k = 0; k < storeCount; ++k)
            row.shares.append(sharePercent(row.amounts.at(k), result.storeAmounts.at(k)));
        row.share = sharePercent(row.amount, result.amount);
    }
    return result;
}

double comparisonPercentValue(double base, double comparison) {
    if (comparison == 0.0)
        return 0.0;
    // For example, a base of 50 against a comparison of 200 gives 0.25 × 10000 + 0.5 = 2500.5,
    // floored to 2500, which becomes 25.00. A comparison of 0 yields 0 rather than dividing.
    return std::floor(base / comparison * 10000.0 + 0.5) / 100.0;
}

ComparisonResult computeComparison(const QStringList &items, const QStringList &stores,
                                   bool byQuantity, const PeriodSales &base,
                                   const PeriodSales &comparison) {
    ComparisonResult result;
    for (const QString &item : items) {
        ComparisonItem line;
        line.item = item;
        for (const QString &store : stores) {
            const double baseValue = base.value(item, store, byQuantity);
            const double comparisonValue = comparison.value(item, store, byQuantity);
            line.base << cellNumber(baseValue);
            line.comparison << cellNumber(comparisonValue);
            // The per-store percent uses the raw figures, not the cell-kept ones that are shown.
            line.percents << comparisonPercentValue(baseValue, comparisonValue);
            // The totals are running sums, each step kept as a cell keeps it.
            line.comparisonTotal = cellNumber(line.comparisonTotal + comparisonValue);
            line.baseTotal = cellNumber(line.baseTotal + baseValue);
        }
        // The overall percent uses the step-rounded totals, so it matches the totals on screen.
        line.percent = comparisonPercentValue(line.baseTotal, line.comparisonTotal);
        result.items << line;
    }
    return result;
}

} // namespace krv
