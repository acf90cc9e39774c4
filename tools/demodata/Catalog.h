#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace krv::demo {

// Who the demo runs as, the way the suite's main menu would sign them in.
struct Identity {
    static constexpr const char *kApplicationId = "YG01"; // the head-office application
    static constexpr const char *kStoreSystemId = "AP01"; // the stores' system in yg_apsys
    static constexpr const char *kUserId = "DEMO";
    static constexpr const char *kUserName = "示範使用者";
    static constexpr const char *kGroupId = "HQMGR";
    static constexpr const char *kPassword = "krvpos"; // scrambled wherever it is stored
};

struct Department {
    QString code;
    QString name;
    bool listed = true; // false: sold under this code, but no 'KPTYPE' row names it
};

struct MenuType {
    int typeNo = 0;
    QString name;
};

struct Item {
    QString name;
    QString code;
    QString kpType;
    int typeNo = 0;
    int itemNo = 0; // order within its menu type
    int price = 0;
    double weight = 0; // how often it is ordered; 0: on the menu, never sold
};

struct Store {
    QString id;
    QString zone;
    int listNo = 0;
    QString compNo;
    QString name;
    double size = 1; // busier stores sell more
    QDate openedOn;  // no sales before
    QDate closedOn;  // no sales from this day on (invalid: still open)
    bool sellsOn(const QDate &day) const {
        return day >= openedOn && (!closedOn.isValid() || day < closedOn);
    }
};

struct StoreRightRow {
    QString storeId;
    QString apid;
    QString groupId;
    QString cflag;
};

// Everything but the sales: zones and stores, departments, menu types and items, store
// visibility. A function of the seed, the sizes and the date range only.
struct Catalog {
    std::vector<Department> departments;
    std::vector<MenuType> menuTypes;
    std::vector<Item> items;
    std::vector<Store> stores; // open stores first, then the closed ones of zone "XXX"
    std::vector<StoreRightRow> storeRights;
    QStringList zones; // "01", "02", ... (without "XXX")
};

Catalog buildCatalog(std::uint64_t seed, int openStores, int itemCount, const QDate &first,
                     const QDate &last);

} // namespace krv::demo
