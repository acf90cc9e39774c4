#pragma once

namespace krv {

namespace platform {
class Grid;
}
class SqlText;
struct Session;

// Fills a grid from the result of a statement on the session's main connection: one row per
// record, fields as text (date columns in the session's display form, but FILEDATE and UPDDATE
// as stored). Unless keepRows, the grid is first cut to its fixed rows. True when at least one
// row was loaded.
bool LoadFG(const Session &session, platform::Grid &grid, const SqlText &sql,
            bool keepRows = false);

} // namespace krv
