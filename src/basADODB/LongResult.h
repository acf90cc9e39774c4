#pragma once

#include "basADODB/Connection.h"

namespace krv {

// A long result read front to back, a row at a time, with memory that does not grow with it.
// PostgreSQL's driver hands a forward-only result over one row at a time, each row a result
// object of its own; through a cursor fetched some thousand rows at a time the same rows cost a
// fraction of that, and memory holds one piece. The cursor's transaction only reads, and is
// ended when the result goes. Other drivers, and statements with bound values (a cursor
// cannot be declared with parameters), read the plain forward-only result. One long result
// at a time on a connection: it holds the connection's transaction.
class LongResult {
public:
    LongResult(AdoConnection &connection, const SqlText &sql, int pieceRows = 2000);
    ~LongResult();
    LongResult(const LongResult &) = delete;
    LongResult &operator=(const LongResult &) = delete;

    bool eof() const { return m_rows.eof(); }
    void moveNext();
    // The current row's fields.
    const Recordset &row() const { return m_rows; }
    // Whether the rows come through a cursor (for tests).
    bool inPieces() const { return m_inPieces; }

private:
    void fetchPiece();
    AdoConnection &m_connection;
    int m_pieceRows;
    bool m_inPieces = false;
    Recordset m_rows;
};

} // namespace krv
