#include "platform/ColumnBands.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace krv::platform {
namespace {

// Columns first to last that go into a band together.
struct Run {
    int first = 0;
    int last = 0;
    int width = 0;
};

int widthOf(const std::vector<int> &widths, int first, int last) {
    return std::accumulate(widths.begin() + first, widths.begin() + last + 1, 0);
}

// The runs after the repeated labels: declared label columns that do not repeat one by one,
// then the groups; a group wider than the room column by column.
std::vector<Run> runsOf(const std::vector<int> &widths, int repeated, int declared, int group,
                        int room) {
    const int count = static_cast<int>(widths.size());
    std::vector<Run> runs;
    auto add = [&](int first, int last) {
        const int width = widthOf(widths, first, last);
        if (last > first && width > room) {
            for (int c = first; c <= last; ++c)
                runs.push_back({c, c, widths[static_cast<size_t>(c)]});
            return;
        }
        runs.push_back({first, last, width});
    };
    for (int c = repeated; c < declared; ++c)
        add(c, c);
    for (int c = declared; c < count; c += group)
        add(c, std::min(count, c + group) - 1);
    return runs;
}

ColumnBand labelsBand(int labels, int labelWidth) {
    ColumnBand band;
    for (int c = 0; c < labels; ++c)
        band.columns.push_back(c);
    band.width = labelWidth;
    return band;
}

void addRun(ColumnBand &band, const Run &run) {
    for (int c = run.first; c <= run.last; ++c)
        band.columns.push_back(c);
    band.width += run.width;
}

// The runs as they fill bands at most cap wide, left to right. A run that does not fit beside
// the labels gets a band of its own (clipped when wider than the room); ownBands tells.
std::vector<ColumnBand> fillBands(const std::vector<Run> &runs, int labels, int labelWidth, int cap,
                                  int room, bool *ownBands = nullptr) {
    std::vector<ColumnBand> bands;
    ColumnBand current = labelsBand(labels, labelWidth);
    bool hasBody = false;
    for (const Run &run : runs) {
        if (hasBody && current.width + run.width > cap) {
            bands.push_back(std::move(current));
            current = labelsBand(labels, labelWidth);
            hasBody = false;
        }
        if (current.width + run.width > cap) {
            ColumnBand own;
            addRun(own, run);
            own.clipped = run.width > room;
            bands.push_back(std::move(own));
            if (ownBands)
                *ownBands = true;
            continue;
        }
        addRun(current, run);
        hasBody = true;
    }
    if (hasBody)
        bands.push_back(std::move(current));
    return bands;
}

// The first run of each band when the runs fill bands at most cap wide beside the labels
// (every run fits there).
std::vector<size_t> bandStarts(const std::vector<Run> &runs, int labelWidth, int cap) {
    std::vector<size_t> starts;
    int width = cap; // forces a start at the first run
    for (size_t i = 0; i < runs.size(); ++i) {
        if (width + runs[i].width > cap) {
            starts.push_back(i);
            width = labelWidth;
        }
        width += runs[i].width;
    }
    return starts;
}

// The same runs in as many bands as filling them up takes, spread as evenly as they go: the
// least sum of the squared band widths, so that no band is a leftover beside full ones. Of
// equal spreads the one with the fuller bands first wins, as filling up would have it.
std::vector<size_t> evenBandStarts(const std::vector<Run> &runs, int labelWidth, int room) {
    const size_t n = runs.size();
    const size_t count = bandStarts(runs, labelWidth, room).size();
    const long long body = room - labelWidth;
    std::vector<long long> prefix(n + 1, 0);
    for (size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + runs[i].width;
    constexpr long long kNone = std::numeric_limits<long long>::max();
    // cost[b][i]: the first i runs in b bands; start[b][i]: where the b-th of them starts.
    std::vector<std::vector<long long>> cost(count + 1, std::vector<long long>(n + 1, kNone));
    std::vector<std::vector<size_t>> start(count + 1, std::vector<size_t>(n + 1, 0));
    cost[0][0] = 0;
    for (size_t b = 1; b <= count; ++b) {
        for (size_t i = b; i <= n; ++i) {
            for (size_t j = b - 1; j < i; ++j) {
                const long long width = prefix[i] - prefix[j];
                if (cost[b - 1][j] == kNone || width > body)
                    continue;
                const long long c = cost[b - 1][j] + width * width;
                if (c <= cost[b][i]) {
                    cost[b][i] = c;
                    start[b][i] = j;
                }
            }
        }
    }
    std::vector<size_t> starts(count, 0);
    size_t end = n;
    for (size_t b = count; b >= 1; --b) {
        starts[b - 1] = start[b][end];
        end = starts[b - 1];
    }
    return starts;
}

// A last band that holds only the last run (the total) takes the run before it from the band
// before, when that band keeps another and the last band still fits.
void keepTotalCompany(std::vector<size_t> &starts, const std::vector<Run> &runs, int labelWidth,
                      int room) {
    if (starts.size() < 2 || starts.back() + 1 != runs.size())
        return;
    const size_t previousStart = starts[starts.size() - 2];
    if (starts.back() - previousStart < 2)
        return;
    if (labelWidth + runs[starts.back() - 1].width + runs.back().width <= room)
        --starts.back();
}

} // namespace

ColumnBands::ColumnBands(const std::vector<int> &widths, BandLabels labels, int room,
                         int wholeRoom) {
    const int count = static_cast<int>(widths.size());
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    if (count == 0 || total <= std::max(room, wholeRoom)) {
        ColumnBand whole;
        whole.columns.resize(widths.size());
        std::iota(whole.columns.begin(), whole.columns.end(), 0);
        whole.width = total;
        m_bands.push_back(std::move(whole));
        return;
    }
    const int declared = std::clamp(labels.columns, 0, count);
    m_labels = declared;
    int labelWidth = declared > 0 ? widthOf(widths, 0, declared - 1) : 0;
    if (m_labels == count || labelWidth >= room) {
        // Nothing would fit beside them: they take their turn like any other column.
        m_labels = 0;
        labelWidth = 0;
    }
    const std::vector<Run> runs =
        runsOf(widths, m_labels, declared, std::max(1, labels.group), room);
    bool ownBands = false;
    m_bands = fillBands(runs, m_labels, labelWidth, room, room, &ownBands);
    // Tables whose labels cannot repeat, or with runs that do not fit beside them, keep their
    // bands as they fill up.
    if (m_bands.size() < 2 || ownBands || m_labels != declared)
        return;

    std::vector<size_t> starts = evenBandStarts(runs, labelWidth, room);
    keepTotalCompany(starts, runs, labelWidth, room);
    m_bands.clear();
    for (size_t b = 0; b < starts.size(); ++b) {
        ColumnBand band = labelsBand(m_labels, labelWidth);
        const size_t end = b + 1 < starts.size() ? starts[b + 1] : runs.size();
        for (size_t i = starts[b]; i < end; ++i)
            addRun(band, runs[i]);
        m_bands.push_back(std::move(band));
    }
}

std::vector<BandPlace> stackBands(int bands, int height, int firstTop, int freshTop, int bottom,
                                  int gap) {
    std::vector<BandPlace> places;
    if (bands < 1)
        return places;
    places.push_back({0, firstTop});
    for (int b = 1; b < bands; ++b) {
        const BandPlace &before = places.back();
        const int top = before.top + height + gap;
        if (top + height <= bottom)
            places.push_back({before.page, top});
        else
            places.push_back({before.page + 1, freshTop});
    }
    return places;
}

} // namespace krv::platform
