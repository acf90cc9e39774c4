#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

namespace krv {

class AdoConnection;
class SqlText;

// One row of a streamed result. Its fields read as a Recordset's fields read on the same
// connection: text() and number() give what Recordset::text and Recordset::number give.
class StreamedRow {
public:
    // How the driver would hand a column's values over, by the column's type.
    enum class Kind { Text, Integer, Real };

    int fieldCount() const { return static_cast<int>(m_kinds.size()); }
    QString text(int index) const;
    double number(int index) const;
    // text(index) and numberText(number(index)) appended in UTF-8: for a reader that builds
    // its lines in bytes, without a string made and converted per field. (The server checks
    // that a UTF-8 database holds valid UTF-8, so the text's bytes are the field's own.)
    void appendText(QByteArray &utf8, int index) const;
    void appendNumberText(QByteArray &utf8, int index) const;
    // The field's bytes as the server sent them (unescaped); empty for NULL.
    QByteArrayView field(int index) const {
        return m_null[index] ? QByteArrayView() : m_fields[index];
    }

private:
    friend class RowStream;
    std::vector<Kind> m_kinds;
    // The server's text of each field, unescaped: in the row as received, or in the field's
    // own storage where unescaping changed it.
    std::vector<QByteArrayView> m_fields;
    std::vector<QByteArray> m_unescaped;
    std::vector<bool> m_null;
};

// Reads a statement's result on a PostgreSQL connection as one stream of text rows (COPY ...
// TO STDOUT): the server sends the rows as they are made, without a result object per row,
// which is most of what reading a long result costs the driver. `row` is called for each row
// in the result's order and returns false to stop early.
//
// Returns false, having run nothing, where the stream does not apply and the caller reads the
// statement with AdoConnection::query instead: a connection that is not libpq's, a statement
// with bound values (COPY takes none), a column of a type whose values the driver converts
// into something other than text or a number (dates, ...), or a statement the server does not
// accept (query() then reports it as usual). A failure while the rows come raises KrvError as
// query() does.
bool streamRows(AdoConnection &connection, const SqlText &sql,
                const std::function<bool(const StreamedRow &)> &row);

} // namespace krv
