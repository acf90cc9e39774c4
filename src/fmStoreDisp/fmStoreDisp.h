#pragma once

#include "fmStoreDisp/PickerWindow.h"
#include "fmStoreDisp/StoreList.h"

class QCheckBox;

namespace krv::platform {
class Grid;
}

namespace krv {

struct Session;

// The store picker: the stores of the sales database by zone (with their names where the store
// table has them), less those the user's group may not see; the user marks stores one by one,
// a zone at a time or all at once.
class fmStoreDisp : public PickerWindow {
    Q_OBJECT
public:
    // The list is read on the session's main connection, for its user.
    explicit fmStoreDisp(const Session &session, QWidget *parent = nullptr);

    // Fills the list with the stores of marked already marked and shows the window modally:
    // true when it closed by OK, which confirms the marks as they stand (none at all, too).
    bool SelectStore(const QStringList &marked = {});
    // Opens the picker on the store IDs of pGrid's column 0 (the current choice, marked). On
    // OK, empties pGrid down to its fixed rows, appends one row per chosen store ID in list
    // order and answers true; on Cancel pGrid stays as it was.
    bool SelectStoreToGrid(platform::Grid &pGrid);

    StoreList &list() { return m_list; }
    QCheckBox *chkSelectStoreAll() const { return m_chkSelectStoreAll; }

protected:
    PickerList &pickerList() override { return m_list; }
    void marksChanged() override;

private:
    void Form_Load();
    void chkSelectStoreAll_Click();

    StoreList m_list;
    QCheckBox *m_chkSelectStoreAll = nullptr;
};

} // namespace krv
