/*
 * Builds the store picker's list from the main connection: zone group rows, each followed by the
 * stores of that zone that the session's application and group may see. Two probes settle the
 * list's shape first. probeStoreRight chooses between the plain store query and the one carrying
 * the CFlag right, and probeStoreName adds a name column and resets the heading, so both belong
 * before fill. readListing is the one reader that fill and readStoreIDs share, so the two always
 * agree. readShownStoreIDs answers the same question for given IDs with batched statements.
 */
#include "fmStoreDisp/StoreList.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Errors.h"
#include "platform/Grid.h"

#include <QStringList>

namespace krv {
namespace {
// Column of the store ID in every item row; column 0 holds the zone.
constexpr int kStoreIdCol = 1;

// Reads one column of a whole result, so that the next query never runs while a result of
// the same connection is still open.
QStringList readColumn(Recordset rs, const QString &field) {
    QStringList values;
    // An empty result gives an empty list; the recordset is closed once its rows are read.
    for (; !rs.eof(); rs.moveNext())
        values.append(rs.text(field));
    rs.close();
    return values;
}
} // namespace

StoreList::StoreList(platform::Grid &grid, const Session &session)
    : PickerList(grid, session, QStringLiteral("fmStoreDisp"), kMode) {}

void StoreList::setupGrid() {
    // The bars split the heading into columns, so this also fixes the column count: two, or three
    // with names.
    grid().setFormatString(m_hasStoreName ? QStringLiteral("區域別|店代號|店名")
                                          : QStringLiteral("區域別|店代號"));
    // One fixed row, the heading; every row loop in the list starts below it.
    grid().setFixedRows(1);
}

SqlText StoreList::zonesQuery() {
    SqlText sql;
    // The zone "XXX" is left out of the listing.
    sql << "SELECT distinct ZoneNo "
        << " From Store "
        << "  where zoneno <> 'XXX' "
        << "   ORDER BY ZoneNo";
    return sql;
}

SqlText StoreList::storesQuery(const QString &zoneNo, bool withName) {
    SqlText sql;
    // Ordering by listno and then storeid gives the stores' order within their zone.
    sql << (withName ? "SELECT StoreID, StoreName  From store" : "SELECT StoreID  From store")
        << "  WHERE ZoneNo = " << quoted(zoneNo) << "    ORDER BY ZoneNo, listno , storeid ";
    return sql;
}

SqlText StoreList::storeRightProbe() {
    SqlText sql;
    sql << "Select count(*) from StoreRight "
        << " Where 1 <> 1 ";
    return sql;
}

SqlText StoreList::storeNameProbe() {
    SqlText sql;
    sql << "Select StoreName from store "
        << " Where 1 <> 1 ";
    return sql;
}

SqlText StoreList::visibleStoresQuery(const QString &zoneNo, const QString &apID,
                                      const QString &grpID, bool withName) {
    SqlText sql;
    // The subquery gives each store one CFlag, the highest among its right rows for this
    // application and group, or null where none match.
    sql << "SELECT StoreID, (select max(CFlag) from StoreRight "
        << " where StoreRight.storeid = store.StoreID   and StoreRight.apid = " << quoted(apID)
        << "   and StoreRight.GrpID = " << quoted(grpID) << ") as CFlag ";
    if (withName)
        sql << ", StoreName ";
    sql << " From store"
        << "  WHERE ZoneNo = " << quoted(zoneNo) << "    ORDER BY ZoneNo, listno , storeid ";
    return sql;
}

SqlText StoreList::zonesStoresQuery(const QStringList &zones, bool withRights, const QString &apID,
                                    const QString &grpID, const QStringList &ids) {
    // "ZoneNo IN (a, b)" compares as "ZoneNo = a OR ZoneNo = b" with the same bound values:
    // the rows are those the zones' own statements read together.
    SqlText sql;
    sql << "SELECT StoreID";
    if (withRights)
        sql << ", (select max(CFlag) from StoreRight "
            << " where StoreRight.storeid = store.StoreID   and StoreRight.apid = " << quoted(apID)
            << "   and StoreRight.GrpID = " << quoted(grpID) << ") as CFlag ";
    sql << " From store  WHERE ZoneNo IN (" << quotedList(zones) << ")";
    // Without ids there is no ID filter, so every store of the given zones is read.
    if (!ids.isEmpty())
        sql << "  AND StoreID IN (" << quotedList(ids) << ")";
    return sql;
}

void StoreList::probeStoreRight() {
    // A missing connection counts as no table, as does a probe statement that fails.
    m_hasStoreRight = session().connection && session().connection->tryExecute(storeRightProbe());
}

void StoreList::probeStoreName() {
    m_hasStoreName = session().connection && session().connection->tryExecute(storeNameProbe());
    // The heading follows the name probe, so the third column appears only when names exist.
    setupGrid();
}

void StoreList::readListing(
    const std::function<void(const QString &zone)> &onZone,
    const std::function<void(const QString &zone, const ListedStore &store)> &onStore) const {
    // The zones are read to the end before any store query opens, keeping one open result per
    // connection.
    const QStringList zones = readColumn(openQuery(zonesQuery()), QStringLiteral("ZoneNo"));
    for (const QString &zone : zones) {
        onZone(zone);
        // A store whose right row for the user's group flags it "Y" is hidden. The stores are
        // read to their end before the callbacks run: one open result per connection.
        QList<ListedStore> stores;
        Recordset rs =
            openQuery(m_hasStoreRight ? visibleStoresQuery(zone, session().apID, session().grpID,
                                                           m_hasStoreName)
                                      : storesQuery(zone, m_hasStoreName));
        for (; !rs.eof(); rs.moveNext()) {
            // With rights, column 1 holds CFlag and the name sits in column 2; without rights, the
            // name is column 1.
            if (m_hasStoreRight && rs.text(1) == u"Y")
                continue;
            stores.append(
                {rs.text(0), m_hasStoreName ? rs.text(m_hasStoreRight ? 2 : 1) : QString()});
        }
        rs.close();
        for (const ListedStore &store : stores)
            onStore(zone, store);
    }
}

bool StoreList::fill() {
    // fill returns guarded's result: false when the body failed and the failure was reported in a
    // box.
    return guarded(QStringLiteral("StoreDisp"), ErrWriter::box(session().ui()), [&] {
        // Drawing stays off for the whole refill and comes back even when a query fails partway.
        const SuspendedDrawing suspended(grid());
        beginFill();
        readListing([&](const QString &zone) { addGroupRow(zone); },
                    [&](const QString &zone, const ListedStore &store) {
                        QStringList cells{zone, store.id};
                        if (m_hasStoreName)
                            cells.append(store.name);
                        addItemRow(cells.join(QLatin1Char('\t')));
                    });
        // Outline level 1 leaves every zone node open.
        grid().outline(1);
        grid().autoSize(0, grid().cols() - 1);
    });
}

QStringList StoreList::readStoreIDs() const {
    QStringList ids;
    guarded(QStringLiteral("StoreDisp"), ErrWriter::box(session().ui()), [&] {
        readListing([](const QString &) {},
                    [&](const QString &, const ListedStore &store) { ids.append(store.id); });
    });
    return ids;
}

QStringList StoreList::readShownStoreIDs(const QStringList &ids) const {
    QStringList shown;
    guarded(QStringLiteral("StoreDisp"), ErrWriter::box(session().ui()), [&] {
        const QStringList zones = readColumn(openQuery(zonesQuery()), QStringLiteral("ZoneNo"));
        // The database is asked for the IDs themselves when they go to it unchanged (bound
        // values lose their outer spaces): a store whose ID reads as one of them then equals it
        // there too. The IDs are compared here all the same.
        const QStringList asked = boundUnchanged(ids) ? ids : QStringList{};
        // Zones in batches, well below SQLite's limit on bound values.
        constexpr qsizetype kZonesPerStatement = 400;
        // For example, 950 zones run as three statements: zones 0 to 399, 400 to 799, and 800 to
        // 949.
        for (qsizetype first = 0; first < zones.size(); first += kZonesPerStatement) {
            Recordset rs =
                openQuery(zonesStoresQuery(zones.mid(first, kZonesPerStatement), m_hasStoreRight,
                                           session().apID, session().grpID, asked));
            for (; !rs.eof(); rs.moveNext()) {
                const QString id = rs.text(0);
                // The IDs are checked here too, since the statement may carry no ID filter, or may
                // return stores that equal an ID only by the database's comparison.
                if (ids.contains(id) && !(m_hasStoreRight && rs.text(1) == u"Y"))
                    shown.append(id);
            }
            rs.close();
        }
    });
    return shown;
}

void StoreList::selectAll(bool ticked) {
    guarded(QStringLiteral("fmStoreDisp_chkSelectStoreAll_Click"), ErrWriter::box(session().ui()),
            [&] {
                // With no store rows the answer stays "Y"; with some, it is "Y" when ticked and
                // "N" when cleared.
                setAnswerWord(QStringLiteral("Y"));
                if (grid().rows() > grid().fixedRows())
                    setAnswerWord(ticked ? QStringLiteral("Y") : QStringLiteral("N"));
                for (int row = grid().fixedRows(); row < grid().rows(); ++row) {
                    // Group rows are left alone; only selectable rows take the chosen flag and
                    // colour.
                    if (!isGroupRow(row))
                        setChosen(row, ticked);
                }
            });
}

QStringList StoreList::chosenStoreIDs() const {
    return chosenTexts(kStoreIdCol);
}

bool StoreList::everyStoreChosen() const {
    // chosenRows counts chosen non-group rows and listedStoreIDs counts every item row; 12 of 12
    // gives true, while 0 of 0 gives false.
    const qsizetype chosen = chosenRows().size();
    return chosen > 0 && chosen == listedStoreIDs().size();
}

QStringList StoreList::listedStoreIDs() const {
    QStringList ids;
    for (int row = grid().fixedRows(); row < grid().rows(); ++row)
        if (grid().rowData(row) == kItemMark)
            ids.append(grid().cell(row, kStoreIdCol));
    return ids;
}

void StoreList::markStores(const QStringList &ids) {
    // Each item row's key is the text of its store ID column.
    markRows(ids, [this](int row) { return grid().cell(row, kStoreIdCol); });
}

void StoreList::appendChosenTo(platform::Grid &target) const {
    for (const QString &storeId : chosenStoreIDs()) {
        // Each store ID goes into column 0 of a new last row of the target.
        target.addItem(QString());
        target.setTextMatrix(target.rows() - 1, 0, storeId);
    }
}

} // namespace krv
