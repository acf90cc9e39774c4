#pragma once

#include <vector>

namespace krv::platform {

// How a table names the columns that carry its rows' labels and keeps related columns
// together when it is too wide for the page.
struct BandLabels {
    // The leading columns that repeat at the left of every band (a department, a store and a
    // check number).
    int columns = 0;
    // The other columns go into bands in runs of this many, kept together where a run fits (a
    // store's quantity and amount).
    int group = 1;
};

// One band of a table: the columns it prints, left to right, labels first.
struct ColumnBand {
    std::vector<int> columns;
    int width = 0;
    // Wider than the room: a single column (or labels) that no page holds, cut at the edge.
    bool clipped = false;

    bool operator==(const ColumnBand &) const = default;
};

// Splits the columns of a table that is too wide for its page into bands that fit, like a
// spreadsheet's print titles: each band starts with the label columns and takes a share of
// the following column runs.
//
// - A table no wider than wholeRoom stays whole: one band of every column.
// - Otherwise bands are at most room wide, and as few as fit the columns. The runs are spread
//   over them as evenly as they go, and the last band never holds the last run alone (a
//   table's total column) where the band before can give it company: a reader meets no band
//   that is a leftover beside full ones, nor a total without its stores.
// - A run that does not fit beside the labels but fits the room alone gets a band of its own
//   without the labels; a run wider than the room is taken column by column, and a single
//   column wider than the room gets a band of its own, the only band that is clipped.
// - Label columns that leave no room beside them do not repeat: they are banded like the
//   other columns.
// Tables of the last two kinds keep their bands as they fill up, left to right.
class ColumnBands {
public:
    ColumnBands(const std::vector<int> &widths, BandLabels labels, int room, int wholeRoom);

    const std::vector<ColumnBand> &bands() const { return m_bands; }
    bool isSplit() const { return m_bands.size() > 1; }
    // The label columns that repeat on every band (0 when they do not).
    int repeatedLabels() const { return m_labels; }

private:
    int m_labels = 0;
    std::vector<ColumnBand> m_bands;
};

// Where the bands of a piece of table go when they are placed one below the other on paper:
// the piece's rows are `height` tall; the first band stays where its rows were composed
// (firstTop on page 0); each further band follows `gap` below the one before when it ends by
// `bottom`, and otherwise starts a new page at freshTop (at the top of a page it stays, however
// tall). Pages are counted from the first band's.
struct BandPlace {
    int page = 0;
    int top = 0;

    bool operator==(const BandPlace &) const = default;
};
std::vector<BandPlace> stackBands(int bands, int height, int firstTop, int freshTop, int bottom,
                                  int gap);

} // namespace krv::platform
