/*
 * Presents a Grid to Qt views as a flat table model whose rows are the grid's data rows, with
 * fixed rows turned into the horizontal header. rebuildMapping computes which grid rows are
 * visible under the outline, and gridRow/modelRow translate between model and grid indexes through
 * it. Grid notifications drive the model: row inserts and removes become matching model inserts
 * and removes while the mapping is an identity, and fall back to a full reset otherwise. Cell
 * changes become dataChanged over the visible part of the range, and outline changes always reset.
 * Extra roles expose row data, selection and node state.
 */
#include "platform/GridItemModel.h"

#include "platform/Grid.h"
#include "platform/Twips.h"

#include <QBrush>
#include <QFont>
#include <QSize>

namespace krv::platform {
namespace {

// General alignment, like Left, gives left alignment; every result is also vertically centred.
Qt::Alignment qtAlignment(CellAlign align) {
    switch (align) {
    case CellAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case CellAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlign::Left:
    case CellAlign::General:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Background of fixed-column cells that have no colour of their own.
const QColor kFixedBackground(0xC0, 0xC0, 0xC0);

} // namespace

GridItemModel::GridItemModel(Grid *grid, QObject *parent)
    : QAbstractTableModel(parent), m_grid(grid) {
    connect(grid, &Grid::aboutToReset, this, &GridItemModel::onAboutToReset);
    connect(grid, &Grid::resetDone, this, &GridItemModel::onReset);
    connect(grid, &Grid::rowsAboutToBeInserted, this, &GridItemModel::onRowsAboutToBeInserted);
    connect(grid, &Grid::rowsInserted, this, &GridItemModel::onRowsInserted);
    connect(grid, &Grid::rowsAboutToBeRemoved, this, &GridItemModel::onRowsAboutToBeRemoved);
    connect(grid, &Grid::rowsRemoved, this, &GridItemModel::onRowsRemoved);
    connect(grid, &Grid::cellsChanged, this, &GridItemModel::onCellsChanged);
    connect(grid, &Grid::outlineChanged, this, &GridItemModel::onOutlineChanged);
    // Reads the grid's current state so the first view query sees the right counts.
    rebuildMapping();
}

// Identity mode means model row = grid row − fixed rows and needs no list. At the first collapsed
// node the list is seeded with every row before it plus the node, and later rows are then added
// one by one. Example: 1 fixed row, 6 rows, row 2 a collapsed node, row 5 an open node: visible
// rows [1, 2, 5], 3 model rows.
void GridItemModel::rebuildMapping() {
    m_visibleRows.clear();
    m_identity = true;
    if (!m_grid) {
        m_rowCount = m_colCount = m_fixedRows = 0;
        return;
    }
    m_fixedRows = m_grid->fixedRows();
    m_colCount = m_grid->cols();
    const int rows = m_grid->rows();
    // One pass: a row is folded when the nearest node above it is collapsed.
    bool folded = false;
    // Once the list is in use, a node is listed even when it is collapsed; only the plain rows
    // below it are skipped.
    for (int r = m_fixedRows; r < rows; ++r) {
        if (m_grid->isSubtotal(r)) {
            folded = m_grid->isCollapsed(r);
            if (folded && m_identity) {
                m_identity = false;
                for (int k = m_fixedRows; k <= r; ++k)
                    m_visibleRows.push_back(k);
                continue;
            }
        } else if (folded) {
            continue;
        }
        if (!m_identity)
            m_visibleRows.push_back(r);
    }
    m_rowCount =
        m_identity ? std::max(0, rows - m_fixedRows) : static_cast<int>(m_visibleRows.size());
}

// Returns −1 for a model row outside the current count.
int GridItemModel::gridRow(int modelRow) const {
    if (modelRow < 0 || modelRow >= m_rowCount)
        return -1;
    return m_identity ? modelRow + m_fixedRows : m_visibleRows[modelRow];
}

int GridItemModel::modelRow(int gridRow) const {
    if (gridRow < m_fixedRows)
        return -1;
    if (m_identity)
        return gridRow - m_fixedRows < m_rowCount ? gridRow - m_fixedRows : -1;
    // The list is built in ascending order, so a binary search finds a grid row or shows that it
    // is hidden.
    const auto it = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), gridRow);
    return it != m_visibleRows.end() && *it == gridRow
               ? static_cast<int>(it - m_visibleRows.begin())
               : -1;
}

int GridItemModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int GridItemModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_colCount;
}

QVariant GridItemModel::data(const QModelIndex &index, int role) const {
    const int row = gridRow(index.row());
    const int col = index.column();
    // The grid may have changed under a suspended redraw; answer nothing for stale indexes.
    if (!m_grid || row < 0 || row >= m_grid->rows() || col < 0 || col >= m_grid->cols())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_grid->cell(row, col);
    case Qt::TextAlignmentRole:
        return static_cast<int>(qtAlignment(m_grid->colAlignment(col)));
    // Precedence: the cell's own colour, then grey for a fixed column, then the grid's background.
    case Qt::BackgroundRole: {
        const QColor color = m_grid->cellBackColor(row, col);
        if (color.isValid())
            return QBrush(color);
        if (col < m_grid->fixedCols())
            return QBrush(kFixedBackground);
        return QBrush(m_grid->backColor());
    }
    case Qt::FontRole: {
        QFont font(m_grid->fontName());
        font.setPointSizeF(m_grid->fontSize());
        return font;
    }
    case Qt::CheckStateRole:
        if (!m_checkable)
            return {};
        return checkState(row);
    case Qt::AccessibleTextRole:
        // The open or closed mark drawn in front of a node's first cell, in words.
        if (col != 0 || !m_grid->isSubtotal(row))
            return {};
        return QString(m_grid->cell(row, col) + (m_grid->isCollapsed(row)
                                                     ? QStringLiteral("（已收合）")
                                                     : QStringLiteral("（已展開）")));
    case RowDataRole:
        return m_grid->rowData(row);
    case SelectedRole:
        return m_grid->isSelected(row);
    case NodeRole:
        return m_grid->isSubtotal(row);
    case CollapsedRole:
        return m_grid->isCollapsed(row);
    case FixedColumnRole:
        return col < m_grid->fixedCols();
    default:
        return {};
    }
}

// Only editing (when enabled), the selected flag and the collapsed flag can be written; other
// roles are refused.
bool GridItemModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    const int row = gridRow(index.row());
    if (!m_grid || row < 0 || index.column() >= m_grid->cols())
        return false;
    switch (role) {
    case Qt::EditRole:
        if (!m_editable)
            return false;
        m_grid->setTextMatrix(row, index.column(), value.toString());
        return true;
    case SelectedRole:
        m_grid->setSelected(row, value.toBool());
        return true;
    case CollapsedRole:
        m_grid->setCollapsed(row, value.toBool());
        return true;
    default:
        return false;
    }
}

void GridItemModel::setCheckableRows(bool checkable) {
    if (m_checkable == checkable)
        return;
    beginResetModel();
    m_checkable = checkable;
    endResetModel();
}

// A plain row checks by its selected flag. A node sums the rows below it up to the next node: none
// selected is unchecked, all selected is checked, and anything else is partial. A node with no
// rows below counts as unchecked.
Qt::CheckState GridItemModel::checkState(int gridRow) const {
    if (!m_grid->isSubtotal(gridRow))
        return m_grid->isSelected(gridRow) ? Qt::Checked : Qt::Unchecked;
    int rows = 0;
    int marked = 0;
    for (int r = gridRow + 1; r < m_grid->rows() && !m_grid->isSubtotal(r); ++r) {
        ++rows;
        if (m_grid->isSelected(r))
            ++marked;
    }
    if (marked == 0)
        return Qt::Unchecked;
    return marked == rows ? Qt::Checked : Qt::PartiallyChecked;
}

// Nearest node at or above the row within the data rows, or −1 when none.
int GridItemModel::nodeOf(int gridRow) const {
    for (int r = gridRow; r >= m_fixedRows; --r)
        if (m_grid->isSubtotal(r))
            return r;
    return -1;
}

QVariant GridItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_grid)
        return {};
    if (orientation == Qt::Vertical) {
        // Row headers show the grid row number, so hidden rows leave visible gaps in the
        // numbering.
        if (role == Qt::DisplayRole)
            return gridRow(section);
        return {};
    }
    if (section < 0 || section >= m_grid->cols())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // Each fixed row gives one line of the column's caption.
        QStringList lines;
        for (int r = 0; r < std::min(m_fixedRows, m_grid->rows()); ++r)
            lines.append(m_grid->cell(r, section));
        return lines.join(QLatin1Char('\n'));
    }
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignCenter);
    case Qt::FontRole: {
        // The heading is the grid's fixed row: the grid's font, the one its widths fit.
        QFont font(m_grid->fontName());
        font.setPointSizeF(m_grid->fontSize());
        return font;
    }
    default:
        return {};
    }
}

Qt::ItemFlags GridItemModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable)
        flags |= Qt::ItemIsEditable;
    if (m_checkable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void GridItemModel::onAboutToReset() {
    // The flag keeps beginResetModel from running twice when several notifications each ask for a
    // reset before it ends.
    if (!m_resetting) {
        m_resetting = true;
        beginResetModel();
    }
}

void GridItemModel::onReset() {
    // The mapping is rebuilt even when no reset was begun, so the cached counts always follow the
    // grid.
    rebuildMapping();
    if (m_resetting) {
        m_resetting = false;
        endResetModel();
    }
}

void GridItemModel::onRowsAboutToBeInserted(int first, int last) {
    // Rows entering the fixed area or a folded outline change more than a range: reset.
    if (!m_identity || first < m_fixedRows || m_grid->fixedRows() != m_fixedRows) {
        onAboutToReset();
        return;
    }
    // Example: 1 fixed row, grid rows 3..4 inserted, gives model rows 2..3.
    beginInsertRows({}, first - m_fixedRows, last - m_fixedRows);
}

void GridItemModel::onRowsInserted(int first, int last) {
    if (m_resetting) {
        onReset();
        return;
    }
    // In identity mode the count alone changes and the list stays empty.
    m_rowCount += last - first + 1;
    endInsertRows();
}

void GridItemModel::onRowsAboutToBeRemoved(int first, int last) {
    // Removing rows works like inserting: a reset unless the mapping is an identity and the range
    // lies past the fixed rows.
    if (!m_identity || first < m_fixedRows) {
        onAboutToReset();
        return;
    }
    beginRemoveRows({}, first - m_fixedRows, last - m_fixedRows);
}

void GridItemModel::onRowsRemoved(int first, int last) {
    if (m_resetting) {
        onReset();
        return;
    }
    m_rowCount -= last - first + 1;
    endRemoveRows();
}

void GridItemModel::onCellsChanged(int row1, int col1, int row2, int col2) {
    // A change in the fixed rows alters the header captions of those columns.
    if (row1 < m_fixedRows)
        Q_EMIT headerDataChanged(Qt::Horizontal, col1, col2);
    if (row2 < m_fixedRows || m_rowCount == 0)
        return;
    // A row's mark changes the state of the node above it too, shown or folded.
    if (m_checkable && row1 >= m_fixedRows) {
        const int node = nodeOf(row1);
        const int nodeRow = node >= 0 && node < row1 ? modelRow(node) : -1;
        if (nodeRow >= 0)
            Q_EMIT dataChanged(index(nodeRow, 0), index(nodeRow, m_colCount - 1),
                               {Qt::CheckStateRole});
    }
    int top = -1;
    int bottom = -1;
    if (m_identity) {
        // Clamps the range to the model rows. Example: 1 fixed row, 5 model rows, grid rows 0..10
        // give model rows 0..4.
        top = std::max(row1, m_fixedRows) - m_fixedRows;
        bottom = std::min(row2 - m_fixedRows, m_rowCount - 1);
    } else {
        // These bounds select the visible rows inside [row1, row2]. With visible [1, 2, 5], a
        // change to rows 3..4 finds none and emits nothing.
        const auto first = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), row1);
        const auto last = std::upper_bound(m_visibleRows.begin(), m_visibleRows.end(), row2);
        if (first == last)
            return;
        top = static_cast<int>(first - m_visibleRows.begin());
        bottom = static_cast<int>(last - m_visibleRows.begin()) - 1;
    }
    if (top > bottom)
        return;
    Q_EMIT dataChanged(index(top, col1), index(bottom, col2));
}

void GridItemModel::onOutlineChanged() {
    // Folding or opening a node can hide or show any number of rows, so the whole model is reset
    // around the rebuild.
    beginResetModel();
    rebuildMapping();
    endResetModel();
}

} // namespace krv::platform
