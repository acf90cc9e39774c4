#pragma once

#include <QTableView>

namespace krv::platform {

class Grid;
class GridItemModel;

// A grid on the screen: the view of a Grid model it owns. The user's row selection, current
// cell and outline clicks go back into the model, so the program only ever reads the model.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    Grid &grid() { return *m_grid; }
    const Grid &grid() const { return *m_grid; }
    GridItemModel &itemModel() { return *m_model; }

    // Several rows can be selected at once (list selection); the selected flags of the model
    // follow the user's selection.
    void setMultiRowListSelection(bool on);
    // Whether the view's own highlight shows the current row (off where the program marks
    // chosen rows with a colour that the highlight must not hide).
    void setHighlight(bool on);
    // The grid row at a view position, −1 outside the data rows.
    int gridRowAt(const QPoint &position) const;

Q_SIGNALS:
    // A click on a data row (grid row and column), after the model's current cell moved there.
    void gridClicked(int row, int col);
    // A key pressed while the grid has the focus (Qt key code).
    void gridKeyDown(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyColumnWidths();
    void selectionToModel();
    void modelToSelection();
    void currentToModel(const QModelIndex &current);
    void currentFromModel();
    void reportCurrentCheck(int firstRow, int lastRow);

    Grid *m_grid = nullptr;
    GridItemModel *m_model = nullptr;
    QAbstractItemDelegate *m_delegate = nullptr;
    bool m_syncing = false;
    bool m_multiSelection = false;
    // The check state of the current cell as screen readers last heard it.
    QVariant m_currentCheck;
};

} // namespace krv::platform
