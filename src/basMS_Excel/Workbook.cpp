/*
 * Keeps a workbook in memory: each Worksheet holds rows of Cell records that store only indices
 * into the Workbook's shared style and string tables, so equal styles and equal texts are stored
 * once. Every write goes through cellAt, which checks the position against the sheet limits and
 * grows the row and column vectors on demand. Reads go through cell(), which never grows anything
 * and treats a padding cell (empty, style 0) as absent. Styles are only appended by styleIndex, so
 * an index once given stays valid, which lets formatRange and enterAsTyped cache style-to-style
 * mappings. saveAs passes the whole workbook to saveWorkbook and turns a failed result into a
 * KrvError.
 */
#include "basMS_Excel/Workbook.h"

#include "basBase/Errors.h"
#include "basMS_Excel/TypedEntry.h"
#include "basMS_Excel/XlsFile.h"

#include <algorithm>
#include <cmath>

namespace krv::xls {
namespace {
// The automation interface's "application-defined or object-defined error".
constexpr long long kObjectError = 1004;

// One default-constructed style, returned by reference so that style() can hand out a reference
// for cells that do not exist; the Workbook constructor stores it as style index 0.
const CellStyle &defaultStyle() {
    static const CellStyle style;
    return style;
}
} // namespace

Worksheet::Worksheet(Workbook &book, QString name) : m_book(book), m_name(std::move(name)) {}

// Valid rows are 0..kMaxRows-1 and columns 0..kMaxColumns-1; the message counts from 1, so
// zero-based row 65536 is reported as row 65537.
void Worksheet::checkPosition(int row, int column) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        raiseError(kObjectError, QStringLiteral("Cell outside the sheet: row %1, column %2")
                                     .arg(row + 1)
                                     .arg(column + 1));
}

// Only the touched row is widened, so rows are ragged: writing (3, 5) on an empty sheet gives 4
// rows, the first three with no cells and row 3 with 6 cells.
Cell &Worksheet::cellAt(int row, int column) {
    checkPosition(row, column);
    if (static_cast<size_t>(row) >= m_rows.size())
        m_rows.resize(static_cast<size_t>(row) + 1);
    std::vector<Cell> &cells = m_rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= cells.size())
        cells.resize(static_cast<size_t>(column) + 1);
    return cells[static_cast<size_t>(column)];
}

// Never grows the vectors; padding cells made by cellAt (empty, style 0) read as absent, while an
// empty cell that has a style is returned.
const Cell *Worksheet::cell(int row, int column) const {
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= m_rows.size())
        return nullptr;
    const std::vector<Cell> &cells = m_rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= cells.size())
        return nullptr;
    const Cell &c = cells[static_cast<size_t>(column)];
    return c.kind == Cell::Kind::Empty && c.style == 0 ? nullptr : &c;
}

void Worksheet::setText(int row, int column, const QString &text) {
    Cell &c = cellAt(row, column);
    // Clearing keeps the cell's style; the old text stays in the workbook's string table and the
    // cell's text index is simply ignored while its kind is Empty.
    if (text.isEmpty()) {
        c.kind = Cell::Kind::Empty;
        return;
    }
    c.kind = Cell::Kind::Text;
    // Texts longer than a cell can hold are cut before interning, so equal texts share one string
    // index.
    c.text = m_book.stringIndex(text.left(kMaxCellText));
}

void Worksheet::setNumber(int row, int column, double value) {
    // The check comes before cellAt, so a rejected value leaves no cell behind.
    if (!std::isfinite(value))
        raiseError(kObjectError, QStringLiteral("Not a finite number"));
    Cell &c = cellAt(row, column);
    c.kind = Cell::Kind::Number;
    c.number = value;
}

void Worksheet::enterAsTyped(int row, int column, const QString &text) {
    const TypedEntry entry = readAsTyped(text);
    if (!entry.isNumber) {
        setText(row, column, text);
        return;
    }
    setNumber(row, column, entry.value);
    // A format is added only when the typing implies one and the cell still shows General, so a
    // format set earlier is kept; setNumber above has already created the cell, so style() reads
    // the cell's own style.
    if (entry.numberFormat != u"General" && style(row, column).numberFormat == u"General") {
        Cell &c = cellAt(row, column);
        // A style given a number format is always the same style again: styles are only ever
        // added to the workbook. Typing goes through few styles, so they are kept in a list.
        const auto known =
            std::find_if(m_typedStyles.begin(), m_typedStyles.end(), [&](const auto &t) {
                return t.from == c.style && t.numberFormat == entry.numberFormat;
            });
        // A cache hit skips copying and hashing the whole style.
        if (known != m_typedStyles.end()) {
            c.style = known->to;
            return;
        }
        // The cell's style is copied, its format replaced and the result interned; the pair (old
        // style, format) is then recorded with the new index.
        CellStyle s = m_book.style(c.style);
        s.numberFormat = entry.numberFormat;
        const std::uint32_t to = m_book.styleIndex(s);
        m_typedStyles.push_back({c.style, entry.numberFormat, to});
        c.style = to;
    }
}

QString Worksheet::text(int row, int column) const {
    const Cell *c = cell(row, column);
    // Number cells and absent cells both give an empty string here; displayText formats numbers.
    return c && c->kind == Cell::Kind::Text ? m_book.string(c->text) : QString();
}

QString Worksheet::displayText(int row, int column) const {
    const Cell *c = cell(row, column);
    if (!c)
        return {};
    switch (c->kind) {
    case Cell::Kind::Text:
        return m_book.string(c->text);
    case Cell::Kind::Number:
        // The number is formatted with the number format of the cell's own style.
        return formatNumber(c->number, m_book.style(c->style).numberFormat);
    case Cell::Kind::Empty:
        break;
    }
    return {};
}

const CellStyle &Worksheet::style(int row, int column) const {
    const Cell *c = cell(row, column);
    // Absent cells report the same default style that is stored at index 0.
    return c ? m_book.style(c->style) : defaultStyle();
}

void Worksheet::setStyle(int row, int column, const CellStyle &style) {
    // Creates the cell even when the style given is the default one.
    cellAt(row, column).style = m_book.styleIndex(style);
}

void Worksheet::formatRange(const CellRange &range,
                            const std::function<void(CellStyle &)> &change) {
    // Both corners are checked before the reversed-range return below, so a reversed range with a
    // corner off the sheet still raises.
    checkPosition(range.firstRow, range.firstColumn);
    checkPosition(range.lastRow, range.lastColumn);
    // The change depends only on the style it is given: work it out once per style. Cells
    // side by side mostly share their style, so the last one is kept at hand; a range holds
    // few styles, so the others are looked up in a short list.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;
    std::uint32_t lastFrom = 0;
    std::uint32_t lastTo = 0;
    bool haveLast = false;
    // A reversed range changes nothing.
    if (range.firstRow > range.lastRow || range.firstColumn > range.lastColumn)
        return;
    // The range is on the sheet (checked above): its rows and cells are made once, not
    // looked up cell by cell.
    if (static_cast<size_t>(range.lastRow) >= m_rows.size())
        m_rows.resize(static_cast<size_t>(range.lastRow) + 1);
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        std::vector<Cell> &cells = m_rows[static_cast<size_t>(r)];
        if (static_cast<size_t>(range.lastColumn) >= cells.size())
            cells.resize(static_cast<size_t>(range.lastColumn) + 1);
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            Cell &target = cells[static_cast<size_t>(c)];
            // Neighbouring cells with the same style reuse the last result without searching the
            // list.
            if (haveLast && target.style == lastFrom) {
                target.style = lastTo;
                continue;
            }
            // The list is keyed on the original style index; a cell whose style is already a
            // result is looked up on its own.
            auto known = std::find_if(changed.begin(), changed.end(), [&](const auto &known) {
                return known.first == target.style;
            });
            if (known == changed.end()) {
                CellStyle s = m_book.style(target.style);
                change(s);
                // change runs once per distinct original style: cells with styles 0, 0 and 4 call
                // it twice, for 0 and for 4.
                changed.emplace_back(target.style, m_book.styleIndex(s));
                known = changed.end() - 1;
            }
            lastFrom = target.style;
            lastTo = known->second;
            haveLast = true;
            target.style = lastTo;
        }
    }
}

void Worksheet::unmerge(const CellRange &range) {
    // Removes every merge that overlaps the range, not only one equal to it.
    m_merges.removeIf([&](const CellRange &m) { return m.intersects(range); });
}

void Worksheet::merge(const CellRange &range) {
    checkPosition(range.firstRow, range.firstColumn);
    checkPosition(range.lastRow, range.lastColumn);
    // Unmerging runs before the single-cell return, so merging one cell only clears the merges it
    // overlaps.
    unmerge(range);
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn)
        return;
    // The top-left cell is created if needed, so its style index is always defined.
    const std::uint32_t topLeft = cellAt(range.firstRow, range.firstColumn).style;
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            if (r == range.firstRow && c == range.firstColumn)
                continue;
            Cell &other = cellAt(r, c);
            // The other cells lose their value but get the top-left style, so borders and fills
            // stay even across the merged block.
            other.kind = Cell::Kind::Empty;
            other.style = topLeft;
        }
    }
    m_merges.append(range);
}

void Worksheet::setColumnWidth(int column, double characters) {
    checkPosition(0, column);
    // Only the column is checked (row 0 is always valid); widths are clamped to 0..255 characters.
    m_columnWidths[column] = std::clamp(characters, 0.0, 255.0);
}

std::optional<double> Worksheet::columnWidth(int column) const {
    const auto it = m_columnWidths.find(column);
    return it == m_columnWidths.end() ? std::nullopt : std::optional<double>(it->second);
}

void Worksheet::autoFit(const CellRange &range) {
    fitColumns(range, Fit::Set);
}

void Worksheet::widenToFit(const CellRange &range) {
    fitColumns(range, Fit::Widen);
}

void Worksheet::fitColumns(const CellRange &range, Fit fit) {
    // Font sizes are scaled against the default 12-point font.
    const double defaultSize = defaultStyle().font.size;
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
        double widest = 0.0;
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            // Most of a range is empty: an empty cell is passed over before the merges are
            // looked at.
            const QString shown = displayText(r, c);
            if (shown.isEmpty())
                continue;
            const bool merged = std::any_of(m_merges.begin(), m_merges.end(),
                                            [&](const CellRange &m) { return m.contains(r, c); });
            if (merged)
                continue;
            const Font &font = style(r, c).font;
            // For example, text worth 10 display units in 14-point bold gives 10 × 14/12 × 1.1 ≈
            // 12.83, which becomes ceil 13 + 1 = 14 characters.
            const double width =
                displayUnits(shown) * (font.size / defaultSize) * (font.bold ? 1.1 : 1.0);
            widest = std::max(widest, width);
        }
        // A column with no shown text in the range keeps whatever width it had.
        if (widest <= 0.0)
            continue;
        const double fitted = std::ceil(widest) + 1.0;
        const std::optional<double> current = columnWidth(c);
        // Set always overwrites; Widen writes only when the column has no width yet or a narrower
        // one.
        if (fit == Fit::Set || !current || *current < fitted)
            setColumnWidth(c, fitted);
    }
}

// Style index 0 must be the default before any sheet exists; the first sheet goes through
// addSheet, so an invalid name raises here.
Workbook::Workbook(const QString &firstSheetName) {
    m_styles.push_back(defaultStyle());
    m_styleIndex.insert(defaultStyle(), 0);
    addSheet(firstSheetName);
}

namespace {
const QString &forbiddenInSheetNames() {
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    return forbidden;
}

// "Report" and "REPORT" count as the same name.
bool nameTaken(const QString &name, const QStringList &taken) {
    return taken.contains(name, Qt::CaseInsensitive);
}
} // namespace

QString sheetNameFor(const QString &text, const QStringList &taken) {
    // Runs of whitespace are collapsed and the ends trimmed before the forbidden characters are
    // replaced.
    QString name = text.simplified();
    for (QChar &ch : name)
        if (forbiddenInSheetNames().contains(ch))
            ch = QLatin1Char('_');
    // Leading apostrophes are dropped here; trailing ones are dropped in fitted, after cutting,
    // since cutting can expose one.
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    // The base is cut so that base plus suffix fits 31 characters: a taken 31-character name
    // becomes its first 28 characters followed by "(2)".
    const auto fitted = [&](const QString &suffix) -> QString {
        QString base = name.left(kMaxSheetName - suffix.size());
        while (base.endsWith(QLatin1Char('\'')))
            base.chop(1);
        return base + suffix;
    };
    QString candidate = fitted(QString());
    // Tries (2), (3) and so on until the name is free of every taken name.
    for (int n = 2; nameTaken(candidate, taken); ++n)
        candidate = fitted(QStringLiteral("(%1)").arg(n));
    return candidate;
}

Worksheet &Workbook::addSheet(const QString &name) {
    QStringList names;
    for (const auto &sheet : m_sheets)
        names << sheet->name();
    const bool bad = name.isEmpty() || name.size() > kMaxSheetName ||
                     std::any_of(name.begin(), name.end(),
                                 [](QChar ch) { return forbiddenInSheetNames().contains(ch); }) ||
                     nameTaken(name, names);
    if (bad)
        raiseError(kObjectError, QStringLiteral("Invalid sheet name: ") + name);
    // Sheets are held through unique_ptr, so references returned by addSheet and sheet() stay
    // valid as more sheets are added.
    m_sheets.push_back(std::make_unique<Worksheet>(*this, name));
    return *m_sheets.back();
}

// Interning: an equal style returns its existing index; otherwise it is appended, so indices run
// densely from 0.
std::uint32_t Workbook::styleIndex(const CellStyle &style) {
    const auto it = m_styleIndex.constFind(style);
    if (it != m_styleIndex.constEnd())
        return *it;
    const auto index = static_cast<std::uint32_t>(m_styles.size());
    m_styles.push_back(style);
    m_styleIndex.insert(style, index);
    return index;
}

// Texts are interned the same way, giving dense indices from 0.
std::uint32_t Workbook::stringIndex(const QString &text) {
    const auto it = m_stringIndex.constFind(text);
    if (it != m_stringIndex.constEnd())
        return *it;
    const auto index = static_cast<std::uint32_t>(m_strings.size());
    m_strings.append(text);
    m_stringIndex.insert(text, index);
    return index;
}

void Workbook::saveAs(const QString &path) const {
    // Turns the result's error number and description into a thrown KrvError.
    const XlsResult result = saveWorkbook(*this, path);
    if (!result.ok())
        throw KrvError(result.error.number, result.error.description);
}

} // namespace krv::xls
