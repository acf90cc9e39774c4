#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

namespace krv::platform {
class Grid;
}

namespace krv {

class Recordset;
class SqlText;
struct Session;

// The list of a picker window (stores by zone, menu items by type): group rows are outline
// nodes marked "X" with the selectable rows marked "I" beneath them; a selectable row is
// chosen or not, and a chosen row shows light cyan over all its columns. The list works on a
// Grid model only, so it runs the same with or without a window.
class PickerList {
public:
    static inline const QString kGroupMark = QStringLiteral("X");
    static inline const QString kItemMark = QStringLiteral("I");
    // &H00FFFF80&: the background of a chosen row.
    static QColor chosenColor();

    // formName prefixes the failure tags of the list's events ("fmStoreDisp_fgList_Click");
    // modeWord is the window's mode in which a click chooses ("SelectStore"). The list is read
    // on the session's main connection, for its user.
    PickerList(platform::Grid &grid, const Session &session, QString formName, QString modeWord);
    virtual ~PickerList();
    PickerList(const PickerList &) = delete;
    PickerList &operator=(const PickerList &) = delete;

    platform::Grid &grid() const { return m_grid; }
    const Session &session() const { return m_session; }

    // The window's mode word (its tag); a click chooses only in the picker's own mode.
    const QString &mode() const { return m_mode; }
    void setMode(const QString &mode) { m_mode = mode; }
    // "" after filling, "Y" once the user has chosen something (the select-all box may also
    // make it "N"). The windows no longer answer by it: OK confirms the marks as they stand.
    const QString &answerWord() const { return m_answer; }
    void setAnswerWord(const QString &word) { m_answer = word; }

    bool isGroupRow(int row) const;
    bool isItemRow(int row) const;
    bool isChosen(int row) const;
    // A selectable row that is chosen, or a group row all of whose rows are (and it has some).
    bool isMarked(int row) const;
    // Colours the row over all its columns and sets its chosen flag.
    void setChosen(int row, bool chosen);

    // The list's click at its current row: folds or unfolds a group row; on a selectable row
    // (in the picker's mode) answers "Y" and toggles the row.
    void click();
    // Space at the current row (in the picker's mode): a selectable row is toggled; a group row
    // marks all of its rows, or unmarks them when all are marked. Answers "Y" when a row
    // changed.
    void toggleCurrent();
    // The selectable rows beneath a group row, in list order.
    QList<int> rowsOfGroup(int groupRow) const;
    // The group row above a row (the row itself when it is one), or −1.
    int groupOf(int row) const;
    // The move notification (old row, old column, new row, new column). When the new row
    // equals the new row of the previous notification, the row below the old row is chosen,
    // unless it is a group row; nothing is ever unmarked here.
    void moveNotification(int first, int second, int third, int fourth);

    // Marks the selectable rows whose key (a text of their cells) is among keys, and opens
    // their groups; the answer word is left alone (nothing was clicked).
    void markRows(const QStringList &keys, const std::function<QString(int row)> &keyOf);
    // Grid rows of the chosen rows, in list order.
    QList<int> chosenRows() const;
    // The texts of one column over the chosen rows, in list order.
    QStringList chosenTexts(int col) const;

protected:
    // The heading row only; the move numbers back to 0.
    void beginFill();
    // Appends a row (cells separated by tabs) and marks it; returns its grid row.
    int addGroupRow(const QString &cells);
    int addItemRow(const QString &cells);
    const QString &formName() const { return m_formName; }
    // Runs a query of the list on the session's main connection.
    Recordset openQuery(const SqlText &sql) const;

private:
    platform::Grid &m_grid;
    const Session &m_session;
    QString m_formName;
    QString m_modeWord;
    QString m_mode;
    QString m_answer;
    // The new row of the previous move notification (the rule needs no other number).
    int m_moveThird = 0;
};

// Suspends the grid's drawing while a list is filled; drawing resumes however the fill ends.
class SuspendedDrawing {
public:
    explicit SuspendedDrawing(platform::Grid &grid);
    ~SuspendedDrawing();
    SuspendedDrawing(const SuspendedDrawing &) = delete;
    SuspendedDrawing &operator=(const SuspendedDrawing &) = delete;

private:
    platform::Grid &m_grid;
    bool m_was;
};

} // namespace krv
