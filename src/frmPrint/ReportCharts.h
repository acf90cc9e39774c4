#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace krv::platform {
class PrintDocument;
}

namespace krv::charts {

// A column chart of a report: a column per category (a store), each a stack of one segment
// per series (a department).
struct ColumnChart {
    enum class Kind : quint8 {
        Amounts, // the figures on a value scale, a total over each column
        Shares,  // every column the whole of its category, its segments the series' shares
    };
    Kind kind = Kind::Amounts;
    QString title;
    QString valueCaption; // over the value axis: "金額", "數量", "比例"
    QStringList categories;
    // values[s][c]: series s in category c; Shares: percentages.
    std::vector<std::vector<double>> values;
    // The legend's names, one per series; none gives no legend (the title names the series).
    QStringList series;
    // Shares: the texts the report prints for the shares, labels[s][c], shown in the segments.
    std::vector<QStringList> labels;
    // Amounts: the number format of the totals over the columns ("#,##0"); empty: as they are.
    QString totalFormat;
    // Two such charts share a page; otherwise a chart has its pages to itself.
    bool halfPage = false;
};

// Space given to a column on the paper at the least: the store IDs under the columns stay
// level, in 8 points, and apart; a chart with more stores than its width holds goes on over
// further pages, every part on the same scale.
inline constexpr int kMinCategorySlot = 480;

// Draws the charts onto the document being composed, from a fresh page on, in the body font
// fontName. Every part of a chart names its part ("(2/4)") in its title.
void composeCharts(platform::PrintDocument &vsp, const std::vector<ColumnChart> &charts,
                   const QString &fontName);

} // namespace krv::charts
