#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

namespace krv::platform {

class Grid;

// Shows a Grid in Qt's item views. The fixed rows become the horizontal header, the data rows
// the model's rows, minus the rows folded under a collapsed outline node. The model follows
// the grid's notifications, so a view updates while the program fills the grid.
class GridItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RowDataRole = Qt::UserRole + 1, // the row's text mark
        SelectedRole,                   // the row's selected flag (settable)
        NodeRole,                       // outline node
        CollapsedRole,                  // collapsed state of a node (settable)
        FixedColumnRole,                // the cell lies in a fixed column
    };

    explicit GridItemModel(Grid *grid, QObject *parent = nullptr);

    Grid *grid() const { return m_grid; }
    // Grid row of a model row, and the model row of a grid row (−1 for fixed or folded rows).
    int gridRow(int modelRow) const;
    int modelRow(int gridRow) const;
    // Lets views edit cell texts (off by default: the program fills its grids itself).
    void setEditable(bool editable) { m_editable = editable; }
    // Rows that the user marks (a picker's list): every cell of a row answers its row's selected
    // flag as a check state, and an outline node the state of the rows beneath it (checked when
    // all of them are, partly when some are), so that screen readers say what is marked. The
    // marks change through the program alone.
    void setCheckableRows(bool checkable);
    bool checkableRows() const { return m_checkable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    Qt::CheckState checkState(int gridRow) const;
    // The node whose rows include the grid row (the row itself when it is a node), or −1.
    int nodeOf(int gridRow) const;
    void rebuildMapping();
    void onAboutToReset();
    void onReset();
    void onRowsAboutToBeInserted(int first, int last);
    void onRowsInserted(int first, int last);
    void onRowsAboutToBeRemoved(int first, int last);
    void onRowsRemoved(int first, int last);
    void onCellsChanged(int row1, int col1, int row2, int col2);
    void onOutlineChanged();

    QPointer<Grid> m_grid;
    // Folded rows exist only while a node is collapsed; otherwise model row = grid row − fixed.
    std::vector<int> m_visibleRows;
    bool m_identity = true;
    int m_rowCount = 0;
    int m_colCount = 0;
    int m_fixedRows = 0;
    bool m_resetting = false;
    bool m_editable = false;
    bool m_checkable = false;
};

} // namespace krv::platform
