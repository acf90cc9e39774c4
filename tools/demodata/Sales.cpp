/*
 * Simulates one store's checks for one day and folds a day's checks into per-item summary rows.
 * The constructor turns the catalogue's item weights into a cumulative table, sets the expected
 * checks per day to 0.9 for each item with a positive weight, and sizes two scratch sum vectors.
 * simulate draws every value from a random stream keyed by the seed, the store index and the
 * Julian day. Each check points at a contiguous slice of the day's line vector. summarise reads
 * those slices, adds them into the shared scratch vectors, then empties the scratch vectors again.
 */
#include "Sales.h"

#include "Random.h"

#include <cmath>

namespace krv::demo {

// DineIn leaves the switch and reaches the final return, as does any value no case names.
QString serviceText(ServiceKind kind) {
    switch (kind) {
    case ServiceKind::TakeAway:
        return QStringLiteral("外帶");
    case ServiceKind::Delivery:
        return QStringLiteral("外送");
    case ServiceKind::DineIn:
        break;
    }
    return QStringLiteral("內用");
}

namespace {
// Busier at the weekend (Monday first, as QDate::dayOfWeek counts).
constexpr double kWeekday[] = {0.90, 0.85, 0.90, 0.95, 1.10, 1.35, 1.30};

// The mean is 0.28·1 + 0.32·2 + 0.20·3 + 0.12·4 + 0.08·5 = 2.4 lines per check. So 0.9 checks per
// sold item give about 2.2 lines per item and day.
const std::vector<double> &linesPerCheck() { // 1 to 5 lines
    static const std::vector<double> c = cumulative({0.28, 0.32, 0.20, 0.12, 0.08});
    return c;
}
const std::vector<double> &quantities() { // 1 to 3 of an item
    static const std::vector<double> c = cumulative({0.78, 0.17, 0.05});
    return c;
}
// The order must match ServiceKind (DineIn, TakeAway, Delivery), because simulate casts the drawn
// index straight to the enum.
const std::vector<double> &services() { // dine-in, take-away, delivery
    static const std::vector<double> c = cumulative({0.60, 0.30, 0.10});
    return c;
}
// These are the shares of checks marked deleted, of lines given the 10% discount, and of the day's
// checks that fall in the lunch shift.
constexpr double kDeletedShare = 0.025;
constexpr double kDiscountShare = 0.03;
constexpr double kLunchShare = 0.45;
} // namespace

SalesModel::SalesModel(const Catalog &catalog, std::uint64_t seed)
    : m_catalog(catalog), m_seed(seed) {
    // Zero weights are kept too, so an index drawn from m_itemWeights is an index into
    // catalog.items. Only positive weights count as sold.
    std::vector<double> weights;
    int sold = 0;
    for (const Item &item : catalog.items) {
        weights.push_back(item.weight);
        if (item.weight > 0)
            ++sold;
    }
    m_itemWeights = cumulative(weights);
    // About two lines per item and day in an average store: most items sell on most days.
    m_checksPerDay = 0.9 * sold;
    m_qty.assign(catalog.items.size(), 0);
    m_amount.assign(catalog.items.size(), 0);
}

void SalesModel::simulate(std::size_t storeIndex, const QDate &day, StoreDay &out) const {
    // Clearing first lets one StoreDay be reused. A closed day returns with both vectors empty.
    out.checks.clear();
    out.lines.clear();
    const Store &store = m_catalog.stores[storeIndex];
    if (!store.sellsOn(day))
        return;
    Rng rng = Rng::stream(m_seed, {100, static_cast<std::uint64_t>(storeIndex),
                                   static_cast<std::uint64_t>(day.toJulianDay())});
    // A gentle yearly swing; plain arithmetic only, so that no maths library can change a count.
    const double yearPart = day.dayOfYear() / 366.0;
    // The yearly swing peaks mid-year and is lowest at the year's ends. Day 183 gives 1.08, and
    // day 1 gives about 0.92.
    const double season = 1.0 + 0.08 * (1.0 - 4.0 * std::abs(yearPart - 0.5));
    const double expected = m_checksPerDay * store.size * kWeekday[day.dayOfWeek() - 1] * season *
                            rng.uniform(0.9, 1.1);
    // Rounding keeps at least one check, even for a tiny store.
    const int count = std::max(1, static_cast<int>(std::lround(expected)));
    // The first checks by number form the lunch shift. For example, 100 checks give 45 lunch
    // checks, numbered 1 to 45.
    const int lunch = static_cast<int>(std::lround(count * kLunchShare));
    out.checks.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        Check check;
        check.number = n + 1;
        check.shift = n < lunch ? 1 : 2;
        check.service = static_cast<ServiceKind>(rng.pick(services()));
        check.deleted = rng.chance(kDeletedShare);
        // The offset is read before this check's lines are pushed, so its lines are
        // out.lines[firstLine, firstLine + lineCount).
        check.firstLine = static_cast<int>(out.lines.size());
        check.lineCount = static_cast<int>(rng.pick(linesPerCheck())) + 1;
        for (int l = 0; l < check.lineCount; ++l) {
            Line line;
            line.item = static_cast<int>(rng.pick(m_itemWeights));
            line.qty = static_cast<int>(rng.pick(quantities())) + 1;
            const double full =
                line.qty * m_catalog.items[static_cast<std::size_t>(line.item)].price;
            // A discounted line is rounded to a whole amount. For example, 2 × 85 = 170 becomes
            // 153.
            line.amount = rng.chance(kDiscountShare) ? std::round(full * 0.9) : full;
            check.amount += line.amount;
            out.lines.push_back(line);
        }
        out.checks.push_back(check);
    }
}

void SalesModel::summarise(const StoreDay &day, std::vector<DaySum> &out) const {
    out.clear();
    for (const Check &check : day.checks) {
        // A deleted check keeps its lines and amount in StoreDay, but it adds nothing to the
        // summary.
        if (check.deleted)
            continue;
        for (int l = check.firstLine; l < check.firstLine + check.lineCount; ++l) {
            const Line &line = day.lines[static_cast<std::size_t>(l)];
            m_qty[static_cast<std::size_t>(line.item)] += line.qty;
            m_amount[static_cast<std::size_t>(line.item)] += line.amount;
        }
    }
    // Walking the items by index gives rows in item order. Each slot is zeroed here, so the next
    // call starts from zero.
    for (std::size_t i = 0; i < m_qty.size(); ++i) {
        if (m_qty[i] > 0)
            out.push_back({static_cast<int>(i), m_qty[i], m_amount[i]});
        m_qty[i] = 0;
        m_amount[i] = 0;
    }
}

} // namespace krv::demo
