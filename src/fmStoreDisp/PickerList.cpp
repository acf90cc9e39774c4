/*
 * Keeps the state of a picker's outline list entirely in a Grid. Each row's row data says whether
 * it is a group row or a selectable row, and the grid's selected flag plus a background colour say
 * whether the row is chosen. Filling goes through beginFill and the add methods, which set the
 * marks every other method reads. click, toggleCurrent and moveNotification change marks as the
 * window reports events, and markRows restores an earlier choice. SuspendedDrawing turns drawing
 * off for a fill and puts the earlier setting back when it is destroyed.
 */
#include "fmStoreDisp/PickerList.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Errors.h"
#include "platform/Colors.h"
#include "platform/Grid.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace krv {

QColor PickerList::chosenColor() {
    return platform::oleColor(0x00FFFF80);
}

PickerList::PickerList(platform::Grid &grid, const Session &session, QString formName,
                       QString modeWord)
    : m_grid(grid), m_session(session), m_formName(std::move(formName)),
      m_modeWord(std::move(modeWord)) {}

PickerList::~PickerList() = default;

bool PickerList::isGroupRow(int row) const {
    return m_grid.rowData(row) == kGroupMark;
}

bool PickerList::isItemRow(int row) const {
    return m_grid.rowData(row) == kItemMark;
}

bool PickerList::isChosen(int row) const {
    return m_grid.isSelected(row);
}

bool PickerList::isMarked(int row) const {
    if (!isGroupRow(row))
        return isChosen(row);
    // A group with no selectable rows beneath it is never marked, because all_of alone would be
    // true on an empty range.
    const QList<int> rows = rowsOfGroup(row);
    return !rows.isEmpty() &&
           std::all_of(rows.begin(), rows.end(), [&](int r) { return isChosen(r); });
}

void PickerList::setChosen(int row, bool chosen) {
    // Not chosen is the grid's own background, whatever colour that is.
    m_grid.setCellBackColor(row, 0, row, m_grid.cols() - 1, chosen ? chosenColor() : QColor());
    m_grid.setSelected(row, chosen);
}

void PickerList::click() {
    guarded(m_formName + QStringLiteral("_fgList_Click"), ErrWriter::box(m_session.ui()), [&] {
        const int row = m_grid.row();
        // Row 0 is the heading, so a click there changes nothing.
        if (row < 1)
            return;
        if (isGroupRow(row)) {
            m_grid.setCollapsed(row, !m_grid.isCollapsed(row));
            return;
        }
        // Outside the picker's own mode a click still folds groups but never chooses a row.
        if (m_mode != m_modeWord)
            return;
        m_answer = QStringLiteral("Y");
        setChosen(row, !isChosen(row));
    });
}

void PickerList::toggleCurrent() {
    guarded(m_formName + QStringLiteral("_fgList_KeyPress"), ErrWriter::box(m_session.ui()), [&] {
        const int row = m_grid.row();
        if (row < m_grid.fixedRows() || m_mode != m_modeWord)
            return;
        if (!isGroupRow(row)) {
            m_answer = QStringLiteral("Y");
            setChosen(row, !isChosen(row));
            return;
        }
        const QList<int> rows = rowsOfGroup(row);
        if (rows.isEmpty())
            return;
        // If every row of the group is already chosen, all are unchosen; otherwise, say two of
        // three are chosen, all three become chosen.
        const bool all = isMarked(row);
        m_answer = QStringLiteral("Y");
        for (const int r : rows)
            setChosen(r, !all);
    });
}

QList<int> PickerList::rowsOfGroup(int groupRow) const {
    QList<int> rows;
    // The scan stops at the next group row or the grid's end, and rows carrying neither mark are
    // skipped.
    for (int r = groupRow + 1; r < m_grid.rows() && !isGroupRow(r); ++r)
        if (isItemRow(r))
            rows.append(r);
    return rows;
}

int PickerList::groupOf(int row) const {
    for (int r = row; r >= m_grid.fixedRows(); --r)
        if (isGroupRow(r))
            return r;
    return -1;
}

void PickerList::markRows(const QStringList &keys, const std::function<QString(int row)> &keyOf) {
    if (keys.isEmpty())
        return;
    // The set folds duplicate keys and makes each row's lookup a hash check.
    const QSet<QString> wanted(keys.begin(), keys.end());
    for (int row = m_grid.fixedRows(); row < m_grid.rows(); ++row) {
        if (!isItemRow(row) || !wanted.contains(keyOf(row)))
            continue;
        setChosen(row, true);
        const int group = groupOf(row);
        if (group >= 0)
            m_grid.setCollapsed(group, false);
    }
}

void PickerList::moveNotification(int first, int /*second*/, int third, int /*fourth*/) {
    // For example, with a previous new row of 5, the notification (4, _, 5, _) chooses row 5; a
    // different new row gives 0, which marks nothing.
    const int row = third == m_moveThird ? first + 1 : 0;
    // A row past the end (a move on the last row) is no row to mark.
    if (row > 0 && row < m_grid.rows() && !isGroupRow(row))
        setChosen(row, true);
    // Recorded even when nothing was marked, so the next notification compares against this one.
    m_moveThird = third;
}

QList<int> PickerList::chosenRows() const {
    QList<int> rows;
    for (int row = m_grid.fixedRows(); row < m_grid.rows(); ++row) {
        if (!isGroupRow(row) && isChosen(row))
            rows.append(row);
    }
    return rows;
}

QStringList PickerList::chosenTexts(int col) const {
    QStringList texts;
    for (const int row : chosenRows())
        texts.append(m_grid.textMatrix(row, col));
    return texts;
}

void PickerList::beginFill() {
    // Cutting the grid back to its fixed rows drops every earlier group and item row but keeps the
    // heading.
    m_grid.setRows(m_grid.fixedRows());
    m_moveThird = 0;
}

int PickerList::addGroupRow(const QString &cells) {
    m_grid.addItem(cells);
    const int row = m_grid.rows() - 1;
    m_grid.setIsSubtotal(row, true);
    m_grid.setRowData(row, kGroupMark);
    return row;
}

int PickerList::addItemRow(const QString &cells) {
    m_grid.addItem(cells);
    const int row = m_grid.rows() - 1;
    m_grid.setRowData(row, kItemMark);
    m_grid.setSelected(row, false);
    return row;
}

Recordset PickerList::openQuery(const SqlText &sql) const {
    return m_session.main().query(sql);
}

// The earlier redraw setting is kept, so an inner suspension hands back what an outer one set
// rather than turning drawing on.
SuspendedDrawing::SuspendedDrawing(platform::Grid &grid) : m_grid(grid), m_was(grid.redraw()) {
    m_grid.setRedraw(false);
}

SuspendedDrawing::~SuspendedDrawing() {
    m_grid.setRedraw(m_was);
}

} // namespace krv
