#pragma once

#include "basMS_Excel/CellAddress.h"
#include "basMS_Excel/XlsStyle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace krv::xls {

class Workbook;

struct Cell {
    enum class Kind : std::uint8_t { Empty, Text, Number };
    Kind kind = Kind::Empty;
    std::uint32_t style = 0; // index into the workbook's style table (0: default)
    std::uint32_t text = 0;  // index into the workbook's string table
    double number = 0.0;
};

// How a sheet is printed. A sheet left at these defaults carries no print settings of its own:
// the spreadsheet program's defaults apply, and its classic file has no record for them.
struct PageSetup {
    bool landscape = false;
    // The spreadsheet's paper codes: 9 is A4, the paper of the offices this is written for.
    int paperSize = 9;
    // Printed at this percentage of its size, unless fitted.
    int scale = 100;
    // Fitted into so many pages wide and tall; 0 pages tall: as many as the rows take.
    bool fitToPages = false;
    int fitWidth = 1;
    int fitHeight = 0;
    // Pages in the order across, then down (otherwise down, then across).
    bool acrossThenDown = false;
    // Rows and columns (zero-based, first and last) printed on every page: the print titles.
    struct Span {
        int first = 0;
        int last = 0;
        bool operator==(const Span &) const = default;
    };
    std::optional<Span> repeatRows;
    std::optional<Span> repeatColumns;
    // Rows (zero-based, ascending) that start a new page: breaks set by hand.
    std::vector<int> rowBreaks;
    // Header and footer in the spreadsheet's codes ("&C" centre section, "&P" page number,
    // "&N" page count), at most 255 characters each.
    QString header;
    QString footer;
    // Margins in inches: the paper's edges, and the header's and footer's distance from them.
    struct Margins {
        double left = 0.7;
        double right = 0.7;
        double top = 0.75;
        double bottom = 0.75;
        double header = 0.3;
        double footer = 0.3;
        bool operator==(const Margins &) const = default;
    };
    Margins margins;

    bool operator==(const PageSetup &) const = default;
    bool isDefault() const { return *this == PageSetup{}; }
};

// One sheet: cells with text or numbers and a style, merged ranges and column widths.
// Rows and columns are zero-based here; the sheet ends at 65,536 rows and 256 columns and
// anything beyond raises a KrvError.
class Worksheet {
public:
    Worksheet(Workbook &book, QString name);
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

    const QString &name() const { return m_name; }
    Workbook &workbook() const { return m_book; }

    void setText(int row, int column, const QString &text);
    void setNumber(int row, int column, double value);
    // The text as if typed into the cell: numbers become numeric cells (a General cell gets
    // the number format the typing implies), an empty text clears the value.
    void enterAsTyped(int row, int column, const QString &text);

    // nullptr when the cell holds neither value nor format.
    const Cell *cell(int row, int column) const;
    // The text of a text cell, "" otherwise.
    QString text(int row, int column) const;
    // What the cell shows: its text, or its number in its number format.
    QString displayText(int row, int column) const;

    const CellStyle &style(int row, int column) const;
    void setStyle(int row, int column, const CellStyle &style);
    // Changes the style of every cell of the range (empty cells get a format of their own).
    void formatRange(const CellRange &range, const std::function<void(CellStyle &)> &change);

    // Merging keeps the top-left value, clears the others and gives every cell of the range
    // the top-left cell's style; ranges that overlap the new one are unmerged first.
    void merge(const CellRange &range);
    void unmerge(const CellRange &range);
    const QList<CellRange> &merges() const { return m_merges; }

    // Width in characters of the default font's digits.
    void setColumnWidth(int column, double characters);
    std::optional<double> columnWidth(int column) const;
    const std::map<int, double> &columnWidths() const { return m_columnWidths; }
    // Fits every column of the range to the widest shown text of the range's cells (merged
    // cells left out); a column without text keeps its width.
    void autoFit(const CellRange &range);
    // The same fit, but a column is only ever widened: several fits over parts of a sheet
    // leave each column as wide as its widest text in any of them.
    void widenToFit(const CellRange &range);

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }

    // One past the last row that has a cell; cells of a row, indexed by column.
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<Cell> &rowCells(int row) const { return m_rows.at(static_cast<size_t>(row)); }

private:
    enum class Fit { Set, Widen };
    void fitColumns(const CellRange &range, Fit fit);
    Cell &cellAt(int row, int column);
    static void checkPosition(int row, int column);

    Workbook &m_book;
    QString m_name;
    std::vector<std::vector<Cell>> m_rows;
    QList<CellRange> m_merges;
    std::map<int, double> m_columnWidths;
    PageSetup m_pageSetup;
    // The styles typed numbers were given: a style and a number format, and the style of both.
    struct TypedStyle {
        std::uint32_t from;
        QString numberFormat;
        std::uint32_t to;
    };
    std::vector<TypedStyle> m_typedStyles;
};

inline constexpr int kMaxSheetName = 31;

// A sheet name made of a text (an item's name): the characters a sheet name cannot hold
// (: \ / ? * [ ]) as "_", no apostrophe at either end, at most 31 characters, and "(2)", "(3)"
// and so on at its end where it would repeat a name taken (compared without regard to case).
QString sheetNameFor(const QString &text, const QStringList &taken);

// A workbook of one or more sheets; styles and texts are kept once in shared tables.
class Workbook {
public:
    explicit Workbook(const QString &firstSheetName = QStringLiteral("Sheet1"));
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    Worksheet &sheet(int index) { return *m_sheets.at(static_cast<size_t>(index)); }
    const Worksheet &sheet(int index) const { return *m_sheets.at(static_cast<size_t>(index)); }
    // Sheet names: 1 to 31 characters, none of : \ / ? * [ ], unique without regard to case.
    Worksheet &addSheet(const QString &name);

    const CellStyle &style(std::uint32_t index) const { return m_styles.at(index); }
    std::uint32_t styleIndex(const CellStyle &style);
    int styleCount() const { return static_cast<int>(m_styles.size()); }
    const QString &string(std::uint32_t index) const { return m_strings.at(index); }
    std::uint32_t stringIndex(const QString &text);

    // Writes the workbook as a classic .xls file; raises a KrvError when it cannot.
    void saveAs(const QString &path) const;

private:
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    std::vector<CellStyle> m_styles;
    QHash<CellStyle, std::uint32_t> m_styleIndex;
    QStringList m_strings;
    QHash<QString, std::uint32_t> m_stringIndex;
};

} // namespace krv::xls
