#pragma once

#include "basADODB/SqlText.h"
#include "fmStoreDisp/PickerList.h"

#include <QStringList>

#include <functional>

namespace krv {

// The menu item picker's list: menu types with their items beneath them. An item row shows
// type number, item number, item name and department code; column 2 holds the item name.
class MenuList : public PickerList {
public:
    static inline const QString kMode = QStringLiteral("SelectItem");
    static constexpr int kItemNameCol = 2;

    // Lists the menu read on the session's main connection.
    MenuList(platform::Grid &grid, const Session &session);

    // Four columns under the heading "No|Menu類別/品號|品項名稱|部門".
    void setupGrid();
    // ItemDisp: refills the list from the main connection, every type node closed. False
    // after a failure (reported), the rows read so far staying in the list.
    bool fill();
    // The item names fill() would list, in list order, read without building the list, with
    // fill()'s own statements. After a failure (reported), those read so far.
    QStringList readItemNames() const;
    // The names among names that readItemNames() holds, each once, in the order of their
    // first places in the list: all that picking items by name needs, read with one statement
    // instead of one per type. After a failure (reported), those read so far.
    QStringList readFirstItemNames(const QStringList &names) const;
    // The names of the chosen items, in list order.
    QStringList chosenItemNames() const { return chosenTexts(kItemNameCol); }

    static SqlText typesQuery();
    // The type number goes in as a plain number ("05" is written 5).
    static SqlText itemsQuery(const QString &typeNo);
    // The items of all the types (numbers written as itemsQuery writes them) in list order,
    // an item under several types only under the first: the type's place in typeNos and
    // ItemName. With names, only items of those names (and maybe others the database holds
    // equal to them).
    static SqlText firstItemsQuery(const QStringList &typeNos, const QStringList &names = {});

private:
    // Reads the types and their items in list order, handing each type row and each item row
    // (its cells as the list shows them) to the callbacks.
    void readListing(const std::function<void(const QStringList &cells)> &onType,
                     const std::function<void(const QStringList &cells)> &onItem) const;
};

} // namespace krv
