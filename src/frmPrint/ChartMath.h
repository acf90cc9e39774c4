#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace krv::charts {

// A value axis from low to high in equal steps; low <= 0 <= high, both multiples of step.
struct ValueScale {
    double low = 0;
    double high = 1;
    double step = 1;
    // The tick values from low to high.
    std::vector<double> ticks() const;
    // Where a value lies between low (0.0) and high (1.0).
    double fraction(double value) const;
};

// The scale that takes in every value between minValue and maxValue and zero, in at most
// maxIntervals steps of 1, 2, 2.5 or 5 times a power of ten (2.5 only from 25 up, so that
// counts keep whole ticks). Nothing to show (both zero) gives 0 to 1.
ValueScale niceScale(double minValue, double maxValue, int maxIntervals = 5);

// A tick as the axis prints it: thousands separators, as many decimals as the step needs,
// and the suffix ("%" on a share axis).
QString tickText(double value, double step, const QString &suffix = {});

// A stretch of a column, from the lower to the upper value.
struct Segment {
    double from = 0;
    double to = 0;
    bool isEmpty() const { return from == to; }
};

// The segments of a stacked column, in the order of the values: positive values pile up from
// zero, negative ones (refunds larger than the sales) hang down from it.
std::vector<Segment> stackColumn(const std::vector<double> &values);
// The lowest and highest points of the column.
Segment stackExtent(const std::vector<double> &values);

// The segments of a column of shares (percentages that round to about 100), scaled to fill
// exactly 0 to 100. A negative share has no place in a whole and gets no height; a column
// without any positive share stays empty.
std::vector<Segment> shareColumn(const std::vector<double> &shares);

// The colour of series index (from 0): a dozen colours that tell apart in print, then further
// hues; never so light that it vanishes on white paper.
QColor seriesColor(int index);
// Black or white, whichever reads on the fill.
QColor labelColorOn(const QColor &fill);

// A run of categories shown together: the first one and how many.
struct CategoryRun {
    int first = 0;
    int count = 0;
    bool operator==(const CategoryRun &) const = default;
};
// count categories in as few runs of at most maxPerRun as needed, the runs as even as they
// can be (98 stores by 25 give 25, 25, 24, 24, not 25, 25, 25, 23).
std::vector<CategoryRun> splitEvenly(int count, int maxPerRun);

} // namespace krv::charts
