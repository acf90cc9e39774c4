#pragma once

#include "Catalog.h"

#include <cstdint>
#include <vector>

namespace krv::demo {

enum class ServiceKind { DineIn, TakeAway, Delivery };
QString serviceText(ServiceKind kind); // "內用", "外帶", "外送"

struct Line {
    int item = 0; // index into Catalog::items
    int qty = 0;
    double amount = 0;
};

struct Check {
    int number = 0; // 1, 2, ... within the day, in the order the checks were opened
    int shift = 1;  // 1 lunch, 2 dinner
    ServiceKind service = ServiceKind::DineIn;
    bool deleted = false;
    int firstLine = 0;
    int lineCount = 0;
    double amount = 0;
};

// One store's checks of one business day.
struct StoreDay {
    std::vector<Check> checks;
    std::vector<Line> lines;
};

// One row of the daily summary: the non-deleted lines of a store's day for one item.
struct DaySum {
    int item = 0;
    double qty = 0;
    double amount = 0;
};

// Simulates the sales of the stores: every (store, day) draws from a random stream of its own,
// so a day's checks do not depend on which other days or stores are generated.
class SalesModel {
public:
    SalesModel(const Catalog &catalog, std::uint64_t seed);

    // The checks of a store (index into Catalog::stores) on a day; empty when it was closed.
    void simulate(std::size_t store, const QDate &day, StoreDay &out) const;
    // The summary rows of a day's checks, deleted checks left out, in item order.
    void summarise(const StoreDay &day, std::vector<DaySum> &out) const;

private:
    const Catalog &m_catalog;
    std::uint64_t m_seed;
    std::vector<double> m_itemWeights;
    double m_checksPerDay = 1;
    mutable std::vector<double> m_qty;
    mutable std::vector<double> m_amount;
};

} // namespace krv::demo
