#pragma once

#include "fmMenuDisp/MenuList.h"
#include "fmStoreDisp/PickerWindow.h"

class QLabel;

namespace krv::platform {
class Grid;
}

namespace krv {

struct Session;

// The menu item picker: menu types with their items; the user marks items (a type at a time,
// too), and the marks stay in the list for the caller to read until the next opening, which
// shows the items confirmed last marked again.
class fmMenuDisp : public PickerWindow {
    Q_OBJECT
public:
    // The list is read on the session's main connection, for its user.
    explicit fmMenuDisp(const Session &session, QWidget *parent = nullptr);

    // Fills the list with the items confirmed last time marked (their types open) and shows
    // the window modally: true when it closed by OK, which confirms the marks as they stand
    // (none at all, too: the caller then says what is missing). Cancel keeps the choice
    // confirmed before for the next opening.
    bool SelectItem();
    // The names of the items chosen at the last opening, in list order.
    QStringList chosenItemNames() const { return m_list.chosenItemNames(); }
    // The list itself: item rows are marked "I", the chosen flag is the row's selected flag
    // and column 2 holds the item name.
    platform::Grid &listGrid() const { return m_list.grid(); }

    MenuList &list() { return m_list; }

protected:
    PickerList &pickerList() override { return m_list; }

private:
    void Form_Load();
    QString itemKey(int row) const;

    MenuList m_list;
    QLabel *m_elaMsg = nullptr;
    // The items confirmed last (type and item number), marked again at the next opening.
    QStringList m_confirmed;
};

} // namespace krv
