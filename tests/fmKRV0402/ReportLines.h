#pragma once

#include "platform/Grid.h"

#include <QStringList>

namespace krv::test {

// The rows of a grid as lines of cells joined by "|"; with trimEnd the empty cells at the end
// of a row are left out (the export grid is as wide as the widest line).
inline QStringList gridLines(const platform::Grid &grid, bool trimEnd = false) {
    QStringList lines;
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.cols(); ++c)
            cells << grid.cell(r, c);
        while (trimEnd && !cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// The lines of a report's export grid.
inline QStringList exportLines(const platform::Grid &exportGrid) {
    return gridLines(exportGrid, true);
}

} // namespace krv::test
