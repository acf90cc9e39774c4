/*
 * Builds and parses the record data of a BIFF8 workbook stream. Bytes and the read/write helpers
 * handle little-endian fields, and appendRecord/record add the 4-byte record header. writeSst
 * spreads the shared string table over an SST record and CONTINUE records through ContinuedWriter,
 * and it collects an EXTSST bucket index as it goes. readSst walks the same layout back with
 * SstReader. writeCellTable lays rows out in blocks closed by DBCELL records, whose positions feed
 * indexData. Unreadable input raises an error through corrupt.
 */
#include "basMS_Excel/Biff.h"

#include "basBase/Errors.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace krv::xls::biff {
namespace {
// Never returns: it raises the general error with a "Damaged workbook" prefix, and every reader
// here uses it when data runs short or is out of range.
[[noreturn]] void corrupt(const QString &what) {
    raiseError(errnum::kGeneral, QStringLiteral("Damaged workbook: ") + what);
}

// Appends characters [from, to) of the UTF-16 text in the chosen form.
void appendChars(QByteArray &out, const QString &text, qsizetype from, qsizetype to, bool wide) {
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    // Wide writes each UTF-16 unit as two bytes, low byte first, so U+0416 becomes 16 04; the
    // compressed branch keeps only the low byte and is meant for text that isCompressible
    // accepted.
    if (wide) {
        for (qsizetype i = from; i < to; ++i) {
            out.append(static_cast<char>(units[i] & 0xFF));
            out.append(static_cast<char>(units[i] >> 8));
        }
    } else {
        for (qsizetype i = from; i < to; ++i)
            out.append(static_cast<char>(units[i]));
    }
}

// The SST record followed by CONTINUE records, filled up to the record size.
class ContinuedWriter {
public:
    explicit ContinuedWriter(Stream &stream, std::uint16_t firstType)
        : m_stream(stream), m_type(firstType) {}
    // Bytes still free in the record being filled, for example 8224 - 8200 = 24.
    int room() const { return kMaxRecordData - static_cast<int>(m_current.size()); }
    QByteArray &current() { return m_current; }
    // Stream position and in-record offset (header included) of the next byte to be written.
    qint64 nextPos() const { return m_stream.pos() + 4 + m_current.size(); }
    // With the stream at 1000 and 10 bytes buffered, nextPos gives 1014 and nextOffset gives 14;
    // the 4 counts the header of the record not yet written.
    int nextOffset() const { return 4 + static_cast<int>(m_current.size()); }
    // Only the first flush uses the SST type given to the constructor; every later one writes
    // CONTINUE, and it writes even when the buffer is empty.
    void flush() {
        m_stream.put(m_type, m_current);
        m_current.clear();
        m_type = rt::Continue;
    }

private:
    Stream &m_stream;
    std::uint16_t m_type;
    QByteArray m_current;
};

// Reads across the SST record and its continuations.
class SstReader {
public:
    // Holds a reference to parts, so the list must outlive the reader; m_part picks the part and
    // m_pos the byte within it.
    explicit SstReader(const QList<QByteArray> &parts) : m_parts(parts) {}
    void skip(int count) { m_pos += count; }
    bool atPartEnd() const { return m_pos >= m_parts.at(m_part).size(); }
    // Running past the last part raises the damaged-workbook error instead of reading on.
    void nextPart() {
        if (++m_part >= m_parts.size())
            corrupt(QStringLiteral("shared string table ends early"));
        m_pos = 0;
    }
    // Raw bytes with no flags byte at part boundaries, used for headers, run counts, runs and
    // phonetic data; take(5) with 3 bytes left gives 3 from this part and 2 from the next.
    QByteArray take(qsizetype count) {
        QByteArray out;
        while (count > 0) {
            if (atPartEnd())
                nextPart();
            const QByteArray &part = m_parts.at(m_part);
            const qsizetype n = std::min(count, part.size() - m_pos);
            out += part.mid(m_pos, n);
            m_pos += n;
            count -= n;
        }
        return out;
    }
    // Characters of one string; each continuation starts with its own flags byte.
    QString chars(int count, bool wide) {
        QString text;
        text.reserve(count);
        while (count > 0) {
            const QByteArray &part = m_parts.at(m_part);
            const qsizetype unit = wide ? 2 : 1;
            // Whole characters left in this part: 6 bytes give 3 wide or 6 compressed characters.
            const qsizetype avail = (part.size() - m_pos) / unit;
            const qsizetype n = std::min<qsizetype>(avail, count);
            const char *p = part.constData() + m_pos;
            for (qsizetype i = 0; i < n; ++i) {
                const char16_t c =
                    wide ? static_cast<char16_t>(static_cast<unsigned char>(p[2 * i]) |
                                                 (static_cast<unsigned char>(p[2 * i + 1]) << 8))
                         : static_cast<char16_t>(static_cast<unsigned char>(p[i]));
                text.append(QChar(c));
            }
            m_pos += n * unit;
            count -= static_cast<int>(n);
            // The next part opens with a flags byte whose bit 0 sets the width for the remaining
            // characters, so one string may change from compressed to wide between parts.
            if (count > 0) {
                nextPart();
                wide = (take(1).at(0) & 0x01) != 0;
            }
        }
        return text;
    }

private:
    const QList<QByteArray> &m_parts;
    qsizetype m_part = 0;
    qsizetype m_pos = 0;
};
} // namespace

// Only the low 8 bits of v are kept.
Bytes &Bytes::u8(unsigned v) {
    m_data.append(static_cast<char>(v & 0xFF));
    return *this;
}
// Whole fields at a time: a workbook is written field by field.
Bytes &Bytes::u16(unsigned v) {
    // Low byte first and masked to 16 bits: 0x1234 is appended as 34 12.
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    m_data.append(bytes, 2);
    return *this;
}
Bytes &Bytes::u32(std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF),
                           static_cast<char>((v >> 24) & 0xFF)};
    m_data.append(bytes, 4);
    return *this;
}
Bytes &Bytes::f64(double v) {
    char buf[8];
    // qToLittleEndian swaps bytes only on big-endian hosts, so the IEEE double always lands low
    // byte first.
    qToLittleEndian(v, buf);
    m_data.append(buf, 8);
    return *this;
}
Bytes &Bytes::raw(const QByteArray &data) {
    m_data += data;
    return *this;
}
std::uint16_t readU16(const QByteArray &data, qsizetype at) {
    // A negative offset, or fewer than 2 bytes from at, raises the error instead of reading
    // outside data.
    if (at < 0 || at + 2 > data.size())
        corrupt(QStringLiteral("record too short"));
    return qFromLittleEndian<quint16>(data.constData() + at);
}
std::uint32_t readU32(const QByteArray &data, qsizetype at) {
    if (at < 0 || at + 4 > data.size())
        corrupt(QStringLiteral("record too short"));
    return qFromLittleEndian<quint32>(data.constData() + at);
}
void writeU16(QByteArray &data, qsizetype at, unsigned value) {
    // The caller must ensure data already holds at least at+2 bytes; the value is overwritten in
    // place.
    qToLittleEndian(static_cast<quint16>(value), data.data() + at);
}
void writeU32(QByteArray &data, qsizetype at, std::uint32_t value) {
    qToLittleEndian(static_cast<quint32>(value), data.data() + at);
}

void appendRecord(QByteArray &out, std::uint16_t type, const QByteArray &data) {
    // The size limit is only asserted, so in release builds the caller must keep data within
    // kMaxRecordData; the header is the type, then the size, each in two bytes.
    Q_ASSERT(data.size() <= kMaxRecordData);
    const auto size = static_cast<unsigned>(data.size());
    const char header[4] = {static_cast<char>(type & 0xFF), static_cast<char>(type >> 8),
                            static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF)};
    out.append(header, 4).append(data);
}

QByteArray record(std::uint16_t type, const QByteArray &data) {
    QByteArray out;
    out.reserve(4 + data.size());
    appendRecord(out, type, data);
    return out;
}

bool isCompressible(const QString &text) {
    // Empty text counts as compressible; a surrogate unit is at least 0xD800, so any text with one
    // is written wide.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

QByteArray shortUnicodeString(const QString &text) {
    // The length is cut to 255 so that the count fits one byte; "Ab" gives 02 00 41 62.
    const QString t = text.left(255);
    const bool wide = !isCompressible(t);
    QByteArray out;
    out.append(static_cast<char>(t.size()));
    out.append(static_cast<char>(wide ? 1 : 0));
    appendChars(out, t, 0, t.size(), wide);
    return out;
}

QByteArray unicodeString(const QString &text) {
    // The length is cut to 65535 characters, and the count is stored as two bytes, low first.
    const QString t = text.left(0xFFFF);
    const bool wide = !isCompressible(t);
    QByteArray out;
    out.append(static_cast<char>(t.size() & 0xFF));
    out.append(static_cast<char>(t.size() >> 8));
    out.append(static_cast<char>(wide ? 1 : 0));
    appendChars(out, t, 0, t.size(), wide);
    return out;
}

void writeSst(Stream &stream, const QList<SstString> &strings, std::uint32_t totalReferences) {
    const qsizetype count = strings.size();
    // Strings per EXTSST bucket: at least 8, and no more than 128 buckets.
    const qsizetype perBucket = std::max<qsizetype>(8, (count + 127) / 128);
    // The EXTSST data opens with the strings per bucket: 100 strings give max(8, 1) = 8, and 2000
    // give max(8, 16) = 16.
    Bytes ext;
    ext.u16(static_cast<unsigned>(perBucket));

    ContinuedWriter out(stream, rt::Sst);
    Bytes head;
    // The SST data starts with the total reference count and then the unique count, both as u32.
    head.u32(totalReferences).u32(static_cast<std::uint32_t>(count));
    out.current() += head.data();

    for (qsizetype i = 0; i < count; ++i) {
        const SstString &s = strings.at(i);
        const QString &text = s.text;
        const qsizetype n = text.size();
        const bool wide = !isCompressible(text);
        const bool rich = !s.runs.isEmpty();
        const bool phonetic = !s.extRst.isEmpty();

        Bytes header;
        header.u16(static_cast<unsigned>(n));
        // Bit 0x01 marks wide characters, 0x04 phonetic data and 0x08 rich text; the run count is
        // the bytes of runs divided by 4.
        header.u8((wide ? 0x01 : 0) | (phonetic ? 0x04 : 0) | (rich ? 0x08 : 0));
        if (rich)
            header.u16(static_cast<unsigned>(s.runs.size() / 4));
        if (phonetic)
            header.u32(static_cast<std::uint32_t>(s.extRst.size()));
        int firstChar = 0;
        if (n > 0)
            firstChar = !wide ? 1 : (text.at(0).isHighSurrogate() && n > 1 ? 4 : 2);
        // Flushing here keeps the header and the first character in the same record.
        if (out.room() < header.size() + firstChar)
            out.flush();

        // Taken after the possible flush, so the entry points at where this string's header really
        // lands: its absolute stream position, its offset inside the record counting the 4-byte
        // header, then a zero.
        if (i % perBucket == 0)
            ext.u32(static_cast<std::uint32_t>(out.nextPos()))
                .u16(static_cast<unsigned>(out.nextOffset()))
                .u16(0);

        out.current() += header.data();
        qsizetype done = 0;
        while (true) {
            // Wide characters need 2 bytes each: room 7 fits 3 characters and leaves 1 byte
            // unused.
            const qsizetype fit = wide ? out.room() / 2 : out.room();
            qsizetype take = std::min(fit, n - done);
            // a surrogate pair is never split between two records
            if (wide && take > 0 && done + take < n && text.at(done + take - 1).isHighSurrogate())
                --take;
            appendChars(out.current(), text, done, done + take, wide);
            done += take;
            if (done == n)
                break;
            // Each CONTINUE that carries further characters of this string starts with a flags
            // byte holding only the width bit.
            out.flush();
            out.current().append(static_cast<char>(wide ? 1 : 0));
        }

        const qsizetype tail = s.runs.size() + s.extRst.size();
        // The runs and phonetic block go to a fresh record when they miss the remaining room but
        // fit an empty one; a larger tail is split below.
        if (tail > 0 && tail > out.room() && tail <= kMaxRecordData)
            out.flush();
        // Only whole 4-byte runs are written, and each one stays within a single record.
        for (qsizetype r = 0; r + 4 <= s.runs.size(); r += 4) {
            if (out.room() < 4)
                out.flush();
            out.current() += s.runs.mid(r, 4);
        }
        // The phonetic block may be cut at any byte.
        for (qsizetype e = 0; e < s.extRst.size();) {
            if (out.room() == 0)
                out.flush();
            const qsizetype take = std::min<qsizetype>(out.room(), s.extRst.size() - e);
            out.current() += s.extRst.mid(e, take);
            e += take;
        }
    }
    // This writes the last SST or CONTINUE record, so EXTSST follows the whole table.
    out.flush();
    stream.put(rt::ExtSst, ext.data());
}

// parts holds the SST data first and then each CONTINUE's data, all without record headers.
QList<SstString> readSst(const QList<QByteArray> &parts) {
    if (parts.isEmpty() || parts.first().size() < 8)
        corrupt(QStringLiteral("shared string table too short"));
    const std::uint32_t unique = readU32(parts.first(), 4);
    QList<SstString> strings;
    // The reservation is capped at 1,048,576 entries, so a huge count in the header does not
    // reserve that much memory up front.
    strings.reserve(static_cast<qsizetype>(std::min<std::uint32_t>(unique, 1u << 20)));
    SstReader in(parts);
    in.skip(8);
    for (std::uint32_t i = 0; i < unique; ++i) {
        // A string whose header begins a new CONTINUE is reached by moving on when the previous
        // string ended exactly at a part's end.
        if (in.atPartEnd())
            in.nextPart();
        const QByteArray header = in.take(3);
        const int cch = readU16(header, 0);
        const auto flags = static_cast<unsigned char>(header.at(2));
        int runs = 0;
        std::uint32_t extSize = 0;
        if (flags & 0x08)
            runs = readU16(in.take(2), 0);
        if (flags & 0x04)
            extSize = readU32(in.take(4), 0);
        // A phonetic block longer than 0x100000 bytes is rejected as damage.
        if (extSize > 0x100000)
            corrupt(QStringLiteral("phonetic block too long"));
        SstString s;
        s.text = in.chars(cch, (flags & 0x01) != 0);
        s.runs = in.take(static_cast<qsizetype>(runs) * 4);
        s.extRst = in.take(extSize);
        strings.append(std::move(s));
    }
    return strings;
}

// Blocks hold 32 rows each, so 70 rows give blocks of 32, 32 and 6 and return three DBCELL
// positions.
QList<qint64> writeCellTable(Stream &stream, const std::vector<RowRecords> &rows) {
    QList<qint64> dbCells;
    constexpr size_t kBlock = 32;
    for (size_t first = 0; first < rows.size(); first += kBlock) {
        const size_t last = std::min(rows.size(), first + kBlock);
        const qint64 firstRowPos = stream.pos();
        for (size_t i = first; i < last; ++i)
            stream.putRaw(rows[i].rowRecord);
        // The cell offsets in DBCELL are counted from the end of the block's first ROW record;
        // when that record is empty, they are counted from the block start.
        const qint64 firstRowEnd = firstRowPos + rows[first].rowRecord.size();
        std::vector<qint64> cellStarts;
        cellStarts.reserve(last - first);
        for (size_t i = first; i < last; ++i) {
            cellStarts.push_back(stream.pos());
            stream.putRaw(rows[i].cells);
        }
        const qint64 dbCellPos = stream.pos();
        Bytes d;
        // With ROW records of 20 bytes for 3 rows at 100, firstRowEnd is 120; cells at 160, 200
        // and 230 give offsets 40, 40 and 30.
        d.u32(static_cast<std::uint32_t>(dbCellPos - firstRowPos));
        qint64 previous = firstRowEnd;
        for (const qint64 start : cellStarts) {
            // Each offset is masked to 16 bits.
            d.u16(static_cast<unsigned>((start - previous) & 0xFFFF));
            previous = start;
        }
        stream.put(rt::DbCell, d.data());
        dbCells.append(dbCellPos);
    }
    return dbCells;
}

int indexDataSize(int blockCount) {
    // Four u32 fields make 16 bytes, plus 4 bytes per DBCELL position, so 3 blocks give 28.
    return 16 + 4 * blockCount;
}

QByteArray indexData(int firstRow, int lastRowPlusOne, qint64 defColWidthPos,
                     const QList<qint64> &dbCellPositions) {
    Bytes d;
    // The first u32 is written as zero.
    d.u32(0)
        .u32(static_cast<std::uint32_t>(firstRow))
        .u32(static_cast<std::uint32_t>(lastRowPlusOne))
        .u32(static_cast<std::uint32_t>(defColWidthPos));
    for (const qint64 pos : dbCellPositions)
        d.u32(static_cast<std::uint32_t>(pos));
    return d.data();
}

QByteArray rowRecord(int row, int firstColumn, int lastColumn, int heightTwips, bool customHeight) {
    Bytes d;
    // The record stores one past the last column, and the height is clamped to 2..8192 twips, so
    // 10000 becomes 8192.
    d.u16(static_cast<unsigned>(row))
        .u16(static_cast<unsigned>(firstColumn))
        .u16(static_cast<unsigned>(lastColumn + 1))
        .u16(static_cast<unsigned>(std::clamp(heightTwips, 2, 8192)))
        .u16(0)
        .u16(0)
        .u16(0x0100u | (customHeight ? 0x0040u : 0u))
        .u16(0x000F);
    return record(rt::Row, d.data());
}

} // namespace krv::xls::biff
