/*
 * Numeric helpers for the printed charts. niceScale picks an axis that spans zero and the data
 * with a step of 1, 2, 2.5, 5 or 10 times a power of ten; ValueScale lists its ticks and maps
 * values to a 0..1 fraction; tickText prints a tick with just the decimals its step needs.
 * stackColumn and shareColumn turn one category's values into bar segments, seriesColor and
 * labelColorOn choose fill and text colours, and splitEvenly breaks a long category list into runs
 * of nearly equal length.
 */
#include "frmPrint/ChartMath.h"

#include "basBase/NumberFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace krv::charts {
namespace {

// Below this a rounding error, not a value.
constexpr double kEpsilon = 1e-9;

// Colours that stay apart in print and on a grey-scale copy alike.
constexpr std::array<QRgb, 12> kPalette = {
    0x1F77B4, // blue
    0xFF7F0E, // orange
    0x2CA02C, // green
    0xD62728, // red
    0x9467BD, // purple
    0x8C564B, // brown
    0xE377C2, // pink
    0x7F7F7F, // grey
    0xBCBD22, // olive
    0x17BECF, // cyan
    0x393B79, // navy
    0xAD494A, // brick
};

// A step of 0.25 goes 0.25, 2.5, 25: two decimals; the count is capped at 6.
int decimalsOf(double step) {
    int decimals = 0;
    double scaled = step;
    while (decimals < 6 &&
           std::abs(scaled - std::round(scaled)) > kEpsilon * std::max(1.0, scaled)) {
        scaled *= 10;
        ++decimals;
    }
    return decimals;
}

} // namespace

std::vector<double> ValueScale::ticks() const {
    std::vector<double> values;
    // The interval count is rounded, so a floating-point error cannot drop the last tick: low -20,
    // high 100, step 20 give 6 intervals and 7 ticks.
    const int intervals = static_cast<int>(std::lround((high - low) / step));
    for (int i = 0; i <= intervals; ++i) {
        double value = low + i * step;
        if (std::abs(value) < step * kEpsilon)
            value = 0; // no "-0" tick
        values.push_back(value);
    }
    return values;
}

double ValueScale::fraction(double value) const {
    // A flat scale maps every value to 0.
    return high > low ? (value - low) / (high - low) : 0.0;
}

ValueScale niceScale(double minValue, double maxValue, int maxIntervals) {
    // Zero is always inside the range, so bars grow from the axis.
    const double low = std::min(0.0, std::min(minValue, maxValue));
    const double high = std::max(0.0, std::max(minValue, maxValue));
    // All-zero or non-finite data gives a default-built scale.
    if (!std::isfinite(low) || !std::isfinite(high) || high - low <= 0)
        return {};
    maxIntervals = std::max(1, maxIntervals);
    const double raw = (high - low) / maxIntervals;
    // For min 0, max 87 and 5 intervals: raw 17.4, magnitude 10, normalised 1.74, so the factor is
    // 2, the step 20 and the top ceil(87 / 20) * 20 = 100.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normalised = raw / magnitude;
    double factor = 10;
    for (const double candidate : {1.0, 2.0, 2.5, 5.0}) {
        // A factor of 2.5 is skipped below a magnitude of 10, so steps such as 2.5 or 0.25 never
        // occur, while 25 and 250 can.
        if (candidate == 2.5 && magnitude < 10)
            continue;
        if (normalised <= candidate * (1 + kEpsilon)) {
            factor = candidate;
            break;
        }
    }
    const double step = factor * magnitude;
    ValueScale scale;
    scale.step = step;
    // The epsilon keeps an exact multiple from moving the scale out by one more step.
    scale.low = std::floor(low / step + kEpsilon) * step;
    scale.high = std::ceil(high / step - kEpsilon) * step;
    scale.low += 0.0; // no "-0"
    return scale;
}

QString tickText(double value, double step, const QString &suffix) {
    const int decimals = decimalsOf(step);
    const QString pattern = decimals == 0 ? QStringLiteral("#,##0")
                                          : QStringLiteral("#,##0.") + QString(decimals, u'0');
    return formatNumber(value, pattern) + suffix;
}

std::vector<Segment> stackColumn(const std::vector<double> &values) {
    std::vector<Segment> segments;
    segments.reserve(values.size());
    double up = 0;
    double down = 0;
    for (const double value : values) {
        if (value >= 0) {
            // Positives stack upward from zero and negatives downward: {3, -2, 4} gives [0,3],
            // [-2,0] and [3,7].
            segments.push_back({up, up + value});
            up += value;
        } else {
            segments.push_back({down + value, down});
            down += value;
        }
    }
    return segments;
}

Segment stackExtent(const std::vector<double> &values) {
    Segment extent;
    for (const Segment &s : stackColumn(values)) {
        extent.from = std::min(extent.from, s.from);
        extent.to = std::max(extent.to, s.to);
    }
    return extent;
}

std::vector<Segment> shareColumn(const std::vector<double> &shares) {
    double sum = 0;
    for (const double share : shares)
        sum += std::max(0.0, share);
    std::vector<Segment> segments;
    segments.reserve(shares.size());
    double at = 0;
    for (const double share : shares) {
        // Negative shares count as zero; each part is a percentage of the positive sum, and an
        // all-zero column gives empty segments at 0.
        const double part = sum > 0 ? std::max(0.0, share) * 100.0 / sum : 0.0;
        segments.push_back({at, at + part});
        at += part;
    }
    // The last piece ends at the top, whatever the sums left over.
    if (sum > 0) {
        for (auto s = segments.rbegin(); s != segments.rend(); ++s) {
            if (!s->isEmpty()) {
                s->to = 100;
                break;
            }
        }
    }
    return segments;
}

QColor seriesColor(int index) {
    // A negative index gets the first palette colour.
    index = std::max(0, index);
    if (static_cast<size_t>(index) < kPalette.size())
        return QColor::fromRgb(kPalette[static_cast<size_t>(index)]);
    // Further series: hues a golden angle apart, in two depths taking turns.
    const int extra = index - static_cast<int>(kPalette.size());
    const int hue = static_cast<int>(std::lround(std::fmod(200.0 + extra * 137.508, 360.0)));
    const bool deep = extra % 2 == 0;
    return QColor::fromHsv(hue, deep ? 200 : 140, deep ? 170 : 215);
}

QColor labelColorOn(const QColor &fill) {
    // Luminance with the weights of the primaries (Rec. 709).
    const double luminance = 0.2126 * fill.redF() + 0.7152 * fill.greenF() + 0.0722 * fill.blueF();
    // A fill darker than mid luminance takes white text, otherwise black.
    return luminance < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

std::vector<CategoryRun> splitEvenly(int count, int maxPerRun) {
    std::vector<CategoryRun> runs;
    if (count <= 0)
        return runs;
    maxPerRun = std::max(1, maxPerRun);
    // For 10 categories with at most 4 per run: 3 runs of base 3, and the first run takes the 1
    // left over, giving (0,4), (4,3) and (7,3).
    const int parts = (count + maxPerRun - 1) / maxPerRun;
    const int base = count / parts;
    const int longer = count % parts; // the first runs take one more
    int first = 0;
    for (int p = 0; p < parts; ++p) {
        const int size = base + (p < longer ? 1 : 0);
        runs.push_back({first, size});
        first += size;
    }
    return runs;
}

} // namespace krv::charts
