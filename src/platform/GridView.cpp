#include "platform/GridView.h"

#include "platform/Grid.h"
#include "platform/GridItemModel.h"
#include "platform/Twips.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace krv::platform {
namespace {
// Group rows show whether they are open or closed in front of their first cell; without the
// highlight, a selected row keeps its own background (the colour that marks chosen rows).
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool highlight = true;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!highlight)
            option->state &= ~QStyle::State_Selected;
        // A marked row shows by its colour; the check state is there for screen readers.
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        if (index.column() != 0 || !index.data(GridItemModel::NodeRole).toBool())
            return;
        const bool collapsed = index.data(GridItemModel::CollapsedRole).toBool();
        option->text = (collapsed ? QStringLiteral("▸ ") : QStringLiteral("▾ ")) + option->text;
    }
    // Marks change through the program's own handlers, never through the delegate (which would
    // toggle a check state on a click or Space of its own).
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &,
                     const QModelIndex &) override {
        return false;
    }
};
} // namespace

GridView::GridView(QWidget *parent) : QTableView(parent) {
    m_grid = new Grid(this);
    m_model = new GridItemModel(m_grid, this);
    setModel(m_model);
    m_delegate = new GridCellDelegate(this);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(twipsToPixels(300, logicalDpiY()));
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    // The heading band beyond the last column is painted like the heading, not like the
    // window behind the grid.
    QPalette heading = horizontalHeader()->palette();
    heading.setColor(QPalette::Window, heading.color(QPalette::Button));
    horizontalHeader()->setPalette(heading);
    horizontalHeader()->setAutoFillBackground(true);
    horizontalHeader()->setMinimumSectionSize(1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // A grid is one stop of the window's Tab order: arrows move inside it, Tab leaves it.
    setTabKeyNavigation(false);

    connect(m_grid, &Grid::resetDone, this, [this] {
        applyColumnWidths();
        modelToSelection();
    });
    // Widths change for whole columns, selected flags for whole rows; a report writing its
    // cells one by one touches neither.
    connect(m_grid, &Grid::cellsChanged, this, [this](int row1, int col1, int row2, int col2) {
        if (row1 <= m_grid->fixedRows() && row2 >= m_grid->rows() - 1)
            applyColumnWidths();
        if (col1 == 0 && col2 >= m_grid->cols() - 1)
            modelToSelection();
    });
    connect(m_grid, &Grid::rowsInserted, this, [this] { applyColumnWidths(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionToModel(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                currentToModel(current);
                m_currentCheck = current.data(Qt::CheckStateRole);
            });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                reportCurrentCheck(topLeft.row(), bottomRight.row());
            });
    // Folding or unfolding a node rebuilds the rows; the current cell stays where it was.
    connect(m_grid, &Grid::outlineChanged, this, [this] { currentFromModel(); });
    // The program moving the current cell moves the view's, so keys go on from there.
    connect(m_grid, &Grid::currentCellChanged, this, [this] {
        if (!m_syncing)
            currentFromModel();
    });
}

GridView::~GridView() = default;

void GridView::setMultiRowListSelection(bool on) {
    m_multiSelection = on;
    setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}

void GridView::setHighlight(bool on) {
    static_cast<GridCellDelegate *>(m_delegate)->highlight = on;
    viewport()->update();
}

int GridView::gridRowAt(const QPoint &position) const {
    const QModelIndex index = indexAt(position);
    return index.isValid() ? m_model->gridRow(index.row()) : -1;
}

void GridView::applyColumnWidths() {
    const int dpi = logicalDpiX();
    for (int c = 0; c < m_grid->cols() && c < m_model->columnCount(); ++c) {
        const int pixels = twipsToPixels(m_grid->colWidth(c), dpi);
        if (horizontalHeader()->sectionSize(c) != pixels)
            horizontalHeader()->resizeSection(c, pixels);
    }
}

void GridView::selectionToModel() {
    if (m_syncing || !m_multiSelection)
        return;
    m_syncing = true;
    const QModelIndexList rows = selectionModel()->selectedRows();
    QList<int> chosen;
    for (const QModelIndex &index : rows)
        chosen << m_model->gridRow(index.row());
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r)
        m_grid->setSelected(r, chosen.contains(r));
    m_syncing = false;
}

void GridView::modelToSelection() {
    if (m_syncing || !m_multiSelection)
        return;
    m_syncing = true;
    QItemSelection selection;
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r) {
        if (!m_grid->isSelected(r))
            continue;
        const int viewRow = m_model->modelRow(r);
        if (viewRow >= 0)
            selection.select(m_model->index(viewRow, 0),
                             m_model->index(viewRow, std::max(0, m_model->columnCount() - 1)));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void GridView::currentToModel(const QModelIndex &current) {
    if (!current.isValid() || m_syncing)
        return;
    const int row = m_model->gridRow(current.row());
    if (row >= 0 && row < m_grid->rows() && current.column() < m_grid->cols()) {
        m_syncing = true;
        m_grid->select(row, current.column());
        m_syncing = false;
    }
}

void GridView::currentFromModel() {
    const int viewRow = m_model->modelRow(m_grid->row());
    const int col = m_grid->col();
    if (viewRow < 0 || col < 0 || col >= m_model->columnCount())
        return;
    m_syncing = true;
    selectionModel()->setCurrentIndex(m_model->index(viewRow, col), QItemSelectionModel::NoUpdate);
    m_syncing = false;
}

// Screen readers hear a mark change on the cell they stand on: the view's own notice of
// changed data does not reach them.
void GridView::reportCurrentCheck(int firstRow, int lastRow) {
    const QModelIndex current = currentIndex();
    if (!m_model->checkableRows() || !current.isValid() || current.row() < firstRow ||
        current.row() > lastRow)
        return;
    const QVariant check = current.data(Qt::CheckStateRole);
    if (check == m_currentCheck)
        return;
    m_currentCheck = check;
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
    QAccessibleInterface *cell = table ? table->cellAt(current.row(), current.column()) : nullptr;
    if (!cell)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(cell, changed);
    QAccessible::updateAccessibility(&event);
}

void GridView::keyPressEvent(QKeyEvent *event) {
    Q_EMIT gridKeyDown(event->key());
    QTableView::keyPressEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent *event) {
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    const int row = m_model->gridRow(index.row());
    if (row < 0)
        return;
    m_grid->select(row, index.column());
    Q_EMIT gridClicked(row, index.column());
}

} // namespace krv::platform
