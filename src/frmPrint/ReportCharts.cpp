/*
 * Lays out stacked and share column charts on a print document, in twips, one chart at a time.
 * frameOf measures once per chart: the line heights, the value scale, the width of the tick
 * labels, the split of categories into runs that fit the width, and the legend rows. drawPart
 * draws one run as a titled plot with grid, columns, labels and legend in a band of the frame's
 * height. composeCharts walks the charts and their parts and decides the page breaks. All drawing
 * goes through the document's current font, position and text colour, so helpers set these before
 * use and reset the colour to black afterwards.
 */
#include "frmPrint/ReportCharts.h"

#include "basBase/Dates.h"
#include "basBase/NumberFormat.h"
#include "frmPrint/ChartMath.h"
#include "platform/PrintDocument.h"

#include <algorithm>
#include <cmath>

namespace krv::charts {
namespace {

using platform::PrintDocument;

constexpr double kTitlePoints = 12;
constexpr double kLabelPoints = 8;
constexpr double kLegendPoints = 9;
// Between a label and what it names, and around the parts of a chart.
constexpr int kGap = 80;
constexpr int kBlockGap = 160;
// The widest a column gets, and the part of its slot it takes.
constexpr int kMaxBarWidth = 1200;
constexpr double kBarShare = 0.6;
constexpr int kSwatch = 160;
constexpr int kLegendEntryGap = 300;
// A plot never shrinks below this, whatever the legend takes.
constexpr int kMinPlotHeight = 1000;
const QColor kGridColor(0xC0, 0xC0, 0xC0);
const QColor kInk(Qt::black);

struct Font {
    double points;
    bool bold;
};

void useFont(PrintDocument &vsp, Font font) {
    vsp.setFontSize(font.points);
    vsp.setFontBold(font.bold);
}

enum class Align { Left, Center, Right };

// A text with its left edge, centre or right edge at x, its top at top.
void putText(PrintDocument &vsp, int x, int top, const QString &text, Align align,
             const QColor &color = kInk) {
    // An empty text draws nothing and leaves the current position unchanged.
    if (text.isEmpty())
        return;
    const int width = vsp.textWidth(text);
    int left = x;
    if (align == Align::Center)
        left = x - width / 2;
    else if (align == Align::Right)
        left = x - width;
    vsp.setTextColor(color);
    vsp.setCurrentX(left);
    vsp.setCurrentY(top);
    vsp.text(text);
    vsp.setTextColor(kInk);
}

void putLine(PrintDocument &vsp, int x1, int y1, int x2, int y2, const QColor &color) {
    vsp.setTextColor(color);
    vsp.drawLine(x1, y1, x2, y2);
    vsp.setTextColor(kInk);
}

int seriesCount(const ColumnChart &chart) {
    return static_cast<int>(chart.values.size());
}

// A row shorter than the categories counts the missing values as zero, so ragged series still
// stack.
double valueOf(const ColumnChart &chart, int series, int category) {
    const std::vector<double> &row = chart.values[static_cast<size_t>(series)];
    return static_cast<size_t>(category) < row.size() ? row[static_cast<size_t>(category)] : 0.0;
}

std::vector<double> columnValues(const ColumnChart &chart, int category) {
    std::vector<double> column;
    for (int s = 0; s < seriesCount(chart); ++s)
        column.push_back(valueOf(chart, s, category));
    return column;
}

QString totalText(const ColumnChart &chart, double total) {
    return chart.totalFormat.isEmpty() ? numberText(total) : formatNumber(total, chart.totalFormat);
}

// Shares always use 0 to 100 in steps of 20. Amounts take the lowest and highest points over all
// stacked columns, starting from zero (a Segment defaults to 0..0), and niceScale rounds them.
ValueScale scaleOf(const ColumnChart &chart) {
    if (chart.kind == ColumnChart::Kind::Shares)
        return {0, 100, 20};
    Segment extent;
    for (int c = 0; c < static_cast<int>(chart.categories.size()); ++c) {
        const Segment column = stackExtent(columnValues(chart, c));
        extent.from = std::min(extent.from, column.from);
        extent.to = std::max(extent.to, column.to);
    }
    return niceScale(extent.from, extent.to);
}

QString tickSuffix(const ColumnChart &chart) {
    return chart.kind == ColumnChart::Kind::Shares ? QStringLiteral("%") : QString();
}

// The legend's entries in rows that fit the width: the first entry of each row.
std::vector<int> legendRowStarts(PrintDocument &vsp, const QStringList &names, int width) {
    useFont(vsp, {kLegendPoints, false});
    std::vector<int> starts;
    int used = 0;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        const int entry = kSwatch + kGap + vsp.textWidth(names[i]);
        // A new row starts at the first entry, or when an entry would overflow a row that already
        // holds something. An entry wider than the whole width therefore gets a row of its own.
        // For example, with a width of 5000 and entries of 2000 plus a 300 gap, rows start at 0
        // and 2.
        if (starts.empty() || (used > 0 && used + entry > width)) {
            starts.push_back(i);
            used = 0;
        }
        used += entry + kLegendEntryGap;
    }
    return starts;
}

// Where the parts of one chart go: the same for every part of it.
struct Frame {
    int left = 0;
    int width = 0;
    // The height of each part's band: the body height, or half of it for halfPage charts.
    int height = 0;
    int plotLeft = 0;
    int plotWidth = 0;
    // Width given to each category, taken from the widest run so every part uses the same spacing.
    int slot = 0;
    int bar = 0;
    int titleHeight = 0;
    int labelHeight = 0;
    // Distance between legend rows: a legend line plus half a gap.
    int legendLine = 0;
    // Index of the first series in each legend row; empty when the chart names no series.
    std::vector<int> legendRows;
    ValueScale scale;
    std::vector<CategoryRun> runs;
};

// Fonts are set in turn only to read line heights. The label font is set last and stays set for
// measuring ticks and categories.
Frame frameOf(PrintDocument &vsp, const ColumnChart &chart) {
    Frame f;
    f.left = vsp.marginLeft();
    f.width = vsp.pageWidth() - vsp.marginLeft() - vsp.marginRight();
    const int body = vsp.pageHeight() - vsp.marginTop() - vsp.marginBottom();
    f.height = chart.halfPage ? body / 2 : body;
    useFont(vsp, {kTitlePoints, false});
    f.titleHeight = vsp.lineHeight();
    useFont(vsp, {kLegendPoints, false});
    f.legendLine = vsp.lineHeight() + kGap / 2;
    useFont(vsp, {kLabelPoints, false});
    f.labelHeight = vsp.lineHeight();

    f.scale = scaleOf(chart);
    int tickWidth = 0;
    for (const double tick : f.scale.ticks())
        tickWidth =
            std::max(tickWidth, vsp.textWidth(tickText(tick, f.scale.step, tickSuffix(chart))));
    tickWidth = std::max(tickWidth, vsp.textWidth(chart.valueCaption));
    // Tick labels are right-aligned against the plot's left edge, so the room left of the plot is
    // the widest tick or caption plus a gap.
    f.plotLeft = f.left + tickWidth + kGap;
    f.plotWidth = std::max(1, f.left + f.width - kGap - f.plotLeft);

    int widestLabel = 0;
    for (const QString &category : chart.categories)
        widestLabel = std::max(widestLabel, vsp.textWidth(category));
    // Each category needs kMinCategorySlot or its widest label plus two gaps, whichever is larger.
    // plotWidth divided by that gives how many fit per run. For example, 9000 twips with 800-twip
    // slots fit 11, so 30 categories split into 10, 10 and 10.
    const int minSlot = std::max(kMinCategorySlot, widestLabel + 2 * kGap);
    f.runs = splitEvenly(static_cast<int>(chart.categories.size()), f.plotWidth / minSlot);
    // The first run is never smaller than the later ones, so it sets the slot. With no runs the
    // slot is the full plot width.
    const int widestRun = f.runs.empty() ? 1 : f.runs.front().count;
    f.slot = f.plotWidth / widestRun;
    // A column takes 60% of its slot, capped at kMaxBarWidth; for example, a 1500-twip slot gives
    // 900.
    f.bar = std::min(kMaxBarWidth, static_cast<int>(f.slot * kBarShare));
    if (!chart.series.isEmpty())
        f.legendRows = legendRowStarts(vsp, chart.series, f.width);
    return f;
}

// Follows the rows fixed in frameOf, measured in the same legend font, and centres each swatch
// vertically on its text line.
void drawLegend(PrintDocument &vsp, const ColumnChart &chart, const Frame &f, int top) {
    useFont(vsp, {kLegendPoints, false});
    const int textHeight = vsp.lineHeight();
    for (size_t row = 0; row < f.legendRows.size(); ++row) {
        const int first = f.legendRows[row];
        const int end = row + 1 < f.legendRows.size() ? f.legendRows[row + 1]
                                                      : static_cast<int>(chart.series.size());
        const int y = top + static_cast<int>(row) * f.legendLine;
        int x = f.left;
        for (int i = first; i < end; ++i) {
            const int swatchTop = y + (textHeight - kSwatch) / 2;
            vsp.fillRectangle(x, swatchTop, x + kSwatch, swatchTop + kSwatch, seriesColor(i));
            x += kSwatch + kGap;
            putText(vsp, x, y, chart.series[i], Align::Left);
            x += vsp.textWidth(chart.series[i]) + kLegendEntryGap;
        }
    }
}

// One part of a chart (the categories of one run) in the band from top, f.height high.
void drawPart(PrintDocument &vsp, const ColumnChart &chart, const Frame &f, int part, int top) {
    const CategoryRun run = f.runs[static_cast<size_t>(part)];
    // The legend rows plus a block gap are reserved at the bottom of the band.
    const int legendHeight =
        f.legendRows.empty() ? 0 : static_cast<int>(f.legendRows.size()) * f.legendLine + kBlockGap;

    useFont(vsp, {kTitlePoints, false});
    QString title = chart.title;
    // Split charts number their parts, for example " (2/3)".
    if (f.runs.size() > 1)
        title += QStringLiteral(" (%1/%2)").arg(part + 1).arg(f.runs.size());
    const int titleTop = top + kGap;
    putText(vsp, f.left + f.width / 2, titleTop, title, Align::Center);

    useFont(vsp, {kLabelPoints, false});
    const int captionTop = titleTop + f.titleHeight + kGap;
    putText(vsp, f.left, captionTop, chart.valueCaption, Align::Left);
    // Above the plot: room for the caption, for the top tick's upper half and for the totals
    // over the tallest columns.
    const int plotTop = captionTop + 2 * f.labelHeight + kGap;
    const int bottom = top + f.height - kBlockGap;
    // Category labels sit above the legend at the bottom of the band, but the plot always keeps at
    // least kMinPlotHeight, even under a tall legend.
    const int labelsTop =
        std::max(plotTop + kMinPlotHeight, bottom - legendHeight - f.labelHeight - kGap);
    const int plotBottom = labelsTop - kGap;
    const int plotHeight = plotBottom - plotTop;
    const int plotRight = f.plotLeft + f.plotWidth;
    // Maps a value to a y on the page, with larger values higher. For example, with a scale of 0
    // to 100, plotBottom at 9000 and plotHeight 5000, the value 40 lies at 7000.
    auto yOf = [&](double value) {
        return plotBottom - static_cast<int>(std::lround(f.scale.fraction(value) * plotHeight));
    };

    for (const double tick : f.scale.ticks()) {
        const int y = yOf(tick);
        // The zero line is black and the other grid lines are grey. Each tick label is
        // right-aligned a gap left of the axis and centred on its line.
        putLine(vsp, f.plotLeft, y, plotRight, y, tick == 0 ? kInk : kGridColor);
        putText(vsp, f.plotLeft - kGap, y - f.labelHeight / 2,
                tickText(tick, f.scale.step, tickSuffix(chart)), Align::Right);
    }
    putLine(vsp, f.plotLeft, plotTop, f.plotLeft, plotBottom, kInk);

    for (int j = 0; j < run.count; ++j) {
        const int c = run.first + j;
        const int slotLeft = f.plotLeft + j * f.slot;
        const int centre = slotLeft + f.slot / 2;
        const int barLeft = centre - f.bar / 2;
        const std::vector<double> column = columnValues(chart, c);
        const bool shares = chart.kind == ColumnChart::Kind::Shares;
        // Share columns are rescaled to fill 0 to 100, while amount columns stack up and down from
        // zero. Segment s always takes the colour of series s, matching the legend.
        const std::vector<Segment> segments = shares ? shareColumn(column) : stackColumn(column);
        for (int s = 0; s < static_cast<int>(segments.size()); ++s) {
            const Segment &segment = segments[static_cast<size_t>(s)];
            if (segment.isEmpty())
                continue;
            const int upper = yOf(segment.to);
            const int lower = yOf(segment.from);
            vsp.fillRectangle(barLeft, upper, barLeft + f.bar, lower, seriesColor(s));
            // Only share charts label their segments, using labels[s] at category c when such a
            // label exists.
            const QString label = shares && static_cast<size_t>(s) < chart.labels.size()
                                      ? chart.labels[static_cast<size_t>(s)].value(c)
                                      : QString();
            // A share is written into its segment where it fits.
            if (!label.isEmpty() && lower - upper >= f.labelHeight &&
                vsp.textWidth(label) <= f.bar - kGap)
                putText(vsp, centre, (upper + lower - f.labelHeight) / 2, label, Align::Center,
                        labelColorOn(seriesColor(s)));
        }
        // An amount column shows its sum just above its highest point, and only when the text fits
        // within the slot less a gap.
        if (!shares && !column.empty()) {
            double total = 0;
            for (const double value : column)
                total += value;
            const QString text = totalText(chart, total);
            if (vsp.textWidth(text) <= f.slot - kGap)
                putText(vsp, centre, yOf(stackExtent(column).to) - f.labelHeight - kGap / 2, text,
                        Align::Center);
        }
        putText(vsp, centre, labelsTop, chart.categories[c], Align::Center);
    }
    if (!f.legendRows.empty())
        drawLegend(vsp, chart, f, labelsTop + f.labelHeight + kBlockGap);
}

} // namespace

void composeCharts(PrintDocument &vsp, const std::vector<ColumnChart> &charts,
                   const QString &fontName) {
    vsp.setFontName(fontName);
    vsp.setTextColor(kInk);
    const int pageBottom = vsp.pageHeight() - vsp.marginBottom();
    // The document starts the charts on a page of its own.
    bool pageEmpty = true;
    for (const ColumnChart &chart : charts) {
        // Charts without categories or values are skipped and start no page.
        if (chart.categories.isEmpty() || chart.values.empty())
            continue;
        const Frame frame = frameOf(vsp, chart);
        for (int part = 0; part < static_cast<int>(frame.runs.size()); ++part) {
            // Each part after the first drawn starts a new page, unless it belongs to a half-page
            // chart that still fits below the current position. This lets two half-page parts
            // share a page.
            if (!pageEmpty && (!chart.halfPage || vsp.currentY() + frame.height > pageBottom))
                vsp.newPage();
            const int top = vsp.currentY();
            drawPart(vsp, chart, frame, part, top);
            vsp.setCurrentX(vsp.marginLeft());
            // The next part begins one full band lower, however much this part drew.
            vsp.setCurrentY(top + frame.height);
            pageEmpty = false;
        }
    }
}

} // namespace krv::charts
