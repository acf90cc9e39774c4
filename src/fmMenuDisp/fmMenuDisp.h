#pragma once

#include "fmMenuDisp/MenuList.h"
#include "fmStoreDisp/PickerWindow.h"

class QLabel;

namespace krv::platform {
class Grid;
}

namespace krv {

struct Session;

// The menu item picker: menu types with their items; the user marks items, and the marks
// stay in the list for the caller to read until the next opening.
class fmMenuDisp : public PickerWindow {
    Q_OBJECT
public:
    // The list is read on the session's main connection, for its user.
    explicit fmMenuDisp(const Session &session, QWidget *parent = nullptr);

    // Fills the list and shows the window modally: true when it closed other than by Cancel
    // and the user clicked at least one item row.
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

    MenuList m_list;
    QLabel *m_elaMsg = nullptr;
};

} // namespace krv
