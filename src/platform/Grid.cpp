/*
 * Keeps a table control's state, with no drawing of its own: row-major cell texts in one flat
 * vector, per-row information (height, data, selection, outline), per-column alignment and width,
 * and cell colours allocated only once a colour is first set. Changes are announced through
 * signals: cell ranges, inserted or removed rows, the current cell, the outline, or a whole reset.
 * While redraw is off, changes mark a pending reset instead, and turning redraw back on sends one
 * reset. Indexes outside the grid raise error 381. The table can also be written out as CSV.
 */
#include "platform/Grid.h"

#include "platform/CellNumbers.h"
#include "platform/Errors.h"
#include "platform/OutputFiles.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace krv::platform {
namespace {

// The control's own error for an index outside the grid.
constexpr long long kInvalidIndex = 381;
// In twips. colWidth and rowHeight return these while the stored value is -1 (unset).
constexpr int kDefaultColWidth = 1000;
constexpr int kDefaultRowHeight = 285;
// Added to the widest measured text in autoSize.
constexpr int kAutoSizePadding = 120;

// The first character of a caption in setFormatString. Any character other than these three leaves
// General alignment and stays part of the caption.
CellAlign alignOfMark(QChar mark) {
    switch (mark.unicode()) {
    case '<':
        return CellAlign::Left;
    case '^':
        return CellAlign::Center;
    case '>':
        return CellAlign::Right;
    default:
        return CellAlign::General;
    }
}

bool needsQuotes(QStringView field) {
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

// A quote inside a field is doubled: a"b becomes "a""b".
void appendCsvField(QString &out, QStringView field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += QLatin1Char('"');
    for (const QChar c : field) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

// The whole trimmed text must parse, so "12abc" gives nothing and the generic sort compares it as
// text.
std::optional<double> wholeNumber(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

Grid::Grid(QObject *parent) : QObject(parent) {}

Grid::~Grid() = default;

void Grid::checkRow(int row) const {
    if (row < 0 || row >= m_rowCount)
        raiseError(kInvalidIndex, QStringLiteral("Invalid Row value %1").arg(row));
}

void Grid::checkCol(int col) const {
    if (col < 0 || col >= m_colCount)
        raiseError(kInvalidIndex, QStringLiteral("Invalid Col value %1").arg(col));
}

// With redraw on, the change is bracketed by aboutToReset and resetDone. With redraw off, it only
// runs and marks a reset as pending for setRedraw(true).
void Grid::notifyReset(const std::function<void()> &change) {
    if (!m_redraw) {
        change();
        m_pendingReset = true;
        return;
    }
    Q_EMIT aboutToReset();
    change();
    Q_EMIT resetDone();
}

void Grid::notifyCells(int row1, int col1, int row2, int col2) {
    if (m_redraw)
        Q_EMIT cellsChanged(row1, col1, row2, col2);
}

// The cells are row-major, so a new column count changes the stride. Cells are then copied to (r *
// cols + c) in a fresh vector, and only the overlap of the old and new shapes survives. Example:
// going from 2×3 to 2×2 moves cell (1,0) from slot 3 to slot 2. A change of rows alone adds or
// drops cells at the end.
void Grid::resizeStorage(int rows, int cols) {
    if (cols != m_colCount) {
        std::vector<QString> cells(static_cast<size_t>(rows) * cols);
        std::vector<QRgb> colors;
        if (!m_colors.empty())
            colors.assign(cells.size(), 0);
        const int keepRows = std::min(rows, m_rowCount);
        const int keepCols = std::min(cols, m_colCount);
        for (int r = 0; r < keepRows; ++r) {
            for (int c = 0; c < keepCols; ++c) {
                cells[static_cast<size_t>(r) * cols + c] = std::move(m_cells[index(r, c)]);
                if (!colors.empty())
                    colors[static_cast<size_t>(r) * cols + c] = m_colors[index(r, c)];
            }
        }
        m_cells = std::move(cells);
        m_colors = std::move(colors);
        // New columns start with General alignment and width -1, the default.
        m_colAlign.resize(cols, CellAlign::General);
        m_colWidth.resize(cols, -1);
    } else {
        m_cells.resize(static_cast<size_t>(rows) * cols);
        if (!m_colors.empty())
            m_colors.resize(m_cells.size(), 0);
    }
    m_rowInfo.resize(rows);
    m_rowCount = rows;
    m_colCount = cols;
    // The fixed counts, the selection ends and the current cell are clamped to the new size. With
    // no rows left, the current row becomes -1.
    m_fixedRows = std::min(m_fixedRows, rows);
    m_fixedCols = std::min(m_fixedCols, cols);
    const int newRow = m_row >= rows ? rows - 1 : m_row;
    const int newCol = m_col >= cols ? cols - 1 : m_col;
    m_rowSel = std::min(m_rowSel, rows - 1);
    m_colSel = std::min(m_colSel, cols - 1);
    if (newRow != m_row || newCol != m_col)
        setCurrent(newRow, newCol);
    // A grid that had no current cell gets the first cell past the fixed rows and columns as soon
    // as it has any cell.
    if (m_row < 0 && rows > 0 && cols > 0)
        setCurrent(std::min(m_fixedRows, rows - 1), std::min(m_fixedCols, cols - 1));
}

void Grid::setRows(int rows) {
    if (rows < 0)
        raiseError(kInvalidIndex, QStringLiteral("Invalid Rows value %1").arg(rows));
    // The same count sends no reset.
    if (rows == m_rowCount)
        return;
    notifyReset([&] { resizeStorage(rows, m_colCount); });
}

void Grid::setCols(int cols) {
    if (cols < 0)
        raiseError(kInvalidIndex, QStringLiteral("Invalid Cols value %1").arg(cols));
    if (cols == m_colCount)
        return;
    notifyReset([&] { resizeStorage(m_rowCount, cols); });
}

void Grid::setFixedRows(int fixedRows) {
    if (fixedRows < 0)
        raiseError(kInvalidIndex, QStringLiteral("Invalid FixedRows value %1").arg(fixedRows));
    notifyReset([&] {
        // Raising the fixed count past the row count grows the grid, so fixed rows never outnumber
        // the rows.
        if (fixedRows > m_rowCount)
            resizeStorage(fixedRows, m_colCount);
        m_fixedRows = fixedRows;
    });
}

void Grid::setFixedCols(int fixedCols) {
    if (fixedCols < 0)
        raiseError(kInvalidIndex, QStringLiteral("Invalid FixedCols value %1").arg(fixedCols));
    notifyReset([&] {
        if (fixedCols > m_colCount)
            resizeStorage(m_rowCount, fixedCols);
        m_fixedCols = fixedCols;
    });
}

// Each '|' separated caption becomes one column, and its text goes into row 0, which is made a
// fixed caption row. Existing rows are kept. Example: "<Name|>Qty" gives two columns, Name aligned
// left and Qty right.
void Grid::setFormatString(const QString &layout) {
    const QStringList captions = layout.split(QLatin1Char('|'));
    notifyReset([&] {
        const int cols = static_cast<int>(captions.size());
        resizeStorage(std::max(m_rowCount, 1), cols);
        if (m_fixedRows < 1)
            m_fixedRows = 1;
        for (int c = 0; c < cols; ++c) {
            QString caption = captions[c];
            const CellAlign align =
                caption.isEmpty() ? CellAlign::General : alignOfMark(caption.front());
            if (align != CellAlign::General)
                caption.remove(0, 1);
            m_colAlign[c] = align;
            m_cells[index(0, c)] = caption;
        }
        m_formatString = layout;
    });
}

CellAlign Grid::colAlignment(int col) const {
    checkCol(col);
    return m_colAlign[col];
}

void Grid::setColAlignment(int col, CellAlign align) {
    checkCol(col);
    m_colAlign[col] = align;
    notifyCells(0, col, m_rowCount - 1, col);
}

const QString &Grid::cell(int row, int col) const {
    checkRow(row);
    checkCol(col);
    return m_cells[index(row, col)];
}

void Grid::setTextMatrix(int row, int col, const QString &text) {
    checkRow(row);
    checkCol(col);
    m_cells[index(row, col)] = text;
    notifyCells(row, col, row, col);
}

// Emits only when the cell really moves, with both the old and the new position.
void Grid::setCurrent(int row, int col) {
    const int oldRow = m_row;
    const int oldCol = m_col;
    m_row = row;
    m_col = col;
    if (oldRow != row || oldCol != col)
        Q_EMIT currentCellChanged(oldRow, oldCol, row, col);
}

// The selection's other end follows the new row, so the selection shrinks to the current row.
void Grid::setRow(int row) {
    checkRow(row);
    m_rowSel = row;
    setCurrent(row, m_col);
}

void Grid::setCol(int col) {
    checkCol(col);
    m_colSel = col;
    setCurrent(m_row, col);
}

QString Grid::text() const {
    return cell(m_row, m_col);
}

void Grid::setText(const QString &text) {
    setTextMatrix(m_row, m_col, text);
}

// The current cell is the first corner and the selection ends at the second. A negative second
// corner means a single cell.
void Grid::select(int row1, int col1, int row2, int col2) {
    checkRow(row1);
    checkCol(col1);
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    checkRow(row2);
    checkCol(col2);
    m_rowSel = row2;
    m_colSel = col2;
    setCurrent(row1, col1);
}

// Sorts the rows from the current row to m_rowSel. The keys are the columns from m_col to
// m_colSel, compared left to right. Whole rows move: every column, their colours and their row
// information.
void Grid::sort(int order) {
    if (order == gridsort::kNone || m_row < 0 || m_col < 0)
        return;
    if (order < gridsort::kGenericAscending || order > gridsort::kStringDescending)
        raiseError(kInvalidIndex, QStringLiteral("Invalid Sort value %1").arg(order));
    const int r1 = std::min(m_row, m_rowSel < 0 ? m_row : m_rowSel);
    const int r2 = std::max(m_row, m_rowSel < 0 ? m_row : m_rowSel);
    const int c1 = std::min(m_col, m_colSel < 0 ? m_col : m_colSel);
    const int c2 = std::max(m_col, m_colSel < 0 ? m_col : m_colSel);
    const int count = r2 - r1 + 1;
    const int keyCols = c2 - c1 + 1;
    if (count < 2)
        return;

    // Even sort numbers are the descending ones.
    const bool descending = order % 2 == 0;
    const bool numeric =
        order == gridsort::kNumericAscending || order == gridsort::kNumericDescending;
    // Numeric keys are read once per cell: the leading-number rule is not free.
    std::vector<double> numbers;
    if (numeric) {
        numbers.resize(static_cast<size_t>(count) * keyCols);
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < keyCols; ++k)
                numbers[static_cast<size_t>(i) * keyCols + k] =
                    leadingNumber(m_cells[index(r1 + i, c1 + k)]);
    }
    auto compareCells = [&](int a, int b) -> int {
        for (int k = 0; k < keyCols; ++k) {
            int result = 0;
            if (numeric) {
                const double x = numbers[static_cast<size_t>(a) * keyCols + k];
                const double y = numbers[static_cast<size_t>(b) * keyCols + k];
                result = x < y ? -1 : (y < x ? 1 : 0);
            } else {
                const QString &x = m_cells[index(r1 + a, c1 + k)];
                const QString &y = m_cells[index(r1 + b, c1 + k)];
                // Generic sorts compare numerically when both texts are whole numbers ("9" before
                // "10"); otherwise they compare text without case.
                if (order <= gridsort::kGenericDescending) {
                    const auto nx = wholeNumber(x);
                    const auto ny = wholeNumber(y);
                    if (nx && ny)
                        result = *nx < *ny ? -1 : (*ny < *nx ? 1 : 0);
                    else
                        result = x.compare(y, Qt::CaseInsensitive);
                } else {
                    // String sorts up to kStringNoCaseDescending ignore case; the later ones
                    // respect it.
                    const Qt::CaseSensitivity cs = order <= gridsort::kStringNoCaseDescending
                                                       ? Qt::CaseInsensitive
                                                       : Qt::CaseSensitive;
                    result = x.compare(y, cs);
                }
            }
            if (result != 0)
                return descending ? -result : result;
        }
        return 0;
    };
    std::vector<int> permutation(count);
    std::iota(permutation.begin(), permutation.end(), 0);
    // A stable sort, and descending order negates the comparison rather than reversing the result,
    // so rows with equal keys keep their order either way.
    std::stable_sort(permutation.begin(), permutation.end(),
                     [&](int a, int b) { return compareCells(a, b) < 0; });

    // The sorted rows are built in temporaries and then moved back over rows r1..r2, as one reset.
    notifyReset([&] {
        std::vector<QString> cells(static_cast<size_t>(count) * m_colCount);
        std::vector<QRgb> colors(m_colors.empty() ? 0 : cells.size());
        std::vector<RowInfo> infos(count);
        for (int i = 0; i < count; ++i) {
            const int from = r1 + permutation[i];
            for (int c = 0; c < m_colCount; ++c) {
                cells[static_cast<size_t>(i) * m_colCount + c] = std::move(m_cells[index(from, c)]);
                if (!colors.empty())
                    colors[static_cast<size_t>(i) * m_colCount + c] = m_colors[index(from, c)];
            }
            infos[i] = std::move(m_rowInfo[from]);
        }
        std::move(cells.begin(), cells.end(), m_cells.begin() + index(r1, 0));
        if (!colors.empty())
            std::copy(colors.begin(), colors.end(), m_colors.begin() + index(r1, 0));
        std::move(infos.begin(), infos.end(), m_rowInfo.begin() + r1);
    });
}

// An index of -1 appends, and an index equal to the row count is allowed. The item is split on the
// column separator: pieces beyond the last column are ignored, and columns without a piece stay
// empty. Example: with three columns, "a" SEP "b" fills columns 0 and 1 and leaves column 2 empty.
void Grid::addItem(QStringView item, int index) {
    if (index < -1 || index > m_rowCount)
        raiseError(kInvalidIndex, QStringLiteral("Invalid Row value %1").arg(index));
    const int at = index < 0 ? m_rowCount : index;
    const bool notify = m_redraw;
    if (notify)
        Q_EMIT rowsAboutToBeInserted(at, at);
    const auto pos = m_cells.begin() + static_cast<qsizetype>(at) * m_colCount;
    m_cells.insert(pos, static_cast<size_t>(m_colCount), QString());
    if (!m_colors.empty())
        m_colors.insert(m_colors.begin() + static_cast<qsizetype>(at) * m_colCount,
                        static_cast<size_t>(m_colCount), 0);
    m_rowInfo.insert(m_rowInfo.begin() + at, RowInfo{});
    ++m_rowCount;
    // Split in place: no allocation for the pieces, none for a cell text seen before.
    qsizetype start = 0;
    for (int c = 0; c < m_colCount; ++c) {
        const qsizetype end = item.indexOf(m_colSeparator, start);
        const QStringView piece = end < 0 ? item.mid(start) : item.mid(start, end - start);
        // An empty piece leaves the new cell empty.
        if (!piece.isEmpty())
            m_cells[this->index(at, c)] = m_texts.text(piece);
        if (end < 0)
            break;
        start = end + 1;
    }
    if (notify)
        Q_EMIT rowsInserted(at, at);
    else
        m_pendingReset = true;
    // The first row ever gives the grid a current cell. An insert at or above the current row
    // moves it down, so it stays on the same data.
    if (m_row < 0 && m_colCount > 0)
        setCurrent(std::min(m_fixedRows, m_rowCount - 1), std::min(m_fixedCols, m_colCount - 1));
    else if (index >= 0 && m_row >= at)
        setCurrent(m_row + 1, m_col);
}

// The fixed count and the selection end are clamped. The current row moves up one when it was
// below the removed row, or to the new last row when it is past the end.
void Grid::removeItem(int row) {
    checkRow(row);
    const bool notify = m_redraw;
    if (notify)
        Q_EMIT rowsAboutToBeRemoved(row, row);
    const auto first = m_cells.begin() + index(row, 0);
    m_cells.erase(first, first + m_colCount);
    if (!m_colors.empty()) {
        const auto colorFirst = m_colors.begin() + index(row, 0);
        m_colors.erase(colorFirst, colorFirst + m_colCount);
    }
    m_rowInfo.erase(m_rowInfo.begin() + row);
    --m_rowCount;
    m_fixedRows = std::min(m_fixedRows, m_rowCount);
    m_rowSel = std::min(m_rowSel, m_rowCount - 1);
    if (notify)
        Q_EMIT rowsRemoved(row, row);
    else
        m_pendingReset = true;
    if (m_row >= m_rowCount || m_row > row)
        setCurrent(std::min(m_row > row ? m_row - 1 : m_row, m_rowCount - 1), m_col);
}

// addItem splits items on the column separator.
void Grid::setSeparators(QChar columnSeparator, QChar rowEnd) {
    m_colSeparator = columnSeparator;
    m_rowEnd = rowEnd;
}

// Only texts and colours are emptied; the size, row information and widths stay.
void Grid::clear() {
    for (QString &text : m_cells)
        text.clear();
    std::fill(m_colors.begin(), m_colors.end(), 0);
    if (m_rowCount > 0 && m_colCount > 0)
        notifyCells(0, 0, m_rowCount - 1, m_colCount - 1);
}

int Grid::colWidth(int col) const {
    checkCol(col);
    return m_colWidth[col] < 0 ? kDefaultColWidth : m_colWidth[col];
}

void Grid::setColWidth(int col, int twips) {
    checkCol(col);
    m_colWidth[col] = twips;
    notifyCells(0, col, m_rowCount - 1, col);
}

int Grid::rowHeight(int row) const {
    checkRow(row);
    return m_rowInfo[row].height < 0 ? kDefaultRowHeight : m_rowInfo[row].height;
}

void Grid::setRowHeight(int row, int twips) {
    checkRow(row);
    m_rowInfo[row].height = twips;
    notifyCells(row, 0, row, m_colCount - 1);
}

void Grid::setFont(const QString &name, double pointSize) {
    m_fontName = name;
    m_fontSize = pointSize;
}

// The column range may be given in either order. Each column's width becomes its widest non-empty
// text plus the padding. Without a GUI application the width is estimated: at 9 pt an em is 180,
// and "ab" counts 2 × 99 = 198, giving 318.
void Grid::autoSize(int firstCol, int lastCol) {
    if (lastCol < 0)
        lastCol = firstCol;
    checkCol(firstCol);
    checkCol(lastCol);
    // Measured at 20 pixels to the point, which makes a pixel one twip.
    std::optional<QFontMetricsF> metrics;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font(m_fontName);
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_fontSize * 20.0))));
        metrics.emplace(font);
    }
    const double em = m_fontSize * 20.0;
    auto widthOf = [&](const QString &text) -> double {
        if (metrics)
            return metrics->horizontalAdvance(text);
        double width = 0; // without a font system: full-width characters one em, others half
        for (const QChar c : text)
            width += c.unicode() >= 0x1100 ? em : em * 0.55;
        return width;
    };
    for (int c = std::min(firstCol, lastCol); c <= std::max(firstCol, lastCol); ++c) {
        double widest = 0;
        for (int r = 0; r < m_rowCount; ++r) {
            const QString &text = m_cells[index(r, c)];
            if (!text.isEmpty())
                widest = std::max(widest, widthOf(text));
        }
        m_colWidth[c] = static_cast<int>(std::ceil(widest)) + kAutoSizePadding;
    }
    if (m_rowCount > 0)
        notifyCells(0, firstCol, m_rowCount - 1, lastCol);
}

int Grid::findRow(const QString &text, int startRow, int col) const {
    checkCol(col);
    // By default the search starts below the fixed rows. It needs an exact match and returns -1
    // when none is found.
    for (int r = startRow < 0 ? m_fixedRows : startRow; r < m_rowCount; ++r) {
        if (m_cells[index(r, col)] == text)
            return r;
    }
    return -1;
}

QString Grid::rowData(int row) const {
    checkRow(row);
    return m_rowInfo[row].data;
}

void Grid::setRowData(int row, const QString &data) {
    checkRow(row);
    m_rowInfo[row].data = data;
}

bool Grid::isSelected(int row) const {
    checkRow(row);
    return m_rowInfo[row].selected;
}

void Grid::setSelected(int row, bool selected) {
    checkRow(row);
    if (m_rowInfo[row].selected == selected)
        return;
    m_rowInfo[row].selected = selected;
    notifyCells(row, 0, row, m_colCount - 1);
}

int Grid::selectedCount() const {
    return static_cast<int>(std::count_if(m_rowInfo.begin(), m_rowInfo.end(),
                                          [](const RowInfo &info) { return info.selected; }));
}

bool Grid::isSubtotal(int row) const {
    checkRow(row);
    // Subtotal rows are the outline's nodes.
    return m_rowInfo[row].node;
}

void Grid::setIsSubtotal(int row, bool node) {
    checkRow(row);
    if (m_rowInfo[row].node == node)
        return;
    m_rowInfo[row].node = node;
    if (m_redraw)
        Q_EMIT outlineChanged();
    else
        m_pendingReset = true;
}

bool Grid::isCollapsed(int row) const {
    checkRow(row);
    return m_rowInfo[row].collapsed;
}

void Grid::setCollapsed(int row, bool collapsed) {
    checkRow(row);
    if (m_rowInfo[row].collapsed == collapsed)
        return;
    m_rowInfo[row].collapsed = collapsed;
    if (m_redraw)
        Q_EMIT outlineChanged();
    else
        m_pendingReset = true;
}

void Grid::outline(int level) {
    // A level of 0 or less collapses every node; a positive level expands every node.
    const bool collapse = level <= 0;
    for (RowInfo &info : m_rowInfo)
        if (info.node)
            info.collapsed = collapse;
    if (m_redraw)
        Q_EMIT outlineChanged();
    else
        m_pendingReset = true;
}

// A node row is never hidden. Any other row is hidden when the nearest node above it, within the
// non-fixed rows, is collapsed. Rows before the first node are never hidden.
bool Grid::isRowHidden(int row) const {
    checkRow(row);
    if (m_rowInfo[row].node)
        return false;
    for (int r = row - 1; r >= m_fixedRows; --r) {
        if (m_rowInfo[r].node)
            return m_rowInfo[r].collapsed;
    }
    return false;
}

void Grid::ensureColors() {
    // Allocated on the first colour set, with 0 meaning "no colour of its own".
    if (m_colors.empty())
        m_colors.assign(m_cells.size(), 0);
}

QColor Grid::cellBackColor(int row, int col) const {
    checkRow(row);
    checkCol(col);
    if (m_colors.empty() || m_colors[index(row, col)] == 0)
        return {};
    return QColor::fromRgba(m_colors[index(row, col)]);
}

void Grid::setCellBackColor(int row1, int col1, int row2, int col2, const QColor &color) {
    checkRow(row1);
    checkRow(row2);
    checkCol(col1);
    checkCol(col2);
    ensureColors();
    // Forced opaque, so a set colour is never stored as 0. An invalid colour stores 0, which
    // clears the cell's colour.
    const QRgb value = color.isValid() ? (color.rgb() | 0xFF000000u) : 0;
    const int top = std::min(row1, row2);
    const int bottom = std::max(row1, row2);
    const int left = std::min(col1, col2);
    const int right = std::max(col1, col2);
    for (int r = top; r <= bottom; ++r)
        std::fill(m_colors.begin() + index(r, left), m_colors.begin() + index(r, right) + 1, value);
    notifyCells(top, left, bottom, right);
}

void Grid::setBackColor(const QColor &color) {
    m_backColor = color;
    if (m_rowCount > 0 && m_colCount > 0)
        notifyCells(0, 0, m_rowCount - 1, m_colCount - 1);
}

void Grid::setRedraw(bool on) {
    if (m_redraw == on)
        return;
    m_redraw = on;
    // Everything done while redraw was off is announced as one reset.
    if (on && m_pendingReset) {
        m_pendingReset = false;
        Q_EMIT aboutToReset();
        Q_EMIT resetDone();
    }
}

// Writes exactly `columns` fields: extra cells are dropped and missing ones stay empty. Example:
// columns 3 with the cells {"a"} gives a,, CR LF.
void appendCsvRow(QString &text, const QStringList &cells, int columns) {
    QVarLengthArray<QStringView, 16> views;
    for (const QString &cell : cells)
        views.append(cell);
    appendCsvRow(text, std::span<const QStringView>(views.data(), views.size()), columns);
}

void appendCsvRow(QString &text, std::span<const QStringView> cells, int columns) {
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            text += QLatin1Char(',');
        if (c < static_cast<qsizetype>(cells.size()))
            appendCsvField(text, cells[c]);
    }
    text += QLatin1String("\r\n");
}

// Reserves about the text's final size. It reports progress and checks for a cancel every
// kLinesPerCheck rows and once at the end. The text is encoded only once it is complete, with grid
// row 0 as file row 1 in any CsvUnmappable error, and the encoding's start is put before it.
QByteArray Grid::toCsv(Feedback &feedback, CsvEncoding encoding) const {
    QString text;
    qsizetype estimate = 0;
    for (const QString &cell : m_cells)
        estimate += cell.size() + 1;
    text.reserve(estimate + m_rowCount * 2);
    for (int r = 0; r < m_rowCount; ++r) {
        if (r % kLinesPerCheck == 0) {
            feedback.setDone(r);
            feedback.throwIfCanceled();
        }
        for (int c = 0; c < m_colCount; ++c) {
            if (c > 0)
                text += QLatin1Char(',');
            appendCsvField(text, m_cells[index(r, c)]);
        }
        text += QLatin1String("\r\n");
    }
    feedback.setDone(m_rowCount);
    feedback.throwIfCanceled();
    return csvStart(encoding) + encodeCsv(text, encoding);
}

void Grid::saveCsv(const QString &fileName, Feedback &feedback, CsvEncoding encoding) const {
    // The text is complete before the file is begun: a cancel, or a text the encoding cannot
    // hold, leaves nothing to clean up.
    const QByteArray csv = toCsv(feedback, encoding);
    OutputFiles output;
    // A failed write or commit becomes a KrvError carrying the output's own error number and
    // description.
    if (!output.write(fileName, csv) || !output.commit())
        throw KrvError(output.error().number, output.error().description);
}

} // namespace krv::platform
