#pragma once

// Record-level pieces of the classic workbook stream shared by the writer and the template
// appender: little-endian building, record framing, strings, the shared string table and the
// cell table with its row blocks.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace krv::xls::biff {

inline constexpr int kMaxRecordData = 8224;

namespace rt {
inline constexpr std::uint16_t Formula = 0x0006;
inline constexpr std::uint16_t Eof = 0x000A;
inline constexpr std::uint16_t CalcCount = 0x000C;
inline constexpr std::uint16_t CalcMode = 0x000D;
inline constexpr std::uint16_t Precision = 0x000E;
inline constexpr std::uint16_t RefMode = 0x000F;
inline constexpr std::uint16_t Delta = 0x0010;
inline constexpr std::uint16_t Iteration = 0x0011;
inline constexpr std::uint16_t Protect = 0x0012;
inline constexpr std::uint16_t Password = 0x0013;
inline constexpr std::uint16_t WindowProtect = 0x0019;
inline constexpr std::uint16_t FilePass = 0x002F;
inline constexpr std::uint16_t Header = 0x0014;
inline constexpr std::uint16_t Footer = 0x0015;
inline constexpr std::uint16_t ExternSheet = 0x0017;
inline constexpr std::uint16_t Name = 0x0018;
inline constexpr std::uint16_t HorizontalPageBreaks = 0x001B;
inline constexpr std::uint16_t Date1904 = 0x0022;
inline constexpr std::uint16_t LeftMargin = 0x0026;
inline constexpr std::uint16_t RightMargin = 0x0027;
inline constexpr std::uint16_t TopMargin = 0x0028;
inline constexpr std::uint16_t BottomMargin = 0x0029;
inline constexpr std::uint16_t PrintHeaders = 0x002A;
inline constexpr std::uint16_t PrintGridlines = 0x002B;
inline constexpr std::uint16_t Font = 0x0031;
inline constexpr std::uint16_t Continue = 0x003C;
inline constexpr std::uint16_t Window1 = 0x003D;
inline constexpr std::uint16_t Backup = 0x0040;
inline constexpr std::uint16_t CodePage = 0x0042;
inline constexpr std::uint16_t DefColWidth = 0x0055;
inline constexpr std::uint16_t WriteAccess = 0x005C;
inline constexpr std::uint16_t SaveRecalc = 0x005F;
inline constexpr std::uint16_t ColInfo = 0x007D;
inline constexpr std::uint16_t Guts = 0x0080;
inline constexpr std::uint16_t WsBool = 0x0081;
inline constexpr std::uint16_t GridSet = 0x0082;
inline constexpr std::uint16_t HCenter = 0x0083;
inline constexpr std::uint16_t VCenter = 0x0084;
inline constexpr std::uint16_t BoundSheet = 0x0085;
inline constexpr std::uint16_t Country = 0x008C;
inline constexpr std::uint16_t HideObj = 0x008D;
inline constexpr std::uint16_t MulRk = 0x00BD;
inline constexpr std::uint16_t MulBlank = 0x00BE;
inline constexpr std::uint16_t Setup = 0x00A1;
inline constexpr std::uint16_t Mms = 0x00C1;
inline constexpr std::uint16_t RString = 0x00D6;
inline constexpr std::uint16_t DbCell = 0x00D7;
inline constexpr std::uint16_t BookBool = 0x00DA;
inline constexpr std::uint16_t Xf = 0x00E0;
inline constexpr std::uint16_t InterfaceHdr = 0x00E1;
inline constexpr std::uint16_t InterfaceEnd = 0x00E2;
inline constexpr std::uint16_t MergeCells = 0x00E5;
inline constexpr std::uint16_t Sst = 0x00FC;
inline constexpr std::uint16_t LabelSst = 0x00FD;
inline constexpr std::uint16_t ExtSst = 0x00FF;
inline constexpr std::uint16_t RRTabId = 0x013D;
inline constexpr std::uint16_t Dsf = 0x0161;
inline constexpr std::uint16_t SupBook = 0x01AE;
inline constexpr std::uint16_t Prot4Rev = 0x01AF;
inline constexpr std::uint16_t RefreshAll = 0x01B7;
inline constexpr std::uint16_t Prot4RevPass = 0x01BC;
inline constexpr std::uint16_t Dimensions = 0x0200;
inline constexpr std::uint16_t Blank = 0x0201;
inline constexpr std::uint16_t Number = 0x0203;
inline constexpr std::uint16_t Label = 0x0204;
inline constexpr std::uint16_t BoolErr = 0x0205;
inline constexpr std::uint16_t String = 0x0207;
inline constexpr std::uint16_t Row = 0x0208;
inline constexpr std::uint16_t Index = 0x020B;
inline constexpr std::uint16_t Array = 0x0221;
inline constexpr std::uint16_t DefaultRowHeight = 0x0225;
inline constexpr std::uint16_t Table = 0x0236;
inline constexpr std::uint16_t Window2 = 0x023E;
inline constexpr std::uint16_t Rk = 0x027E;
inline constexpr std::uint16_t Style = 0x0293;
inline constexpr std::uint16_t Format = 0x041E;
inline constexpr std::uint16_t ShrFmla = 0x04BC;
inline constexpr std::uint16_t Bof = 0x0809;
} // namespace rt

// Substream kinds of the BOF record.
inline constexpr std::uint16_t kBofGlobals = 0x0005;
inline constexpr std::uint16_t kBofWorksheet = 0x0010;

// Little-endian field writer.
class Bytes {
public:
    // Room for a cell's or a format's record from the start: most records are that small.
    Bytes() { m_data.reserve(32); }
    Bytes &u8(unsigned v);
    Bytes &u16(unsigned v);
    Bytes &u32(std::uint32_t v);
    Bytes &f64(double v);
    Bytes &raw(const QByteArray &data);
    const QByteArray &data() const { return m_data; }
    int size() const { return static_cast<int>(m_data.size()); }

private:
    QByteArray m_data;
};

std::uint16_t readU16(const QByteArray &data, qsizetype at);
std::uint32_t readU32(const QByteArray &data, qsizetype at);
void writeU16(QByteArray &data, qsizetype at, unsigned value);
void writeU32(QByteArray &data, qsizetype at, std::uint32_t value);

// A whole record: header and data (at most 8,224 bytes of data).
QByteArray record(std::uint16_t type, const QByteArray &data);
// The same record appended to out.
void appendRecord(QByteArray &out, std::uint16_t type, const QByteArray &data);

// The workbook stream being written, with its current position.
class Stream {
public:
    void put(std::uint16_t type, const QByteArray &data) { appendRecord(m_data, type, data); }
    void putRaw(const QByteArray &records) { m_data += records; }
    qint64 pos() const { return m_data.size(); }
    QByteArray &data() { return m_data; }

private:
    QByteArray m_data;
};

// True when every character fits in one byte (the compressed form).
bool isCompressible(const QString &text);
// Character count, flags byte and characters: 1-byte count (short form) or 2-byte count.
QByteArray shortUnicodeString(const QString &text);
QByteArray unicodeString(const QString &text);

// One entry of the shared string table. Rich text runs and phonetic data of strings read from
// another file are carried along unchanged.
struct SstString {
    QString text;
    QByteArray runs;   // 4 bytes per formatting run
    QByteArray extRst; // phonetic block
};

// Writes the SST record and its CONTINUE records into the stream and then the EXTSST record.
// A string's header and first character stay together; characters are split between records
// with the flags byte repeated at the start of the CONTINUE; formatting runs and phonetic data
// are moved to a fresh CONTINUE rather than split where they fit one.
void writeSst(Stream &stream, const QList<SstString> &strings, std::uint32_t totalReferences);

// Reads the shared string table from the SST record data and its CONTINUE records' data.
QList<SstString> readSst(const QList<QByteArray> &parts);

// A row of the cell table: its ROW record (whole, header included; may be empty) and its cell
// records in order (whole records, each followed by its dependents such as STRING).
struct RowRecords {
    int row = 0;
    QByteArray rowRecord;
    QByteArray cells;
};

// Writes the rows (sorted by row) in blocks of up to 32 rows, each block's ROW records first,
// then its cells, then a DBCELL record. Returns the stream positions of the DBCELL records.
QList<qint64> writeCellTable(Stream &stream, const std::vector<RowRecords> &rows);

// The INDEX record data: the used rows, the DEFCOLWIDTH position and the DBCELL positions.
QByteArray indexData(int firstRow, int lastRowPlusOne, qint64 defColWidthPos,
                     const QList<qint64> &dbCellPositions);
int indexDataSize(int blockCount);

// The ROW record for a row of cells from firstColumn to lastColumn (inclusive).
QByteArray rowRecord(int row, int firstColumn, int lastColumn, int heightTwips, bool customHeight);

} // namespace krv::xls::biff
