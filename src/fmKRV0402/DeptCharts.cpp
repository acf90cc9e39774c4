/*
 * Builds column chart descriptions from report grids: one chart per department block of a
 * store-by-item grid, one chart of all departments across stores, and one chart of shares per
 * store. Store captions come from row 0, the last row is left out, and each cell counts by its
 * leading number.
 */
#include "fmKRV0402/DeptCharts.h"

#include "basBase/Dates.h"
#include "platform/Grid.h"

namespace krv {
namespace {

using charts::ColumnChart;

const QString kAmountFormat = QStringLiteral("#,##0");

QStringList captions(const platform::Grid &grid, int firstCol, int count) {
    QStringList texts;
    for (int c = firstCol; c < firstCol + count; ++c)
        texts << grid.cell(0, c);
    return texts;
}

} // namespace

std::vector<ColumnChart> reportBCharts(const platform::Grid &fgList, bool byAmount) {
    constexpr int kFirstStoreCol = 2;
    // Columns 0 and 1 come before the stores and one column follows them, so a grid of 3 or fewer
    // columns has no stores and yields no charts.
    const int stores = fgList.cols() - 3;
    const int totalRow = fgList.rows() - 1;
    std::vector<ColumnChart> result;
    if (stores <= 0)
        return result;
    const QStringList storeIds = captions(fgList, kFirstStoreCol, stores);
    // A department's item rows follow one another.
    for (int first = 1; first < totalRow;) {
        const QString department = fgList.cell(first, 0);
        std::vector<double> sums(static_cast<size_t>(stores), 0.0);
        // Rows are grouped while column 0 repeats the department; a department that appears again
        // after another starts a second chart of its own.
        int r = first;
        for (; r < totalRow && fgList.cell(r, 0) == department; ++r)
            for (int s = 0; s < stores; ++s)
                sums[static_cast<size_t>(s)] += leadingNumber(fgList.cell(r, kFirstStoreCol + s));
        ColumnChart chart;
        chart.title = department + (byAmount ? QStringLiteral("：各分店銷售金額")
                                             : QStringLiteral("：各分店銷售數量"));
        chart.valueCaption = byAmount ? QStringLiteral("金額") : QStringLiteral("數量");
        chart.categories = storeIds;
        chart.values = {std::move(sums)};
        chart.totalFormat = byAmount ? kAmountFormat : QString();
        chart.halfPage = true;
        result.push_back(std::move(chart));
        first = r;
    }
    return result;
}

std::vector<ColumnChart> reportCCharts(const platform::Grid &fgList) {
    // Column 0 holds the department and one column follows the stores, so the store columns are 1
    // to cols - 2; with no row between the header and the last row there is nothing to chart.
    const int stores = fgList.cols() - 2;
    const int totalRow = fgList.rows() - 1;
    if (stores <= 0 || totalRow <= 1)
        return {};
    ColumnChart chart;
    chart.title = QStringLiteral("各分店部門銷售金額");
    chart.valueCaption = QStringLiteral("金額");
    chart.categories = captions(fgList, 1, stores);
    chart.totalFormat = kAmountFormat;
    for (int r = 1; r < totalRow; ++r) {
        chart.series << fgList.cell(r, 0);
        std::vector<double> amounts;
        for (int c = 1; c <= stores; ++c)
            amounts.push_back(leadingNumber(fgList.cell(r, c)));
        chart.values.push_back(std::move(amounts));
    }
    return {chart};
}

std::vector<ColumnChart> reportDCharts(const platform::Grid &fgSum, const QStringList &stores) {
    const int n = static_cast<int>(stores.size());
    const int totalRow = fgSum.rows() - 1;
    // The last column read is 2n + 3, so with 3 stores the grid needs at least 10 columns; a
    // narrower grid gives no chart rather than reading past its edge.
    if (n == 0 || totalRow <= 0 || fgSum.cols() < 2 * n + 4)
        return {};
    ColumnChart chart;
    chart.kind = ColumnChart::Kind::Shares;
    chart.title = QStringLiteral("各分店部門銷售比例");
    chart.valueCaption = QStringLiteral("比例");
    chart.categories = stores;
    chart.categories << QStringLiteral("合計");
    // Unlike the other charts, row 0 is a data row here, and each series takes its name from
    // column 1.
    for (int r = 0; r < totalRow; ++r) {
        chart.series << fgSum.cell(r, 1);
        std::vector<double> shares;
        QStringList texts;
        // Store k's share is in column 2k + 1, the overall share after the stores'.
        for (int k = 1; k <= n + 1; ++k) {
            // With 2 stores, k runs 1 to 3 and reads columns 3, 5 and 7, the last being the
            // overall share shown under 合計.
            const QString &share = fgSum.cell(r, 2 * k + 1);
            shares.push_back(leadingNumber(share));
            texts << share;
        }
        chart.values.push_back(std::move(shares));
        chart.labels.push_back(texts);
    }
    return {chart};
}

} // namespace krv
