/*
 * Reads a query either as one forward-only result or, on PostgreSQL without bound values, through
 * a cursor fetched a piece at a time, inside a transaction held until the object is destroyed.
 */
#include "basADODB/LongResult.h"

#include <QSqlDatabase>

namespace krv {
namespace {
const QString kCursor = QStringLiteral("krv_long_result");
} // namespace

LongResult::LongResult(AdoConnection &connection, const SqlText &sql, int pieceRows)
    : m_connection(connection), m_pieceRows(std::max(1, pieceRows)) {
    m_inPieces = connection.driverName() == u"QPSQL" && sql.values().isEmpty();
    if (!m_inPieces) {
        m_rows = connection.query(sql);
        return;
    }
    // A cursor without HOLD lives only inside a transaction, and SET LOCAL lasts only until that
    // transaction ends.
    connection.execute(SqlText("BEGIN"));
    try {
        // A cursor's plan is made for its first rows unless told otherwise; every row is read.
        connection.execute(SqlText("SET LOCAL cursor_tuple_fraction = 1"));
        connection.execute(SqlText() << "DECLARE " << kCursor << " NO SCROLL CURSOR FOR " << sql);
        fetchPiece();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the transaction is ended
        // here.
        connection.tryExecute(SqlText("ROLLBACK"));
        throw;
    }
}

LongResult::~LongResult() {
    if (m_inPieces && m_connection.isOpen())
        m_connection.tryExecute(SqlText("ROLLBACK"));
}

void LongResult::moveNext() {
    m_rows.moveNext();
    // An exhausted piece fetches the next one: 4500 rows in pieces of 2000 fetch 2000, 2000, 500
    // and then none, which leaves eof true.
    if (m_rows.eof() && m_inPieces)
        fetchPiece();
}

void LongResult::fetchPiece() {
    m_rows = m_connection.queryWhole(SqlText() << "FETCH FORWARD " << QString::number(m_pieceRows)
                                               << " FROM " << kCursor);
}

} // namespace krv
