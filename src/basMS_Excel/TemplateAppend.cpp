// Appending rows to the sheet REPORT of an existing workbook: the workbook stream is read
// record by record, the shared strings and the sheet's cell table are rebuilt with the new
// rows, and everything else is written back unchanged with its stream positions corrected.

#include "basMS_Excel/Biff.h"
#include "basMS_Excel/CompoundFile.h"
#include "basMS_Excel/ExportRules.h"
#include "basMS_Excel/XlsExport.h"
#include "basMS_Excel/XlsStyle.h"

#include <QFile>
#include <QHash>

#include <map>

namespace krv {
namespace {
using namespace xls::biff;

// Never returns: the raised error unwinds to templateReportWorkbook, which reports it as a failed
// export.
[[noreturn]] void damaged(const QString &what) {
    raiseError(errnum::kGeneral, QStringLiteral("Damaged workbook: ") + what);
}

// One BIFF record: data is the payload without its four-byte header, and whole() puts the header
// back.
struct Rec {
    std::uint16_t type = 0;
    QByteArray data;
    QByteArray whole() const { return record(type, data); }
};

// The records of the substream that starts at offset, up to its EOF (embedded substreams
// such as charts included).
std::vector<Rec> readSubstream(const QByteArray &stream, qint64 offset) {
    // Depth counts BOF against EOF, so the EOF of an embedded chart does not end the substream.
    // For BOF, BOF, …, EOF, EOF, depth runs 1, 2, 1, 0, and only the last EOF returns.
    std::vector<Rec> records;
    int depth = 0;
    qint64 pos = offset;
    while (true) {
        // The four-byte header is checked before it is read, and the payload is checked after its
        // length is known, so a cut-off stream raises an error instead of reading past its end.
        if (pos + 4 > stream.size())
            damaged(QStringLiteral("substream without end"));
        Rec r;
        r.type = readU16(stream, pos);
        const int length = readU16(stream, pos + 2);
        if (pos + 4 + length > stream.size())
            damaged(QStringLiteral("record past the end of the stream"));
        r.data = stream.mid(pos + 4, length);
        pos += 4 + length;
        if (records.empty() && r.type != rt::Bof)
            damaged(QStringLiteral("substream does not start with BOF"));
        if (r.type == rt::Bof)
            ++depth;
        else if (r.type == rt::Eof)
            --depth;
        records.push_back(std::move(r));
        if (depth == 0)
            return records;
    }
}

// oldPos is the offset of the sheet's BOF in the source stream, as its BOUNDSHEET record gives it.
// copyShifted uses it to work out how far the sheet moves.
struct SheetEntry {
    qint64 oldPos = 0;
    QString name;
    int kind = 0; // 0 worksheet, 2 chart, 6 module...
    std::vector<Rec> records;
};

// Reads a count byte, then an option byte whose low bit picks 16-bit characters over 8-bit ones.
// Each 8-bit byte becomes the character with the same code.
QString readShortString(const QByteArray &data, qsizetype at) {
    if (at + 2 > data.size())
        damaged(QStringLiteral("sheet name"));
    const int count = static_cast<unsigned char>(data.at(at));
    const bool wide = (data.at(at + 1) & 0x01) != 0;
    QString text;
    for (int i = 0; i < count; ++i) {
        const qsizetype p = at + 2 + (wide ? 2 * i : i);
        text.append(QChar(wide ? readU16(data, p)
                               : static_cast<char16_t>(static_cast<unsigned char>(data.at(p)))));
    }
    return text;
}

// Records that begin with a row and a column field, which analyseReport and writeReport read at
// offsets 0 and 2.
bool isCellRecord(std::uint16_t type) {
    switch (type) {
    case rt::Blank:
    case rt::Number:
    case rt::Label:
    case rt::BoolErr:
    case rt::Formula:
    case rt::Rk:
    case rt::MulRk:
    case rt::MulBlank:
    case rt::LabelSst:
    case rt::RString:
        return true;
    default:
        return false;
    }
}

// The cell table also holds ROW and DBCELL records and the records that follow formulas. All of
// them mark the span that writeReport rebuilds.
bool isCellTableRecord(std::uint16_t type) {
    return isCellRecord(type) || type == rt::Row || type == rt::DbCell || type == rt::String ||
           type == rt::ShrFmla || type == rt::Array || type == rt::Table;
}

// The columns a cell record covers.
std::pair<int, int> cellColumns(const Rec &r) {
    // MULRK and MULBLANK end with their last column in the final two bytes of the payload.
    const int first = readU16(r.data, 2);
    if (r.type == rt::MulRk || r.type == rt::MulBlank)
        return {first, readU16(r.data, r.data.size() - 2)};
    return {first, first};
}

// The shared string table of the workbook: its strings and how often cells use them.
struct Strings {
    // New strings are only ever appended, so the indices that existing LABELSST cells of any sheet
    // hold stay valid. references counts every use, including reused strings.
    QList<SstString> list;
    std::uint32_t references = 0;
    QHash<QString, std::uint32_t> plain; // strings without runs or phonetic data

    std::uint32_t indexOf(const QString &text) {
        ++references;
        const auto it = plain.constFind(text);
        if (it != plain.constEnd())
            return *it;
        const auto index = static_cast<std::uint32_t>(list.size());
        list.append(SstString{text, {}, {}});
        plain.insert(text, index);
        return index;
    }
};

// The appended cells, row by row.
struct NewRow {
    // firstColumn stays at -1 until a cell is written, and newRows drops a row that is still at
    // -1.
    int row = 0;
    int firstColumn = -1;
    int lastColumn = -1;
    QByteArray cells;
};

// read() must come before firstFreeRow() and write(). write() adds strings and may add an XF, so
// it is meant to run once. The stream and the lines are held by reference and must outlive the
// appender.
class TemplateAppender {
public:
    TemplateAppender(const QByteArray &stream, const ExportRows &lines)
        : m_stream(stream), m_lines(lines) {}

    // Reads the workbook; returns the first row free for the lines.
    void read();
    // One past the highest row of any cell in REPORT. An empty sheet gives 0, because
    // m_lastUsedRow starts at -1.
    int firstFreeRow() const { return m_lastUsedRow + 1; }
    QByteArray write();

private:
    void readGlobals();
    void analyseReport();
    int plainCellXf();
    std::vector<NewRow> newRows(int xf);
    void writeGlobals(Stream &out, QList<qint64> &sheetPosFields);
    void writeReport(Stream &out, const std::vector<NewRow> &added);
    static void copyShifted(Stream &out, const SheetEntry &sheet);

    const QByteArray &m_stream;
    const ExportRows &m_lines;
    std::vector<Rec> m_globals;
    std::vector<SheetEntry> m_sheets;
    int m_report = -1;
    int m_lastUsedRow = -1;
    Strings m_strings;
    int m_xfCount = 0;
    QByteArray m_addedXf; // an XF record to add, when the workbook has no plain cell format
    int m_defaultRowHeight = 255;
};

void TemplateAppender::read() {
    // The globals start at offset 0. Each sheet can only be read once readGlobals has taken its
    // offset from BOUNDSHEET.
    m_globals = readSubstream(m_stream, 0);
    readGlobals();
    for (SheetEntry &sheet : m_sheets)
        sheet.records = readSubstream(m_stream, sheet.oldPos);
    if (m_report < 0)
        raiseError(errnum::kStatementFailure,
                   QStringLiteral("The workbook has no sheet named 'REPORT'"));
    analyseReport();
}

void TemplateAppender::readGlobals() {
    const Rec &bof = m_globals.front();
    // A version of 0x0600 marks BIFF8, and the BOF type must be the workbook globals.
    if (readU16(bof.data, 0) != 0x0600 || readU16(bof.data, 2) != kBofGlobals)
        damaged(QStringLiteral("not a BIFF8 workbook"));
    QList<QByteArray> sstParts;
    for (size_t i = 0; i < m_globals.size(); ++i) {
        const Rec &r = m_globals[i];
        // Records of an encrypted workbook cannot be read or rebuilt, so the whole workbook is
        // refused.
        if (r.type == rt::FilePass)
            raiseError(errnum::kPermissionDenied, QStringLiteral("The workbook is encrypted"));
        if (r.type == rt::BoundSheet) {
            SheetEntry sheet;
            sheet.oldPos = readU32(r.data, 0);
            // The sheet kind is at payload offset 5 and the name at offset 6. Only a worksheet can
            // be REPORT, the name is matched without regard to case, and the first match wins.
            sheet.kind = static_cast<unsigned char>(r.data.at(5));
            sheet.name = readShortString(r.data, 6);
            if (m_report < 0 && sheet.kind == 0 &&
                sheet.name.compare(u"REPORT", Qt::CaseInsensitive) == 0)
                m_report = static_cast<int>(m_sheets.size());
            m_sheets.push_back(std::move(sheet));
        } else if (r.type == rt::Xf) {
            ++m_xfCount;
        } else if (r.type == rt::Sst) {
            // The SST may run on into CONTINUE records, so all the parts go to readSst together.
            sstParts.append(r.data);
            for (size_t k = i + 1; k < m_globals.size() && m_globals[k].type == rt::Continue; ++k)
                sstParts.append(m_globals[k].data);
        }
    }
    if (!sstParts.isEmpty()) {
        m_strings.list = readSst(sstParts);
        // The total reference count is the first four bytes of the SST, and indexOf adds to it.
        m_strings.references = readU32(sstParts.first(), 0);
        for (qsizetype i = 0; i < m_strings.list.size(); ++i) {
            const SstString &s = m_strings.list.at(i);
            // Only unformatted strings are offered for reuse. When texts repeat, the lowest index
            // is kept.
            if (s.runs.isEmpty() && s.extRst.isEmpty() && !m_strings.plain.contains(s.text))
                m_strings.plain.insert(s.text, static_cast<std::uint32_t>(i));
        }
    }
}

void TemplateAppender::analyseReport() {
    int depth = 0;
    // Only depth 1, the sheet itself, is counted, so cells and settings inside embedded substreams
    // are not.
    for (const Rec &r : m_sheets[static_cast<size_t>(m_report)].records) {
        if (r.type == rt::Bof)
            ++depth;
        else if (r.type == rt::Eof)
            --depth;
        else if (depth == 1 && isCellRecord(r.type))
            m_lastUsedRow = std::max(m_lastUsedRow, static_cast<int>(readU16(r.data, 0)));
        else if (depth == 1 && r.type == rt::DefaultRowHeight && r.data.size() >= 4)
            m_defaultRowHeight = readU16(r.data, 2);
    }
}

// A cell format without borders, fill or alignment for the appended cells.
int TemplateAppender::plainCellXf() {
    // index counts every XF record in order, style XFs included, which makes it the XF index that
    // cells use. Plain means a cell XF (bit 0x0004 clear) whose alignment nibble, border line
    // styles and fill pattern are all zero. Index 15 wins when it is plain, otherwise the first
    // plain XF is taken.
    int index = 0;
    int candidate = -1;
    for (const Rec &r : m_globals) {
        if (r.type != rt::Xf)
            continue;
        const QByteArray &d = r.data;
        const bool cellXf = d.size() >= 20 && (readU16(d, 4) & 0x0004) == 0;
        const bool plain = cellXf && (static_cast<unsigned char>(d.at(6)) & 0x0F) == 0 &&
                           (readU32(d, 10) & 0xFFFF) == 0 && (readU32(d, 14) >> 26) == 0;
        if (plain && (index == 15 || candidate < 0))
            candidate = index;
        ++index;
    }
    if (candidate >= 0)
        return candidate;
    // none: a copy of the Normal style format, as a cell format
    Bytes d;
    // Twenty bytes laid out as the checks above read them: a cell XF with a zero alignment nibble,
    // zero borders and a zero fill pattern. writeGlobals puts it after the last existing XF, so it
    // takes index m_xfCount.
    d.u16(0).u16(0).u16(0x0001).u8(0x20).u8(0).u16(0).u32(0).u32(0).u16(0x20C0);
    m_addedXf = d.data();
    return m_xfCount;
}

std::vector<NewRow> TemplateAppender::newRows(int xf) {
    std::vector<NewRow> rows;
    rows.reserve(static_cast<size_t>(m_lines.rows.size()));
    const int columns = exportColumnCount(m_lines);
    // Rows follow each other from the first free row, one per line, so an empty line leaves a gap.
    // For example, from row 10 the lines ["a"], [""], ["b"] write rows 10 and 12.
    int row = firstFreeRow();
    for (const QStringList &line : m_lines.rows) {
        NewRow added;
        added.row = row;
        // Cells beyond the export column count are left out, and cells that are empty after
        // trimming write nothing.
        for (int c = 0; c < std::min<int>(columns, static_cast<int>(line.size())); ++c) {
            const QString text = exportCellText(line.at(c));
            if (text.isEmpty())
                continue;
            Bytes d;
            d.u16(static_cast<unsigned>(row))
                .u16(static_cast<unsigned>(c))
                .u16(static_cast<unsigned>(xf))
                .u32(m_strings.indexOf(text));
            added.cells += record(rt::LabelSst, d.data());
            if (added.firstColumn < 0)
                added.firstColumn = c;
            added.lastColumn = c;
        }
        if (added.firstColumn >= 0)
            rows.push_back(std::move(added));
        ++row;
    }
    return rows;
}

QByteArray TemplateAppender::write() {
    // Both calls can add to the strings or the XFs, so they must run before writeGlobals writes
    // the SST and XF records.
    const int xf = plainCellXf();
    const std::vector<NewRow> added = newRows(xf);

    Stream out;
    QList<qint64> sheetPosFields;
    writeGlobals(out, sheetPosFields);
    for (size_t s = 0; s < m_sheets.size(); ++s) {
        // Each BOUNDSHEET position is patched with the sheet's new BOF offset. sheetPosFields was
        // filled in BOUNDSHEET order, which is the order of m_sheets.
        writeU32(out.data(), sheetPosFields.at(static_cast<qsizetype>(s)),
                 static_cast<std::uint32_t>(out.pos()));
        if (static_cast<int>(s) == m_report)
            writeReport(out, added);
        else
            copyShifted(out, m_sheets[s]);
    }
    return out.data();
}

void TemplateAppender::writeGlobals(Stream &out, QList<qint64> &sheetPosFields) {
    bool sstWritten = false;
    int xfSeen = 0;
    for (size_t i = 0; i < m_globals.size(); ++i) {
        const Rec &r = m_globals[i];
        switch (r.type) {
        case rt::Sst:
            writeSst(out, m_strings.list, m_strings.references);
            sstWritten = true;
            // The old SST and its CONTINUE records are all replaced by one SST built from
            // m_strings.
            while (i + 1 < m_globals.size() && m_globals[i + 1].type == rt::Continue)
                ++i;
            continue;
        case rt::ExtSst:
            continue; // written with the SST
        case rt::BoundSheet:
            // The +4 skips the record header to reach the sheet position at payload offset 0.
            sheetPosFields.append(out.pos() + 4);
            break;
        case rt::Eof:
            // A workbook without an SST gets one just before the EOF of its globals.
            if (!sstWritten)
                writeSst(out, m_strings.list, m_strings.references);
            break;
        default:
            break;
        }
        out.put(r.type, r.data);
        // The added XF follows the last existing XF, so every existing index is kept.
        if (r.type == rt::Xf && ++xfSeen == m_xfCount && !m_addedXf.isEmpty())
            out.put(rt::Xf, m_addedXf);
    }
}

// An untouched sheet moves as a whole; its INDEX record points into the stream and moves along.
void TemplateAppender::copyShifted(Stream &out, const SheetEntry &sheet) {
    // Every record is copied byte for byte, so every offset in the sheet moves by delta, which may
    // be negative. From offset 12 on, INDEX holds absolute stream positions. Each nonzero one is
    // shifted, and the unsigned arithmetic wraps back into range.
    const qint64 delta = out.pos() - sheet.oldPos;
    int depth = 0;
    for (const Rec &r : sheet.records) {
        if (r.type == rt::Bof)
            ++depth;
        if (depth == 1 && r.type == rt::Index && r.data.size() >= 16) {
            QByteArray d = r.data;
            for (qsizetype at = 12; at + 4 <= d.size(); at += 4) {
                const std::uint32_t old = readU32(d, at);
                if (old != 0)
                    writeU32(d, at, static_cast<std::uint32_t>(old + delta));
            }
            out.put(r.type, d);
        } else {
            out.put(r.type, r.data);
        }
        if (r.type == rt::Eof)
            --depth;
    }
}

void TemplateAppender::writeReport(Stream &out, const std::vector<NewRow> &added) {
    const std::vector<Rec> &records = m_sheets[static_cast<size_t>(m_report)].records;

    // The cell table: from the first to the last of its records at the sheet's own level.
    std::vector<size_t> level(records.size());
    // level[i] is the depth of record i, with BOF and EOF counted at their own level. The span
    // from first to last covers the depth-1 cell-table records.
    int depth = 0;
    size_t first = records.size();
    size_t last = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].type == rt::Bof)
            ++depth;
        level[i] = static_cast<size_t>(depth);
        if (depth == 1 && isCellTableRecord(records[i].type)) {
            first = std::min(first, i);
            last = i;
        }
        if (records[i].type == rt::Eof)
            --depth;
    }
    // With no cell records the table goes in after DIMENSIONS, or before WINDOW2, or else just
    // before the last record. Setting last to first - 1 marks the span as empty, and the loop
    // below checks for it.
    if (first == records.size()) {
        // no cells yet: the table goes after DIMENSIONS (or before WINDOW2)
        first = records.size() - 1;
        for (size_t i = 0; i < records.size(); ++i) {
            if (level[i] == 1 && records[i].type == rt::Dimensions) {
                first = i + 1;
                break;
            }
            if (level[i] == 1 && records[i].type == rt::Window2) {
                first = i;
                break;
            }
        }
        last = first - 1;
    }

    // Existing rows: ROW records and cell records with whatever follows each cell.
    struct RowParts {
        QByteArray rowRecord;
        QByteArray cells;
        int firstColumn = 256;
        int lastColumn = -1;
    };
    // A map keeps the rows in ascending order, which is the order writeCellTable writes them in.
    std::map<int, RowParts> rows;
    int currentRow = -1;
    QByteArray orphans; // records before any cell that belong to no row
    // Old DBCELLs are dropped because writeCellTable writes new ones. A record after a cell, such
    // as STRING after FORMULA, stays with that cell's row.
    for (size_t i = first; i <= last && last != first - 1; ++i) {
        const Rec &r = records[i];
        if (r.type == rt::DbCell)
            continue;
        if (r.type == rt::Row) {
            rows[readU16(r.data, 0)].rowRecord = r.whole();
        } else if (isCellRecord(r.type)) {
            currentRow = readU16(r.data, 0);
            RowParts &parts = rows[currentRow];
            parts.cells += r.whole();
            const auto [c1, c2] = cellColumns(r);
            parts.firstColumn = std::min(parts.firstColumn, c1);
            parts.lastColumn = std::max(parts.lastColumn, c2);
        } else if (currentRow >= 0) {
            rows[currentRow].cells += r.whole();
        } else {
            orphans += r.whole();
        }
    }
    // Added rows all lie past the last used row, so at most they meet a ROW record of the template
    // that has no cells.
    for (const NewRow &n : added) {
        RowParts &parts = rows[n.row];
        parts.cells += n.cells;
        parts.firstColumn = std::min(parts.firstColumn, n.firstColumn);
        parts.lastColumn = std::max(parts.lastColumn, n.lastColumn);
        if (!parts.rowRecord.isEmpty()) {
            // a ROW record of the template without cells: keep it, widen its columns
            writeU16(parts.rowRecord, 6, static_cast<unsigned>(parts.firstColumn));
            // Offset 6 of a ROW record is its first column, and offset 8 is one past its last
            // column.
            writeU16(parts.rowRecord, 8, static_cast<unsigned>(parts.lastColumn + 1));
        }
    }
    std::vector<RowRecords> table;
    table.reserve(rows.size());
    int usedFirst = -1;
    int usedLast = -1;
    for (auto &[row, parts] : rows) {
        // A template ROW record with no cells is written as it is. A row with cells but no ROW
        // record gets one at the default row height.
        if (parts.rowRecord.isEmpty()) {
            if (parts.lastColumn < 0)
                continue;
            parts.rowRecord =
                rowRecord(row, parts.firstColumn, parts.lastColumn, m_defaultRowHeight, false);
        }
        // Only rows that hold cells set the used range that INDEX reports.
        if (parts.lastColumn >= 0) {
            usedFirst = usedFirst < 0 ? row : usedFirst;
            usedLast = row;
        }
        table.push_back(RowRecords{row, parts.rowRecord, parts.cells});
    }
    // 32 rows to a block: for example, 70 rows make 3 blocks, and INDEX needs one DBCELL position
    // for each.
    const int blocks = static_cast<int>((table.size() + 31) / 32);

    int addedFirstColumn = 256;
    int addedLastColumn = -1;
    for (const NewRow &n : added) {
        addedFirstColumn = std::min(addedFirstColumn, n.firstColumn);
        addedLastColumn = std::max(addedLastColumn, n.lastColumn);
    }

    qint64 indexPos = -1;
    qint64 defColWidthPos = 0;
    for (size_t i = 0; i < first; ++i) {
        const Rec &r = records[i];
        if (level[i] == 1 && r.type == rt::Index) {
            indexPos = out.pos();
            // A zeroed INDEX of the final size holds its place. It is filled in once the cell
            // table has given the DBCELL positions.
            out.put(rt::Index, QByteArray(indexDataSize(blocks), '\0'));
            continue;
        }
        if (level[i] == 1 && r.type == rt::DefColWidth)
            defColWidthPos = out.pos();
        // DIMENSIONS holds rows as 32-bit values at offsets 0 and 4 and columns as 16-bit values
        // at 8 and 10, each end one past the last. A zero end means no bounds yet, so only the
        // added range is used. For example, rows 0 to 6 plus added rows 10 to 12 give 0 and 13.
        if (level[i] == 1 && r.type == rt::Dimensions && !added.empty() && r.data.size() >= 12) {
            QByteArray d = r.data;
            const std::uint32_t oldMac = readU32(d, 4);
            const std::uint32_t oldMic = oldMac == 0 ? added.front().row : readU32(d, 0);
            writeU32(
                d, 0,
                std::min<std::uint32_t>(oldMic, static_cast<std::uint32_t>(added.front().row)));
            writeU32(
                d, 4,
                std::max<std::uint32_t>(oldMac, static_cast<std::uint32_t>(added.back().row + 1)));
            const int oldColMac = readU16(d, 10);
            const int oldColMic = oldColMac == 0 ? addedFirstColumn : readU16(d, 8);
            writeU16(d, 8, static_cast<unsigned>(std::min(oldColMic, addedFirstColumn)));
            writeU16(d, 10, static_cast<unsigned>(std::max(oldColMac, addedLastColumn + 1)));
            out.put(r.type, d);
            continue;
        }
        out.put(r.type, r.data);
    }
    // Records that came before any cell keep their place ahead of the rows.
    out.putRaw(orphans);
    const QList<qint64> dbCells = writeCellTable(out, table);
    if (indexPos >= 0) {
        const QByteArray index =
            indexData(usedFirst < 0 ? 0 : usedFirst, usedLast < 0 ? 0 : usedLast + 1,
                      defColWidthPos, dbCells);
        // The +4 skips the INDEX header. The payload size is unchanged, so no later position
        // moves.
        out.data().replace(indexPos + 4, index.size(), index);
    }
    // Everything after the cell table is copied unchanged, down to the sheet's EOF.
    for (size_t i = last + 1; i < records.size(); ++i)
        out.put(records[i].type, records[i].data);
}
} // namespace

xls::XlsResult templateReportWorkbook(const ExportRows &lines, const QString &templatePath,
                                      const QString &target, QByteArray &bytes) {
    using Status = xls::XlsResult::Status;
    // Failures to open or read the template, or to take its workbook stream, come back as
    // CannotOpen. Errors thrown after that come back as Failed. bytes is set only on success.
    QFile file(templatePath);
    if (!file.open(QIODevice::ReadOnly))
        return {Status::CannotOpen, xls::cannotOpenMessage(target),
                ErrInfo{errnum::kFileNotFound,
                        file.errorString() + QStringLiteral(": ") + templatePath}};
    const QByteArray original = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {Status::CannotOpen, xls::cannotOpenMessage(target),
                ErrInfo{errnum::kFileNotFound,
                        file.errorString() + QStringLiteral(": ") + templatePath}};
    file.close();

    QByteArray stream;
    try {
        stream = xls::cfb::readWorkbookStream(original);
    } catch (const std::exception &e) {
        return {Status::CannotOpen, xls::cannotOpenMessage(target), errorOf(e)};
    }
    try {
        TemplateAppender appender(stream, lines);
        appender.read();
        // The limit counts the new lines from the first free row, so rows already in the template
        // reduce the room left.
        const long long lastRow =
            static_cast<long long>(appender.firstFreeRow()) + lines.lineCount();
        if (lastRow > xls::kMaxRows)
            return tooManyRows(lines, appender.firstFreeRow());
        if (const auto refusal = columnLimitRefusal(lines))
            return *refusal;
        // Passing the original carries its other streams and its root class id into the new file.
        bytes = xls::cfb::buildCompoundFile(appender.write(), &original);
    } catch (const std::exception &e) {
        const ErrInfo error = errorOf(e);
        return {Status::Failed, error.description, error};
    }
    return {};
}

xls::XlsResult appendToTemplate(const ExportRows &lines, const QString &templatePath,
                                const QString &target) {
    QByteArray bytes;
    const xls::XlsResult built = templateReportWorkbook(lines, templatePath, target, bytes);
    // The target is written only when the build succeeded. Otherwise the build's refusal is
    // returned as it is.
    return built.ok() ? xls::writeFileReplacing(target, bytes) : built;
}

} // namespace krv
