#pragma once

#include "basADODB/SqlText.h"
#include "fmStoreDisp/PickerList.h"

#include <QStringList>

#include <functional>

namespace krv {

// The store picker's list: zones (column 0) with their stores (column 1) beneath them, less
// the stores that the user's group may not see.
class StoreList : public PickerList {
public:
    static inline const QString kMode = QStringLiteral("SelectStore");

    // Lists the stores the session's user (application and group) may see.
    StoreList(platform::Grid &grid, const Session &session);

    // Two columns under the heading "區域別|店代號"; a third, "店名", where the store table has
    // the stores' names.
    void setupGrid();
    // Whether the sales database has a StoreRight table: a failing probe only means none.
    void probeStoreRight();
    bool hasStoreRight() const { return m_hasStoreRight; }
    // Whether the store table has a StoreName column (a failing probe only means none); when
    // it has, the list shows each store's name beside its ID.
    void probeStoreName();
    bool hasStoreName() const { return m_hasStoreName; }

    // StoreDisp: refills the list from the main connection, every zone node open. False
    // after a failure (reported), the rows read so far staying in the list.
    bool fill();
    // The store IDs fill() would list, in list order, read without building the list, with
    // fill()'s own statements. After a failure (reported), those read so far.
    QStringList readStoreIDs() const;
    // The store IDs among ids that fill() would list, in no particular order and possibly
    // more than once: all that checking stores against the list needs, read with one
    // statement instead of one per zone. After a failure (reported), those read so far.
    QStringList readShownStoreIDs(const QStringList &ids) const;
    // The select-all box was clicked and is now ticked or cleared.
    void selectAll(bool ticked);
    // The chosen store IDs, in list order.
    QStringList chosenStoreIDs() const;
    // Whether the list shows stores and every one of them is chosen.
    bool everyStoreChosen() const;
    // Every store the list shows, chosen or not, in list order.
    QStringList listedStoreIDs() const;
    // Marks the listed stores whose IDs are among ids (a choice made before) and opens their
    // zones.
    void markStores(const QStringList &ids);
    // Appends one row per chosen store ID to the grid.
    void appendChosenTo(platform::Grid &target) const;

    static SqlText zonesQuery();
    // With withName, the stores' names come second.
    static SqlText storesQuery(const QString &zoneNo, bool withName = false);
    static SqlText storeRightProbe();
    static SqlText storeNameProbe();
    // The stores of all the zones, with the right flag (CFlag) when withRights: the rows that
    // storesQuery or visibleStoresQuery reads for each of the zones, in no particular order.
    // With ids, only stores of those IDs (and maybe others the database holds equal to them).
    static SqlText zonesStoresQuery(const QStringList &zones, bool withRights, const QString &apID,
                                    const QString &grpID, const QStringList &ids = {});
    // A zone's stores, each with the right flag (CFlag) of the group for the application: one
    // statement per zone however many stores it holds.
    // With withName, the stores' names come last.
    static SqlText visibleStoresQuery(const QString &zoneNo, const QString &apID,
                                      const QString &grpID, bool withName = false);

private:
    struct ListedStore {
        QString id;
        QString name; // empty without a name column
    };
    // Reads the zones and the stores the user may see, in list order, handing each zone and
    // each store (with its zone) to the callbacks.
    void readListing(
        const std::function<void(const QString &zone)> &onZone,
        const std::function<void(const QString &zone, const ListedStore &store)> &onStore) const;
    bool m_hasStoreRight = false;
    bool m_hasStoreName = false;
};

} // namespace krv
