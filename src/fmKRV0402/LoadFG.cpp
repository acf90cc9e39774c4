/*
 * Fills a display grid from a query on the session's main connection, turning every field into
 * text. Which fields keep their stored text is decided once from the field list, then each record
 * appends one row below what the grid holds. A failure in the query or the filling is reported in
 * a box whose tag carries the SQL text. Afterwards the record set is closed, drawing resumes, and
 * the current row moves to row 1 when there is one.
 */
#include "fmKRV0402/LoadFG.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "platform/Grid.h"

namespace krv {

bool LoadFG(const Session &session, platform::Grid &grid, const SqlText &sql, bool keepRows) {
    bool loaded = false;
    Recordset rs;
    guarded(QStringLiteral("LoadFG\r\npvSQL:") + sql.text(), ErrWriter::box(session.ui()), [&] {
        rs = session.main().query(sql);
        // Drawing stays off while rows are added. It is switched back on after the guarded block,
        // so a failure cannot leave it off.
        grid.setRedraw(false);
        if (!keepRows)
            grid.setRows(grid.fixedRows());
        if (rs.eof())
            return;
        const int fields = rs.fieldCount();
        grid.setCols(fields);
        const DateStyle style = session.dateStyle();
        QList<bool> keepsStoredText;
        for (int f = 0; f < fields; ++f) {
            const QString name = rs.fieldName(f).toUpper();
            keepsStoredText << (!rs.isDateField(f) || name == u"FILEDATE" || name == u"UPDDATE");
        }
        for (; !rs.eof(); rs.moveNext()) {
            const int row = grid.rows();
            grid.setRows(row + 1);
            for (int f = 0; f < fields; ++f) {
                const QVariant value = rs.value(f);
                grid.setTextMatrix(row, f,
                                   keepsStoredText[f] ? rs.text(f) : DBDateDisp(value, style));
            }
        }
        // Reached only when at least one record was read without failure. An empty result returns
        // false, with the grid cut to its fixed rows unless keepRows is set.
        loaded = true;
    });
    rs.close();
    grid.setRedraw(true);
    if (grid.rows() > 1)
        grid.setRow(1);
    return loaded;
}

} // namespace krv
