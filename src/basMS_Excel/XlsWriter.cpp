// The classic workbook stream of a Workbook: workbook globals (fonts, formats, cell formats,
// sheets, shared strings) and one substream per sheet with its row blocks.

#include "basMS_Excel/Biff.h"
#include "basMS_Excel/CompoundFile.h"
#include "basMS_Excel/Workbook.h"
#include "basMS_Excel/XlsFile.h"
#include "platform/SystemInfo.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace krv::xls {
namespace {
using namespace biff;

// Builds a BIFF8 workbook stream from a Workbook and wraps it in a compound file for saving.
// workbookStream first gathers lookup tables: FormatTables maps each cell style to font and
// number-format indices, and collectStrings numbers the text cells' strings in first-use order. It
// then writes the globals, leaving zeroed BOUNDSHEET offsets behind. Each sheet substream is
// written by writeSheet, which builds rows through rowOf and reserves an INDEX record that it
// patches once the DBCELL positions are known. Each sheet's start offset is then written back into
// its BOUNDSHEET. saveWorkbook turns any exception raised while building into a failed result;
// otherwise it replaces the target through platform::OutputFiles.
constexpr int kFirstCellXf = 15; // 15 style formats come first
// Custom number format codes are numbered from here in first-use order, so the third distinct
// custom code gets 166.
constexpr int kFirstCustomFormat = 164;
constexpr unsigned kAutoColor = 64; // border/pattern colour "automatic"
constexpr unsigned kSystemBack = 65;

// Built-in number format codes with their fixed indices; formatIndex checks these by exact text
// before it adds a custom format.
const QList<QPair<QString, int>> &builtInFormats() {
    static const QList<QPair<QString, int>> formats = {
        {QStringLiteral("General"), 0},  {QStringLiteral("0"), 1},
        {QStringLiteral("0.00"), 2},     {QStringLiteral("#,##0"), 3},
        {QStringLiteral("#,##0.00"), 4}, {QStringLiteral("0%"), 9},
        {QStringLiteral("0.00%"), 10},   {QStringLiteral("0.00E+00"), 11},
        {QStringLiteral("# ?/?"), 12},   {QStringLiteral("# ?\?/?\?"), 13},
        {QStringLiteral("@"), 49}};
    return formats;
}

// Maps a palette index to the file's colour index by adding 7, so 2 becomes 9; anything
// isPaletteIndex rejects becomes the automatic colour 64.
unsigned fileColor(int colorIndex) {
    return isPaletteIndex(colorIndex) ? static_cast<unsigned>(colorIndex + 7) : kAutoColor;
}

// Points to twentieths of a point, rounded to nearest: 11 points give 220.
int twips(double points) {
    return static_cast<int>(std::lround(points * 20.0));
}

// Row height the application gives a row whose largest font has this size.
int rowHeightFor(double points) {
    // For example, a 10-point font gives 10 × 20 × 1.375 = 275 twips.
    return static_cast<int>(std::lround(points * 20.0 * 1.375));
}

// Fonts, number formats and cell formats of the workbook, in file order.
class FormatTables {
public:
    // The default font is registered first so that it sits at list position 0. Then each style i
    // in 0..styleCount-1 gets its font and format index stored at position i, which is the order
    // workbookStream writes the cell XFs in.
    explicit FormatTables(const Workbook &book, int styleCount) {
        fontIndex(Font{}); // font 0: the default
        for (int i = 0; i < styleCount; ++i) {
            const CellStyle &s = book.style(static_cast<std::uint32_t>(i));
            m_xfFont.append(fontIndex(s.font));
            m_xfFormat.append(formatIndex(s.numberFormat));
        }
    }
    const QList<Font> &fonts() const { return m_fonts; }
    const QList<QPair<int, QString>> &customFormats() const { return m_custom; }
    // Both lookups use at(), so style must be below the styleCount given to the constructor.
    int xfFont(int style) const { return m_xfFont.at(style); }
    int xfFormat(int style) const { return m_xfFormat.at(style); }

private:
    // indexOf finds an equal font already in the list, so duplicate fonts share one list entry and
    // one FONT record; only a font not seen yet is appended.
    int fontIndex(const Font &font) {
        qsizetype i = m_fonts.indexOf(font);
        if (i < 0) {
            m_fonts.append(font);
            i = m_fonts.size() - 1;
        }
        // the file has no font 4: the fifth font record is font 5
        return i == 0 ? 0 : static_cast<int>(i) + 4;
    }
    // Built-in codes win over custom ones, and a repeated custom code reuses its first index, so
    // each distinct code gets one FORMAT record. Matching is by exact text, case included.
    int formatIndex(const QString &code) {
        for (const auto &[text, index] : builtInFormats())
            if (text == code)
                return index;
        for (const auto &[index, text] : m_custom)
            if (text == code)
                return index;
        const int index = kFirstCustomFormat + static_cast<int>(m_custom.size());
        m_custom.append({index, code});
        return index;
    }

    QList<Font> m_fonts;
    QList<QPair<int, QString>> m_custom;
    QList<int> m_xfFont;
    QList<int> m_xfFormat;
};

// Builds a FONT record body: height in twips clamped to 20..8191, an italic flag, the colour
// (0x7FFF when automatic), weight 700 or 400, an underline byte, then the name. The character-set
// byte is set whenever isCompressible rejects the name.
QByteArray fontData(const Font &font) {
    const bool eastAsian = !isCompressible(font.name);
    Bytes d;
    d.u16(static_cast<unsigned>(std::clamp(twips(font.size), 20, 8191)))
        .u16(font.italic ? 0x0002 : 0)
        .u16(font.color == kAutomaticColor ? 0x7FFF : fileColor(font.color))
        .u16(font.bold ? 700 : 400)
        .u16(0)
        .u8(font.underline ? 1 : 0)
        .u8(0)
        .u8(eastAsian ? 136 : 0) // Big5 character set for the Chinese font names
        .u8(0)
        .raw(shortUnicodeString(font.name));
    return d.data();
}

// The body of a style XF. workbookStream writes it for all 15 style XFs and clears the 16-bit
// field at offset 8 (0xF400 here) only in the first copy.
QByteArray styleXfData() {
    Bytes d;
    d.u16(0).u16(0).u16(0xFFF5).u8(0x20).u8(0).u16(0xF400).u32(0).u32(0).u16(0x20C0);
    return d.data();
}

// A side without a line gets colour 0 instead of a palette colour.
unsigned borderColor(const Border &b) {
    return b.style == LineStyle::None ? 0 : fileColor(b.color);
}

// Packs one cell XF. The alignment byte holds horizontal alignment in the low bits, wrap in bit 3
// and vertical alignment from bit 4. The first 32-bit word holds four 4-bit line styles, 7-bit
// left and right colours at bits 16 and 23, and the diagonal flags at bit 30. The second holds the
// top and bottom colours, the diagonal colour and style, and the fill pattern at bit 26.
QByteArray cellXfData(const CellStyle &s, int font, int format) {
    // Only one diagonal style and colour fit the record, so when both diagonals are set the down
    // one supplies them; diagonals is 1 for down, 2 for up and 3 for both.
    const Border &diagonal =
        s.diagonalDown.style != LineStyle::None ? s.diagonalDown : s.diagonalUp;
    const unsigned diagonals = (s.diagonalDown.style != LineStyle::None ? 1u : 0u) |
                               (s.diagonalUp.style != LineStyle::None ? 2u : 0u);
    // A solid fill sets pattern 1 with the fill colour in front and automatic behind. Any other
    // fill leaves pattern 0, automatic in front and colour 65 behind.
    const bool solid = s.fill == Fill::Solid;
    Bytes d;
    d.u16(static_cast<unsigned>(font))
        .u16(static_cast<unsigned>(format))
        .u16(0x0001) // locked, cell format, parent style 0
        .u8(static_cast<unsigned>(s.hAlign) | (s.wrap ? 0x08u : 0u) |
            (static_cast<unsigned>(s.vAlign) << 4))
        .u8(static_cast<unsigned>(std::clamp(s.rotation, 0, 255)))
        .u16(static_cast<unsigned>(std::clamp(s.indent, 0, 15)) | (s.shrinkToFit ? 0x10u : 0u) |
             0xFC00u) // this format's own number, font, alignment, border, fill, protection
        .u32(static_cast<std::uint32_t>(s.left.style) |
             (static_cast<std::uint32_t>(s.right.style) << 4) |
             (static_cast<std::uint32_t>(s.top.style) << 8) |
             (static_cast<std::uint32_t>(s.bottom.style) << 12) | (borderColor(s.left) << 16) |
             (borderColor(s.right) << 23) | (diagonals << 30))
        .u32(borderColor(s.top) | (borderColor(s.bottom) << 7) |
             ((diagonals ? fileColor(diagonal.color) : 0u) << 14) |
             (static_cast<std::uint32_t>(diagonals ? diagonal.style : LineStyle::None) << 21) |
             ((solid ? 1u : 0u) << 26))
        .u16((solid ? fileColor(s.fillColor) : kAutoColor) |
             ((solid ? kAutoColor : kSystemBack) << 7));
    return d.data();
}

// The RK form of a number when it has one without loss.
std::optional<std::uint32_t> rkValue(double value) {
    constexpr double kLimit = 536870912.0; // 2^29
    if (value == std::floor(value) && value >= -kLimit && value < kLimit)
        return (static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) << 2) | 0x2u;
    const double hundred = value * 100.0;
    if (hundred == std::floor(hundred) && hundred >= -kLimit && hundred < kLimit &&
        hundred / 100.0 == value)
        return (static_cast<std::uint32_t>(static_cast<std::int32_t>(hundred)) << 2) | 0x3u;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x3FFFFFFFFull) == 0)
        return static_cast<std::uint32_t>(bits >> 32);
    return std::nullopt;
}

// Shared strings in order of first use, and each workbook string's place among them.
struct SharedStrings {
    // strings holds each string once, while references counts every text cell, duplicates
    // included.
    QList<SstString> strings;
    std::vector<std::int64_t> placeOf; // per workbook string index, -1 when unused
    std::uint32_t references = 0;
};

// Walks sheets, rows and cells in writing order, so SST positions follow first use across the
// whole workbook. placeOf grows on demand and holds -1 for indices not yet seen: a first text cell
// with string 5 yields placeOf {-1,-1,-1,-1,-1,0}.
SharedStrings collectStrings(const Workbook &book) {
    SharedStrings sst;
    for (int s = 0; s < book.sheetCount(); ++s) {
        const Worksheet &sheet = book.sheet(s);
        for (int r = 0; r < sheet.rowCount(); ++r) {
            for (const Cell &c : sheet.rowCells(r)) {
                if (c.kind != Cell::Kind::Text)
                    continue;
                if (c.text >= sst.placeOf.size())
                    sst.placeOf.resize(c.text + 1, -1);
                if (sst.placeOf[c.text] < 0) {
                    sst.placeOf[c.text] = sst.strings.size();
                    sst.strings.append(SstString{book.string(c.text), {}, {}});
                }
                ++sst.references;
            }
        }
    }
    return sst;
}

// The row, column and format that every cell record starts with.
Bytes &cellHead(Bytes &d, int row, int column, int xf) {
    return d.u16(static_cast<unsigned>(row))
        .u16(static_cast<unsigned>(column))
        .u16(static_cast<unsigned>(xf));
}

// The cell records of one row, and its ROW record.
RowRecords rowOf(const Workbook &book, const Worksheet &sheet, int row, const SharedStrings &sst) {
    // A cell counts when it has a value or a non-zero style, and first and last track the
    // outermost such columns. largestFont starts at the default font size, so no row gets less
    // than the default height. A row with no such cell returns an empty rowRecord, which
    // writeSheet skips.
    const std::vector<Cell> &cells = sheet.rowCells(row);
    RowRecords out;
    out.row = row;
    int first = -1;
    int last = -1;
    double largestFont = Font{}.size;
    const auto exists = [](const Cell &c) { return c.kind != Cell::Kind::Empty || c.style != 0; };
    for (int col = 0; col < static_cast<int>(cells.size());) {
        const Cell &c = cells[static_cast<size_t>(col)];
        if (!exists(c)) {
            ++col;
            continue;
        }
        if (first < 0)
            first = col;
        last = col;
        largestFont = std::max(largestFont, book.style(c.style).font.size);
        // Cell XF indices follow the 15 style XFs, so style 0 is XF 15.
        const int xf = kFirstCellXf + static_cast<int>(c.style);
        if (c.kind == Cell::Kind::Text) {
            Bytes d;
            // The LABELSST stores the SST position that collectStrings found, so sst must come
            // from this same workbook.
            cellHead(d, row, col, xf).u32(static_cast<std::uint32_t>(sst.placeOf[c.text]));
            appendRecord(out.cells, rt::LabelSst, d.data());
        } else if (c.kind == Cell::Kind::Number) {
            Bytes d;
            cellHead(d, row, col, xf);
            // A lossless RK form gives a short RK record; otherwise the full double goes into a
            // NUMBER record.
            if (const auto rk = rkValue(c.number)) {
                d.u32(*rk);
                appendRecord(out.cells, rt::Rk, d.data());
            } else {
                d.f64(c.number);
                appendRecord(out.cells, rt::Number, d.data());
            }
        } else {
            // a run of formatted empty cells
            int end = col;
            while (end + 1 < static_cast<int>(cells.size()) &&
                   cells[static_cast<size_t>(end + 1)].kind == Cell::Kind::Empty &&
                   cells[static_cast<size_t>(end + 1)].style != 0)
                ++end;
            if (end == col) {
                Bytes d;
                appendRecord(out.cells, rt::Blank, cellHead(d, row, col, xf).data());
            } else {
                Bytes d;
                d.u16(static_cast<unsigned>(row)).u16(static_cast<unsigned>(col));
                for (int k = col; k <= end; ++k) {
                    d.u16(static_cast<unsigned>(kFirstCellXf) +
                          cells[static_cast<size_t>(k)].style);
                    largestFont = std::max(
                        largestFont, book.style(cells[static_cast<size_t>(k)].style).font.size);
                }
                d.u16(static_cast<unsigned>(end));
                appendRecord(out.cells, rt::MulBlank, d.data());
            }
            // The run's cells have already fed largestFont, so the loop resumes after the run.
            last = end;
            col = end + 1;
            continue;
        }
        ++col;
    }
    if (first >= 0)
        out.rowRecord = rowRecord(row, first, last, rowHeightFor(largestFont), false);
    return out;
}

QByteArray u16Data(unsigned value) {
    Bytes d;
    d.u16(value);
    return d.data();
}

QByteArray f64Data(double value) {
    Bytes d;
    d.f64(value);
    return d.data();
}

// WSBOOL: automatic page breaks shown, outline symbols, summary rows below and columns right;
// with fitting, the sheet is fitted to the pages its SETUP record names.
constexpr unsigned kWsBool = 0x04C1;
// Added to kWsBool when the page setup asks for fitting to pages.
constexpr unsigned kWsBoolFitToPage = 0x0100;

// A header or footer: an empty record when there is none.
QByteArray headerFooterData(const QString &text) {
    // Texts longer than 255 characters are cut to their first 255.
    return text.isEmpty() ? QByteArray() : unicodeString(text.left(255));
}

// The print settings of a sheet that has its own: header, footer, margins and SETUP.
void writePageSetup(Stream &out, const PageSetup &setup) {
    // The record starts with the number of breaks; each break is then written as its row with a
    // column span from 0 to kMaxColumns - 1.
    if (!setup.rowBreaks.empty()) {
        Bytes breaks;
        breaks.u16(static_cast<unsigned>(setup.rowBreaks.size()));
        for (const int row : setup.rowBreaks)
            breaks.u16(static_cast<unsigned>(row)).u16(0).u16(kMaxColumns - 1);
        out.put(rt::HorizontalPageBreaks, breaks.data());
    }
    out.put(rt::Header, headerFooterData(setup.header));
    out.put(rt::Footer, headerFooterData(setup.footer));
    out.put(rt::HCenter, u16Data(0));
    out.put(rt::VCenter, u16Data(0));
    const PageSetup::Margins &m = setup.margins;
    out.put(rt::LeftMargin, f64Data(m.left));
    out.put(rt::RightMargin, f64Data(m.right));
    out.put(rt::TopMargin, f64Data(m.top));
    out.put(rt::BottomMargin, f64Data(m.bottom));
    // The order of the pages, the orientation; paper, scale and orientation are all given.
    const unsigned flags = (setup.acrossThenDown ? 0x0001u : 0u) | (setup.landscape ? 0u : 0x0002u);
    Bytes d;
    // Paper size, scale (10..400) and fit counts (0..32767) are clamped before being stored as 16
    // bits.
    d.u16(static_cast<unsigned>(std::clamp(setup.paperSize, 0, 0xFFFF)))
        .u16(static_cast<unsigned>(std::clamp(setup.scale, 10, 400)))
        .u16(1) // the first page number
        .u16(static_cast<unsigned>(std::clamp(setup.fitWidth, 0, 32767)))
        .u16(static_cast<unsigned>(std::clamp(setup.fitHeight, 0, 32767)))
        .u16(flags)
        .u16(600)
        .u16(600)
        .f64(m.header)
        .f64(m.footer)
        .u16(1); // copies
    out.put(rt::Setup, d.data());
}

// A 3-D area of one sheet, by its entry in EXTERNSHEET; absolute rows and columns.
void area3d(Bytes &d, int xti, int firstRow, int lastRow, int firstColumn, int lastColumn) {
    // Each area takes 11 bytes: the token, the EXTERNSHEET entry and four 16-bit bounds.
    d.u8(0x3B) // tArea3d, reference class
        .u16(static_cast<unsigned>(xti))
        .u16(static_cast<unsigned>(firstRow))
        .u16(static_cast<unsigned>(lastRow))
        .u16(static_cast<unsigned>(firstColumn))
        .u16(static_cast<unsigned>(lastColumn));
}

// The built-in name Print_Titles of a sheet: its rows to repeat, its columns to repeat, or
// both as a list (columns first, as the spreadsheet writes "Sheet1!$A:$A,Sheet1!$1:$2").
QByteArray printTitlesName(int sheetIndex, int xti, const PageSetup &setup) {
    // Column titles span all rows and row titles span all columns; an area stays empty when its
    // range is unset.
    Bytes columns;
    if (setup.repeatColumns)
        area3d(columns, xti, 0, kMaxRows - 1, setup.repeatColumns->first,
               setup.repeatColumns->last);
    Bytes rows;
    if (setup.repeatRows)
        area3d(rows, xti, setup.repeatRows->first, setup.repeatRows->last, 0, kMaxColumns - 1);
    Bytes formula;
    // With both ranges, the two 11-byte areas plus the tList byte give a tMemFunc size of 23,
    // columns first; with one range, the formula is just that area.
    if (setup.repeatColumns && setup.repeatRows) {
        formula
            .u8(0x29) // tMemFunc: the list that follows
            .u16(static_cast<unsigned>(columns.size() + rows.size() + 1))
            .raw(columns.data())
            .raw(rows.data())
            .u8(0x10); // tList
    } else {
        formula.raw(columns.data()).raw(rows.data());
    }
    constexpr unsigned kBuiltIn = 0x0020;
    constexpr unsigned kPrintTitles = 0x07;
    Bytes d;
    // The formula-size field must match formula.size(), and the sheet field is one-based, so sheet
    // 0 writes 1.
    d.u16(kBuiltIn)
        .u8(0)                                      // no keyboard shortcut
        .u8(1)                                      // the name: one character, the built-in code
        .u16(static_cast<unsigned>(formula.size())) // formula size
        .u16(0)                                     //
        .u16(static_cast<unsigned>(sheetIndex + 1)) // the sheet it belongs to
        .u32(0)                                     // menu, description, help, status texts
        .u8(0)                                      // the name's characters are one byte each
        .u8(kPrintTitles)
        .raw(formula.data());
    return d.data();
}

// The sheets' print titles: an internal SUPBOOK, the EXTERNSHEET entries they refer by and
// one built-in NAME per sheet that has titles. Nothing when no sheet has them.
void writePrintTitles(Stream &out, const Workbook &book) {
    // titled keeps sheet indices in order, and each one's position in that list is the EXTERNSHEET
    // entry its NAME refers to. Titles on sheets 0 and 2 give entries 0 and 1, pointing at sheets
    // 0 and 2.
    std::vector<int> titled;
    for (int s = 0; s < book.sheetCount(); ++s) {
        const PageSetup &setup = book.sheet(s).pageSetup();
        if (setup.repeatRows || setup.repeatColumns)
            titled.push_back(s);
    }
    if (titled.empty())
        return;
    out.put(rt::SupBook, Bytes().u16(static_cast<unsigned>(book.sheetCount())).u16(0x0401).data());
    Bytes references;
    references.u16(static_cast<unsigned>(titled.size()));
    // Each entry refers to SUPBOOK 0 with the same first and last sheet.
    for (const int s : titled)
        references.u16(0).u16(static_cast<unsigned>(s)).u16(static_cast<unsigned>(s));
    out.put(rt::ExternSheet, references.data());
    for (size_t i = 0; i < titled.size(); ++i)
        out.put(rt::Name,
                printTitlesName(titled[i], static_cast<int>(i), book.sheet(titled[i]).pageSetup()));
}

void writeSheet(Stream &out, const Workbook &book, const Worksheet &sheet, bool active,
                const SharedStrings &sst) {
    // Only rows that produced a ROW record are kept. firstCol and lastCol are taken across them
    // from offsets 6 and 8 of each ROW record; the value at offset 8 is treated as one past the
    // last column.
    std::vector<RowRecords> rows;
    int firstCol = -1;
    int lastCol = -1;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        RowRecords row = rowOf(book, sheet, r, sst);
        if (row.rowRecord.isEmpty())
            continue;
        const int colMic = readU16(row.rowRecord, 6);
        const int colMac = readU16(row.rowRecord, 8);
        firstCol = firstCol < 0 ? colMic : std::min(firstCol, colMic);
        lastCol = std::max(lastCol, colMac - 1);
        rows.push_back(std::move(row));
    }
    // Rows are grouped 32 per block, rounding up, so 70 rows give 3 blocks; this sizes the INDEX
    // placeholder.
    const int blocks = static_cast<int>((rows.size() + 31) / 32);

    Bytes bof;
    bof.u16(0x0600).u16(kBofWorksheet).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
    out.put(rt::Bof, bof.data());
    // The INDEX body is written as zeros here and overwritten after writeCellTable has run.
    const qint64 indexPos = out.pos();
    out.put(rt::Index, QByteArray(indexDataSize(blocks), '\0'));
    out.put(rt::CalcMode, u16Data(1));
    out.put(rt::CalcCount, u16Data(100));
    out.put(rt::RefMode, u16Data(1));
    out.put(rt::Iteration, u16Data(0));
    out.put(rt::Delta, Bytes().f64(0.001).data());
    out.put(rt::SaveRecalc, u16Data(1));
    out.put(rt::PrintHeaders, u16Data(0));
    out.put(rt::PrintGridlines, u16Data(0));
    out.put(rt::GridSet, u16Data(1));
    out.put(rt::Guts, QByteArray(8, '\0'));
    // The default row height uses the same formula as rowOf, applied to the default font size.
    out.put(rt::DefaultRowHeight, Bytes().u16(0).u16(rowHeightFor(Font{}.size)).data());
    const PageSetup &setup = sheet.pageSetup();
    out.put(rt::WsBool, u16Data(setup.fitToPages ? kWsBool | kWsBoolFitToPage : kWsBool));
    // Print settings are written only for sheets whose setup differs from the default.
    if (!setup.isDefault())
        writePageSetup(out, setup);
    // This position is kept because indexData needs it for the INDEX record.
    const qint64 defColWidthPos = out.pos();
    out.put(rt::DefColWidth, u16Data(8));
    for (const auto &[column, width] : sheet.columnWidths()) {
        Bytes d;
        // Each width becomes one COLINFO covering a single column. The width in characters is
        // clamped to 0..255, then multiplied by 256 with 182 added, so 10 gives 2742; the XF is
        // the first cell XF.
        d.u16(static_cast<unsigned>(column))
            .u16(static_cast<unsigned>(column))
            .u16(static_cast<unsigned>(std::lround(std::clamp(width, 0.0, 255.0) * 256.0 + 182.0)))
            .u16(kFirstCellXf)
            .u16(0x0002) // width set, not hidden
            .u16(0);
        out.put(rt::ColInfo, d.data());
    }
    Bytes dim;
    // An empty sheet gets all-zero DIMENSIONS. Otherwise the row and column ends are stored one
    // past the last used, so rows 3 to 9 give 3 and 10.
    if (rows.empty())
        dim.u32(0).u32(0).u16(0).u16(0).u16(0);
    else
        dim.u32(static_cast<std::uint32_t>(rows.front().row))
            .u32(static_cast<std::uint32_t>(rows.back().row + 1))
            .u16(static_cast<unsigned>(firstCol))
            .u16(static_cast<unsigned>(lastCol + 1))
            .u16(0);
    out.put(rt::Dimensions, dim.data());

    // writeCellTable writes the row blocks and returns their DBCELL positions for the INDEX.
    const QList<qint64> dbCells = writeCellTable(out, rows);
    const QByteArray index =
        indexData(rows.empty() ? 0 : rows.front().row, rows.empty() ? 0 : rows.back().row + 1,
                  defColWidthPos, dbCells);
    // indexPos + 4 skips the record header, and replace overwrites index.size() bytes there, so
    // indexData must return exactly indexDataSize(blocks) bytes.
    out.data().replace(indexPos + 4, index.size(), index);

    Bytes w2;
    // Only the sheet passed as active gets 0x06B6; workbookStream passes true for sheet 0 alone.
    w2.u16(active ? 0x06B6 : 0x00B6)
        .u16(0)
        .u16(0)
        .u16(kAutoColor)
        .u16(0)
        .u16(0)
        .u16(0)
        .u16(0)
        .u16(0);
    out.put(rt::Window2, w2.data());
    const QList<CellRange> &merges = sheet.merges();
    constexpr qsizetype kPerRecord = 1027;
    // Merges are split into records of at most 1027 ranges each, so 2100 merges give records of
    // 1027, 1027 and 46.
    for (qsizetype i = 0; i < merges.size(); i += kPerRecord) {
        const qsizetype n = std::min(kPerRecord, merges.size() - i);
        Bytes d;
        d.u16(static_cast<unsigned>(n));
        for (qsizetype k = i; k < i + n; ++k) {
            const CellRange &m = merges.at(k);
            d.u16(static_cast<unsigned>(m.firstRow))
                .u16(static_cast<unsigned>(m.lastRow))
                .u16(static_cast<unsigned>(m.firstColumn))
                .u16(static_cast<unsigned>(m.lastColumn));
        }
        out.put(rt::MergeCells, d.data());
    }
    out.put(rt::Eof, {});
}

QByteArray writeAccessData() {
    // The login name is cut to 54 characters, and an empty one is replaced by a fixed name. The
    // encoded body is then padded with spaces up to 112 bytes.
    QString user = platform::loginUserName().left(54);
    if (user.isEmpty())
        user = QStringLiteral("KRV0402");
    QByteArray d = unicodeString(user);
    d.append(112 - d.size(), ' ');
    return d;
}

// The workbook stream in the classic BIFF8 form.
QByteArray workbookStream(const Workbook &book) {
    const int styleCount = book.styleCount();
    // The style XFs take 15 of the 4050 slots this check allows, which leaves at most 4035 cell
    // styles. More raises an error that saveWorkbook turns into a failed result.
    if (kFirstCellXf + styleCount > 4050)
        raiseError(errnum::kGeneral, QStringLiteral("Too many different cell formats"));
    // Both tables need the whole workbook scanned before FONT, FORMAT, XF and SST records can be
    // written.
    const FormatTables tables(book, styleCount);
    const SharedStrings sst = collectStrings(book);

    Stream out;
    Bytes bof;
    bof.u16(0x0600).u16(kBofGlobals).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
    out.put(rt::Bof, bof.data());
    out.put(rt::InterfaceHdr, u16Data(1200));
    out.put(rt::Mms, u16Data(0));
    out.put(rt::InterfaceEnd, {});
    out.put(rt::WriteAccess, writeAccessData());
    out.put(rt::CodePage, u16Data(1200));
    out.put(rt::Dsf, u16Data(0));
    Bytes tabs;
    for (int s = 0; s < book.sheetCount(); ++s)
        tabs.u16(static_cast<unsigned>(s + 1));
    out.put(rt::RRTabId, tabs.data());
    out.put(rt::WindowProtect, u16Data(0));
    out.put(rt::Protect, u16Data(0));
    out.put(rt::Password, u16Data(0));
    out.put(rt::Prot4Rev, u16Data(0));
    out.put(rt::Prot4RevPass, u16Data(0));
    Bytes w1;
    w1.u16(0x01E0).u16(0x005A).u16(0x3FCF).u16(0x2A4E).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258);
    out.put(rt::Window1, w1.data());
    out.put(rt::Backup, u16Data(0));
    out.put(rt::HideObj, u16Data(0));
    out.put(rt::Date1904, u16Data(0));
    out.put(rt::Precision, u16Data(1));
    out.put(rt::RefreshAll, u16Data(0));
    out.put(rt::BookBool, u16Data(0));

    // fonts 0 to 3 are the default font, as the application writes them
    const QList<Font> &fonts = tables.fonts();
    // Font 0 is written four times, so list position 1 lands as the fifth record, matching the i +
    // 4 numbering in FormatTables.
    for (int i = 0; i < 4; ++i)
        out.put(rt::Font, fontData(fonts.first()));
    for (qsizetype i = 1; i < fonts.size(); ++i)
        out.put(rt::Font, fontData(fonts.at(i)));
    for (const auto &[index, code] : tables.customFormats())
        out.put(rt::Format,
                Bytes().u16(static_cast<unsigned>(index)).raw(unicodeString(code)).data());
    {
        QByteArray normal = styleXfData();
        writeU16(normal, 8, 0); // the Normal style itself
        out.put(rt::Xf, normal);
    }
    // Style XFs 1 to 14 are unchanged copies. Cell XFs follow in style order, so style i becomes
    // XF 15 + i.
    for (int i = 1; i < kFirstCellXf; ++i)
        out.put(rt::Xf, styleXfData());
    for (int i = 0; i < styleCount; ++i)
        out.put(rt::Xf, cellXfData(book.style(static_cast<std::uint32_t>(i)), tables.xfFont(i),
                                   tables.xfFormat(i)));
    out.put(rt::Style, Bytes().u16(0x8000).u8(0).u8(0xFF).data());

    // Each BOUNDSHEET starts with a zero stream offset. Its position after the 4-byte record
    // header is kept so it can be patched with the sheet's BOF offset just before that sheet is
    // written.
    QList<qint64> sheetPosFields;
    for (int s = 0; s < book.sheetCount(); ++s) {
        sheetPosFields.append(out.pos() + 4);
        out.put(rt::BoundSheet,
                Bytes().u32(0).u8(0).u8(0).raw(shortUnicodeString(book.sheet(s).name())).data());
    }
    out.put(rt::Country, Bytes().u16(886).u16(886).data());
    writePrintTitles(out, book);
    writeSst(out, sst.strings, sst.references);
    out.put(rt::Eof, {});

    for (int s = 0; s < book.sheetCount(); ++s) {
        writeU32(out.data(), sheetPosFields.at(s), static_cast<std::uint32_t>(out.pos()));
        writeSheet(out, book, book.sheet(s), s == 0, sst);
    }
    return out.data();
}
} // namespace

QString cannotOpenMessage(const QString &path) {
    return QStringLiteral("無法開啟輸出檔:") + path;
}

// Path-not-found and permission errors become CannotOpen naming the target that failed; every
// other error keeps the platform's description.
XlsResult outputFailure(const platform::OutputFiles &outputs) {
    const ErrInfo &error = outputs.error();
    // A target that could not be created or replaced is the file the driver could not open;
    // anything that went wrong while writing is a failed statement.
    if (error.number == errnum::kPathNotFound || error.number == errnum::kPermissionDenied)
        return {XlsResult::Status::CannotOpen, cannotOpenMessage(outputs.failedTarget()), error};
    return {XlsResult::Status::Failed, error.description, error};
}

XlsResult writeFileReplacing(const QString &path, const QByteArray &bytes) {
    platform::OutputFiles output;
    // Nothing counts as written until commit succeeds, and a failure in either step is reported
    // through outputFailure.
    if (!output.write(path, bytes) || !output.commit())
        return outputFailure(output);
    return {};
}

QByteArray workbookFile(const Workbook &book) {
    return cfb::buildCompoundFile(workbookStream(book));
}

// Building the bytes can throw, for example when there are too many cell formats. That becomes a
// Failed result before the target file is touched.
XlsResult saveWorkbook(const Workbook &book, const QString &path) {
    QByteArray bytes;
    try {
        bytes = workbookFile(book);
    } catch (const std::exception &e) {
        const ErrInfo error = errorOf(e);
        return XlsResult{XlsResult::Status::Failed, error.description, error};
    }
    return writeFileReplacing(path, bytes);
}

} // namespace krv::xls
