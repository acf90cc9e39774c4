#pragma once

#include "basADODB/SqlText.h"
#include "fmKRV0402/DeptReports.h"
#include "platform/Feedback.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace krv {

// What the reading of the figures is called in the progress the user sees.
QString readingStage();

// The figures the reports read from ordersum, each with one grouped statement over all the
// departments, items and stores of a run; the reports then fill their grids from these. Each
// reading is a stage of the feedback counting the rows read, and stops with Canceled when the
// user cancels.

// Files what a grouped statement gives back under the value it was selected by. The values enter
// the statement bound (see boundText); the database answers with the value as it holds it. Where
// a column compares without regard to case or to trailing spaces (a case-blind or padded column)
// the two can differ, and the selecting value is the one equal to the answer in that looser sense.
class SelectedValues {
public:
    explicit SelectedValues(const QStringList &values);
    // The bound form of the selecting value; none when the answer matches none.
    std::optional<QString> selecting(const QString &answered) const;
    // The bound forms, each once, in order: what the statement lists.
    const QStringList &bound() const { return m_bound; }

private:
    QStringList m_bound;
    QSet<QString> m_exact;
    QHash<QString, QString> m_loose; // loose form -> bound form (the first of equals)
};

// One item's figures in one store: the sums of Qty and Amt, a NULL sum read as 0.
struct StoreFigures {
    QString storeId; // as the database holds it
    double qty = 0;
    double amt = 0;
};

// An item a department sold in the chosen stores over the dates, with its figures store by store.
struct SoldItem {
    QString name;
    QList<StoreFigures> stores;
};

// The item reports' reading: per department code (bound form) the items sold, each once, in the
// database's order of item names (its collation decides, as it does for the menu).
class DepartmentItemSales {
public:
    const QList<SoldItem> &soldBy(const QString &deptCode) const;
    void add(const QString &deptCode, const QString &item, const StoreFigures &figures);

private:
    QHash<QString, QList<SoldItem>> m_sold;
};

// Menu items per department code (bound form), each name once, in the database's name order.
using DepartmentMenus = QHash<QString, QStringList>;

// Amounts per department code (bound form): one entry per store with sales, in the order the
// database gives them.
using DepartmentAmounts = QHash<QString, QList<StoreFigures>>;

// The figures of the picked items in the chosen stores over one period.
class PeriodSales {
public:
    // Quantity or amount of the item in the store; 0 without sales.
    double value(const QString &item, const QString &store, bool quantity) const;
    void add(const QString &item, const QString &store, const StoreFigures &figures);

private:
    QHash<QString, QHash<QString, StoreFigures>> m_figures; // bound item -> bound store
};

// The menu items of the departments.
SqlText menuItemsSql(const QStringList &deptCodes);
DepartmentMenus readMenuItems(AdoConnection &cn, const QStringList &deptCodes,
                              platform::Feedback &feedback = platform::noFeedback());

// The statements below quote their dates in the dialect of the connection they run on.

// Quantity (TQty) and amount (TAmt) per department, item and store over the dates.
SqlText itemSalesSql(const AdoConnection &cn, const QStringList &deptCodes, const QString &dateB,
                     const QString &dateE, const QStringList &stores);
DepartmentItemSales readItemSales(AdoConnection &cn, const QStringList &deptCodes,
                                  const QString &dateB, const QString &dateE,
                                  const QStringList &stores,
                                  platform::Feedback &feedback = platform::noFeedback());

// Amount (SumAmt) per department and store over the dates (Report C).
SqlText departmentAmountsSql(const AdoConnection &cn, const QStringList &deptCodes,
                             const QString &dateB, const QString &dateE, const QStringList &stores);
DepartmentAmounts readDepartmentAmounts(AdoConnection &cn, const QStringList &deptCodes,
                                        const QString &dateB, const QString &dateE,
                                        const QStringList &stores,
                                        platform::Feedback &feedback = platform::noFeedback());

// Quantity (TQty) and amount (TAmt) per item and store over one period (the comparison).
SqlText periodSalesSql(const AdoConnection &cn, const QStringList &items, const QStringList &stores,
                       const QString &dateB, const QString &dateE);
PeriodSales readPeriodSales(AdoConnection &cn, const QStringList &items, const QStringList &stores,
                            const QString &dateB, const QString &dateE,
                            platform::Feedback &feedback = platform::noFeedback());

// The two periods of the comparison, each from dateB to dateE.
struct PeriodDates {
    QString dateB;
    QString dateE;
};
struct ComparedSales {
    PeriodSales base;
    PeriodSales comparison;
};
// Both periods' figures, each with its own statement, the base period first. The statements
// fetch their rows one by one where they lie, scattered over the whole table; on an embedded
// database they read its file through a memory map (see MappedReads), where a read call per
// page was most of their time.
ComparedSales readComparedSales(AdoConnection &cn, const QStringList &items,
                                const QStringList &stores, const PeriodDates &base,
                                const PeriodDates &comparison,
                                platform::Feedback &feedback = platform::noFeedback());

// What the item reports (B and D) read for their departments: with zero items the menus, then the
// items sold in the stores over the dates, each with one statement for all the departments;
// nothing without departments. The first department's menu is handed to menuRead before the
// sales are read, so that a report shows it at once and a failing statement leaves it shown.
struct ItemReadings {
    DepartmentMenus menus;
    DepartmentItemSales sales;
};
ItemReadings readItemReport(AdoConnection &cn, const QList<Department> &departments,
                            const QString &dateB, const QString &dateE, const QStringList &stores,
                            bool withMenus, platform::Feedback &feedback,
                            const std::function<void(const QStringList &firstMenu)> &menuRead);

} // namespace krv
