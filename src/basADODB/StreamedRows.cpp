#include "basADODB/StreamedRows.h"

#include "basADODB/Connection.h"
#include "basADODB/LibPq.h"
#include "basADODB/SqlText.h"
#include "platform/CellNumbers.h"
#include "platform/Errors.h"

#include <QVariant>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace krv {
namespace {

// How Qt's driver hands over the values of a column type (by the type's fixed oid); none for
// the types it turns into dates, times, byte arrays or truth values.
std::optional<StreamedRow::Kind> kindOfType(unsigned int oid) {
    switch (oid) {
    case 18:   // char
    case 19:   // name
    case 25:   // text
    case 1042: // bpchar
    case 1043: // varchar
        return StreamedRow::Kind::Text;
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return StreamedRow::Kind::Integer;
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return StreamedRow::Kind::Real;
    default:
        return std::nullopt;
    }
}

QString serverMessage(const char *message) {
    return QString::fromUtf8(message).trimmed();
}

// The value Qt's driver makes of a real column's text: the number, NaN and the infinities by
// PostgreSQL's names, none for anything else.
std::optional<double> realValue(QByteArrayView text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok)
        return value;
    if (text.compare("NaN", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (text.compare("Infinity", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::infinity();
    if (text.compare("-Infinity", Qt::CaseInsensitive) == 0)
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// A COPY text-format escape's character; the server escapes a backslash and the control
// characters below, and reads octal and hexadecimal escapes too.
char unescaped(const char *&p, const char *end) {
    const char c = *p++;
    switch (c) {
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case 'x': {
        int value = 0;
        int digits = 0;
        while (digits < 2 && p < end && std::isxdigit(static_cast<unsigned char>(*p))) {
            const char d = *p++;
            value = value * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
            ++digits;
        }
        return digits == 0 ? 'x' : static_cast<char>(value);
    }
    default:
        if (c >= '0' && c <= '7') {
            int value = c - '0';
            for (int digits = 1; digits < 3 && p < end && *p >= '0' && *p <= '7'; ++digits)
                value = value * 8 + (*p++ - '0');
            return static_cast<char>(value);
        }
        return c;
    }
}

} // namespace

QString StreamedRow::text(int index) const {
    if (m_null[index])
        return QString();
    const QByteArrayView field = m_fields[index];
    switch (m_kinds[index]) {
    case Kind::Text:
        return QString::fromUtf8(field);
    case Kind::Integer:
        return QString::fromLatin1(field); // the server writes integers as the driver would
    case Kind::Real: {
        const std::optional<double> value = realValue(field);
        return value ? QVariant(*value).toString() : QString();
    }
    }
    return QString();
}

double StreamedRow::number(int index) const {
    if (m_null[index])
        return 0.0;
    const QByteArrayView field = m_fields[index];
    switch (m_kinds[index]) {
    case Kind::Text:
        return leadingNumber(QString::fromUtf8(field));
    case Kind::Integer:
        return static_cast<double>(field.toLongLong());
    case Kind::Real: {
        const std::optional<double> value = realValue(field);
        return value && std::isfinite(*value) ? *value : 0.0; // "inf" has no leading number
    }
    }
    return 0.0;
}

void StreamedRow::appendText(QByteArray &utf8, int index) const {
    if (m_null[index])
        return;
    switch (m_kinds[index]) {
    case Kind::Text:
    case Kind::Integer:
        // The text is the field's own: UTF-8 text as received, integers in ASCII digits.
        utf8.append(m_fields[index]);
        return;
    case Kind::Real:
        utf8.append(text(index).toUtf8());
        return;
    }
}

void StreamedRow::appendNumberText(QByteArray &utf8, int index) const {
    if (!m_null[index] && m_kinds[index] != Kind::Text &&
        appendDecimalNumberText(utf8, m_fields[index]))
        return;
    utf8.append(numberText(number(index)).toUtf8());
}

// The COPY of one statement on one connection, from its start to its last row; a stream left
// early (stopped, or a failure raised) is cancelled and read to its end, so that the
// connection is fit for its next statement.
class RowStream {
public:
    RowStream(const LibPq &pq, void *conn, std::vector<StreamedRow::Kind> kinds)
        : m_pq(pq), m_conn(conn) {
        m_row.m_kinds = std::move(kinds);
        const size_t n = m_row.m_kinds.size();
        m_row.m_fields.resize(n);
        m_row.m_unescaped.resize(n);
        m_row.m_null.resize(n);
    }
    ~RowStream() {
        if (m_started && !m_finished)
            abandon();
    }
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    void run(const QString &statement, const std::function<bool(const StreamedRow &)> &row) {
        const QByteArray copy = "COPY (" + statement.toUtf8() + ") TO STDOUT";
        void *result = m_pq.exec(m_conn, copy.constData());
        const int status = m_pq.resultStatus(result);
        const QString message = serverMessage(m_pq.resultErrorMessage(result));
        m_pq.clear(result);
        if (status != LibPq::CopyOut) {
            finishResults();
            raiseError(errnum::kStatementFailure, message);
        }
        m_started = true;
        for (;;) {
            char *buffer = nullptr;
            const int length = m_pq.getCopyData(m_conn, &buffer, 0);
            if (length == -1)
                break;
            if (length < 0)
                raiseError(errnum::kStatementFailure, serverMessage(m_pq.errorMessage(m_conn)));
            // The row's fields point into the buffer until the row has been read.
            const std::unique_ptr<char, void (*)(void *)> held(buffer, m_pq.freemem);
            if (!splitRow(buffer, length))
                raiseError(errnum::kStatementFailure,
                           QStringLiteral("A row of the result does not have its columns"));
            if (!row(m_row)) {
                abandon();
                return;
            }
        }
        m_finished = true;
        const QString failure = finishResults();
        if (!failure.isEmpty())
            raiseError(errnum::kStatementFailure, failure);
    }

private:
    // One line of the COPY text format into the row's fields: fields apart by tabs, "\\N" for
    // NULL, tabs, line ends and backslashes inside a field escaped.
    bool splitRow(const char *data, int length) {
        const char *p = data;
        const char *end = data + length;
        if (end > p && end[-1] == '\n')
            --end;
        const size_t count = m_row.m_fields.size();
        for (size_t i = 0; i < count; ++i) {
            const char *start = p;
            while (p < end && *p != '\t')
                ++p;
            const bool last = i + 1 == count;
            if (last != (p == end))
                return false; // too few or too many fields
            readField(i, start, p);
            if (!last)
                ++p; // the tab
        }
        return true;
    }

    void readField(size_t i, const char *start, const char *stop) {
        const auto length = static_cast<size_t>(stop - start);
        m_row.m_null[i] = length == 2 && start[0] == '\\' && start[1] == 'N';
        if (m_row.m_null[i] || std::memchr(start, '\\', length) == nullptr) {
            m_row.m_fields[i] = QByteArrayView(start, stop);
            return;
        }
        QByteArray &field = m_row.m_unescaped[i];
        field.resize(0); // keeps its room for the next row's field
        for (const char *q = start; q < stop;) {
            if (*q == '\\' && q + 1 < stop) {
                ++q;
                field.append(unescaped(q, stop));
            } else {
                field.append(*q++);
            }
        }
        m_row.m_fields[i] = field;
    }

    // Reads the results that follow the rows; the server's message when the statement failed.
    QString finishResults() {
        QString failure;
        while (void *result = m_pq.getResult(m_conn)) {
            const int status = m_pq.resultStatus(result);
            if (status != LibPq::CommandOk && status != LibPq::TuplesOk && failure.isEmpty())
                failure = serverMessage(m_pq.resultErrorMessage(result));
            m_pq.clear(result);
        }
        return failure;
    }

    void abandon() {
        m_finished = true;
        if (void *cancel = m_pq.getCancel(m_conn)) {
            char error[256];
            m_pq.cancel(cancel, error, sizeof error);
            m_pq.freeCancel(cancel);
        }
        for (;;) {
            char *buffer = nullptr;
            const int length = m_pq.getCopyData(m_conn, &buffer, 0);
            if (buffer)
                m_pq.freemem(buffer);
            if (length < 0)
                break;
        }
        finishResults();
    }

    const LibPq &m_pq;
    void *m_conn;
    StreamedRow m_row;
    bool m_started = false;
    bool m_finished = false;
};

bool streamRows(AdoConnection &connection, const SqlText &sql,
                const std::function<bool(const StreamedRow &)> &row) {
    if (!sql.values().isEmpty())
        return false;
    void *conn = libpqConnection(connection.database());
    if (!conn)
        return false;
    const LibPq &pq = LibPq::get();
    if (!pq.complete)
        return false;
    // The driver asks for UTF-8 by its older name, "UNICODE"; the rows come in that encoding.
    const char *encoding = pq.parameterStatus(conn, "client_encoding");
    if (!encoding || (qstricmp(encoding, "UTF8") != 0 && qstricmp(encoding, "UNICODE") != 0))
        return false;

    // The statement as COPY takes it: a query without the closing semicolon.
    QString statement = sql.statement().trimmed();
    while (statement.endsWith(QLatin1Char(';')))
        statement = statement.chopped(1).trimmed();

    // The columns' types, from the statement prepared without running it.
    std::vector<StreamedRow::Kind> kinds;
    {
        const QByteArray text = statement.toUtf8();
        void *prepared = pq.prepare(conn, "", text.constData(), 0, nullptr);
        const bool ok = pq.resultStatus(prepared) == LibPq::CommandOk;
        pq.clear(prepared);
        if (!ok)
            return false;
        void *described = pq.describePrepared(conn, "");
        bool known = pq.resultStatus(described) == LibPq::CommandOk;
        const int count = known ? pq.nfields(described) : 0;
        for (int i = 0; known && i < count; ++i) {
            const std::optional<StreamedRow::Kind> kind = kindOfType(pq.ftype(described, i));
            known = kind.has_value();
            if (known)
                kinds.push_back(*kind);
        }
        pq.clear(described);
        if (!known || kinds.empty())
            return false;
    }
    RowStream(pq, conn, std::move(kinds)).run(statement, row);
    return true;
}

} // namespace krv
