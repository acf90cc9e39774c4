#pragma once

#include "fmKRV0402/DeptReports.h"
#include "fmKRV0402/SalesReading.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace krv {

// The figures of the reports, computed from what they read and kept apart from the grids that
// show them: each report computes one of these results and then writes it into its grids.
//
// A figure is kept as a grid cell holds it: its plain number text read back (ten decimals, see
// cellNumber). The totals add those figures in the order the rows are shown, so that a total
// always equals the sum of the figures the table shows.
double cellNumber(double value);

// ---------------------------------------------------------------------------------------------
// Report B: per department the items, with a figure per store column and the row's total.

struct ReportBInputs {
    QStringList stores;     // the store columns, as their captions read (the IDs selected by)
    bool byAmount = true;   // amounts, else quantities
    bool zeroItems = false; // every menu item of a department, sold or not, then the items sold
                            // outside the menu
};

struct ReportBRow {
    QString department; // the department's name
    QString item;
    QList<std::optional<double>> stores; // per store column; none where the item has no figure
    double total = 0;                    // the sum of the row's figures
};

struct ReportBResult {
    QList<ReportBRow> rows;    // department by department, in the order shown
    QList<double> storeTotals; // per store column, the sum over the rows
    double total = 0;          // the sum of the store totals
};

// The items of a department are those sold in it (each item once, in the reading's order); with
// zero items its menu comes first and a sold item fills the department's own row of that name,
// so that an item name two departments share keeps each department's figures apart. A store's
// figures go to the first column whose caption equals its ID in upper case; a store that is no
// column is left out.
ReportBResult computeReportB(const ReportBInputs &inputs, const QList<Department> &departments,
                             const DepartmentMenus &menus, const DepartmentItemSales &sales);

// ---------------------------------------------------------------------------------------------
// Report C: per department the amount in each store column and the row's total.

struct ReportCRow {
    QString department;                  // the department's name
    QList<std::optional<double>> stores; // per store column; none where it sold nothing
    double total = 0;
};

struct ReportCResult {
    QList<ReportCRow> rows;    // one per department, in their order
    QList<double> storeTotals; // per store column
    double total = 0;
};

// Every department has its row, with or without sales. The stores go to their columns as in
// Report B.
ReportCResult computeReportC(const QStringList &stores, const QList<Department> &departments,
                             const DepartmentAmounts &amounts);

// ---------------------------------------------------------------------------------------------
// Report D: a department summary (the amount per store and overall, with each department's
// share of it) and an item table (quantity and amount per store and overall), largest first.

struct ReportDInputs {
    QStringList stores;     // the chosen stores, in order
    bool byAmount = true;   // the items ordered by their amount, else by their quantity
    bool zeroItems = false; // every menu item, as in Report B
};

struct ItemFigures {
    double qty = 0;
    double amt = 0;
};

struct ReportDItemRow {
    QString department; // the department's name
    QString item;
    QList<std::optional<ItemFigures>> stores; // per chosen store; none where it sold nothing
    std::optional<ItemFigures> total;         // over the stores; none for a menu item unsold
};

struct ReportDDepartmentRow {
    QString code;
    QString name;
    QList<double> amounts; // per chosen store
    double amount = 0;     // over the stores
    // Each amount as a percentage of its column's total, to hundredths; none where that total is 0.
    QList<std::optional<double>> shares;
    std::optional<double> share;
};

struct ReportDResult {
    QList<ReportDDepartmentRow> departments; // one per department, in their order
    QList<double> storeAmounts;              // the summary's totals per store
    double amount = 0;                       // and overall
    QList<ReportDItemRow> items;             // largest first; equals keep their order
    QList<ItemFigures> storeTotals;          // the item table's totals per store
    ItemFigures total;                       // and overall
};

// The item rows are found as in Report B, but a store's figures go only to the store of exactly
// that ID (the first, when chosen twice); a row's overall figures are the sums of its store
// figures as read (of the last sale read for it, should its name be read twice). A department's
// amounts are summed, each step kept as a cell keeps it, into the summary row of the first
// department of its code. The items are then ordered by their overall amount or quantity,
// largest first (an unsold menu item as 0).
ReportDResult computeReportD(const ReportDInputs &inputs, const QList<Department> &departments,
                             const DepartmentMenus &menus, const DepartmentItemSales &sales);

// A department's share of a column total, in percent rounded half up to hundredths; none when
// the total is 0.
std::optional<double> sharePercent(double amount, double total);

// ---------------------------------------------------------------------------------------------
// The item comparison of two periods: per picked item and chosen store the figure of the base
// and of the comparison period and the base as a percentage of the comparison.

struct ComparisonItem {
    QString item;
    QList<double> base;       // per chosen store; 0 without sales
    QList<double> comparison; // per chosen store
    QList<double> percents;   // per chosen store, from the figures as read
    double baseTotal = 0;     // the stores' figures summed as each is kept
    double comparisonTotal = 0;
    double percent = 0; // from the two totals
};

struct ComparisonResult {
    QList<ComparisonItem> items; // in the order picked
};

ComparisonResult computeComparison(const QStringList &items, const QStringList &stores,
                                   bool byQuantity, const PeriodSales &base,
                                   const PeriodSales &comparison);

// The base as a percentage of the comparison, rounded half up to hundredths; 0 when the
// comparison is 0.
double comparisonPercentValue(double base, double comparison);

} // namespace krv
