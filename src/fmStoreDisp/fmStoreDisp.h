#pragma once

#include "fmStoreDisp/PickerWindow.h"
#include "fmStoreDisp/StoreList.h"

class QCheckBox;

namespace krv::platform {
class Grid;
}

namespace krv {

struct Session;

// The store picker: the stores of the sales database by zone, less those the user's group
// may not see; the user marks stores one by one or all at once.
class fmStoreDisp : public PickerWindow {
    Q_OBJECT
public:
    // The list is read on the session's main connection, for its user.
    explicit fmStoreDisp(const Session &session, QWidget *parent = nullptr);

    // Fills the list and shows the window modally: true when it closed other than by Cancel
    // and the user chose (a store row clicked or the select-all box ticked last).
    bool SelectStore();
    // Empties pGrid down to its fixed rows, then on a true SelectStore appends one row per
    // chosen store ID, in list order, and answers true.
    bool SelectStoreToGrid(platform::Grid &pGrid);

    StoreList &list() { return m_list; }
    QCheckBox *chkSelectStoreAll() const { return m_chkSelectStoreAll; }

protected:
    PickerList &pickerList() override { return m_list; }
    bool selectAllTicked() const override;
    void marksChanged() override;

private:
    void Form_Load();
    void chkSelectStoreAll_Click();

    StoreList m_list;
    QCheckBox *m_chkSelectStoreAll = nullptr;
};

} // namespace krv
