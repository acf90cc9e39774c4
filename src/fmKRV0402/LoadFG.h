#pragma once

namespace krv {

namespace platform {
class Grid;
}
class SqlText;

// Fills a grid from the result of a statement on the main connection: one row per record,
// fields as text (date columns in display form, but FILEDATE and UPDDATE as stored). Unless
// keepRows, the grid is first cut to its fixed rows. True when at least one row was loaded.
bool LoadFG(platform::Grid &grid, const SqlText &sql, bool keepRows = false);

} // namespace krv
