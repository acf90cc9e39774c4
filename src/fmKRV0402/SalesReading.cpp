/*
 * Builds the grouped statements over ordersum and menuitem that the reports need, and reads their
 * rows into collections keyed by department, item or store. Each reader wraps the requested values
 * in SelectedValues and sends its bound list. Every answered row is filed under the selecting
 * value it matches, and rows that match none are dropped. A reading opens its own feedback stage
 * with startReading, counts each row with rowRead, and checks for cancel once more after the last
 * row. readItemReport chains the menu and item-sales readings for the departments, and
 * readComparedSales runs readPeriodSales for two periods in turn.
 */
#include "fmKRV0402/SalesReading.h"

#include "basADODB/Connection.h"
#include "basBase/Dates.h"
#include "fmKRV0402/DeptReports.h"

namespace krv {
namespace {
// A value as a case-blind, padded column compares it.
QString loose(const QString &value) {
    // Only trailing spaces are cut and leading ones stay; the rest is then case folded, so "AB"
    // and "ab  " both give "ab" and share one loose key.
    qsizetype end = value.size();
    while (end > 0 && value.at(end - 1) == QLatin1Char(' '))
        --end;
    return value.left(end).toCaseFolded();
}

// A statement is sent: a new stage of the feedback, which counts its rows.
void startReading(platform::Feedback &feedback) {
    feedback.setStage(readingStage(), 0, QStringLiteral("列"));
    // Cancel is checked before the statement is sent, so a cancel made between two readings stops
    // the next one before it runs.
    feedback.throwIfCanceled();
}

// One more row read.
void rowRead(platform::Feedback &feedback) {
    const long long rows = feedback.progress().done + 1;
    feedback.setDone(rows);
    // Cancel is checked only when the count reaches a multiple of platform::kLinesPerCheck, not on
    // every row.
    if (rows % platform::kLinesPerCheck == 0)
        feedback.throwIfCanceled();
}

// A negative qtyField leaves qty at 0; readDepartmentAmounts passes -1 because its statement has
// no quantity column. storeId is the store as answered, not its bound form.
StoreFigures figuresAt(const Recordset &rs, int storeField, int qtyField, int amtField) {
    StoreFigures figures;
    figures.storeId = rs.text(storeField);
    if (qtyField >= 0)
        figures.qty = rs.number(qtyField);
    figures.amt = rs.number(amtField);
    return figures;
}
} // namespace

QString readingStage() {
    return QStringLiteral("讀取銷售資料");
}

// A value is skipped when its bound form was already seen, so bound() lists each one once, in
// first-seen order. Bound forms that are equal only loosely all stay in the statement, and m_loose
// keeps the first: with bound forms "A1" then "a1", the loose key "a1" maps to "A1".
SelectedValues::SelectedValues(const QStringList &values) {
    for (const QString &value : values) {
        const QString bound = boundText(value);
        if (m_exact.contains(bound))
            continue;
        m_exact.insert(bound);
        m_bound << bound;
        const QString key = loose(bound);
        if (!m_loose.contains(key))
            m_loose.insert(key, bound);
    }
}

std::optional<QString> SelectedValues::selecting(const QString &answered) const {
    // Exact matches win over loose ones: with "A1" and "a1" bound, the answer "a1" selects "a1",
    // while "A1 " falls to the loose key and selects "A1".
    if (m_exact.contains(answered))
        return answered;
    const auto found = m_loose.constFind(loose(answered));
    if (found == m_loose.cend())
        return std::nullopt;
    return found.value();
}

const QList<SoldItem> &DepartmentItemSales::soldBy(const QString &deptCode) const {
    // An unknown code gets a reference to one static empty list, so the result can always be
    // iterated and stays valid after the call.
    static const QList<SoldItem> none;
    const auto found = m_sold.constFind(deptCode);
    return found == m_sold.cend() ? none : found.value();
}

void DepartmentItemSales::add(const QString &deptCode, const QString &item,
                              const StoreFigures &figures) {
    QList<SoldItem> &sold = m_sold[deptCode];
    // A new SoldItem starts only when the item differs from the department's last one, so all rows
    // of an item must arrive together, as itemSalesSql's ordering by ItemName gives them. An item
    // that came back after another item would get a second entry.
    if (sold.isEmpty() || sold.last().name != item)
        sold.append(SoldItem{item, {}});
    sold.last().stores.append(figures);
}

double PeriodSales::value(const QString &item, const QString &store, bool quantity) const {
    // Looks up by bound forms, since readPeriodSales files rows under the selecting values that
    // SelectedValues gives; a missing item or store yields 0.
    const auto byStore = m_figures.constFind(boundText(item));
    if (byStore == m_figures.cend())
        return 0.0;
    const auto found = byStore->constFind(boundText(store));
    if (found == byStore->cend())
        return 0.0;
    return quantity ? found->qty : found->amt;
}

void PeriodSales::add(const QString &item, const QString &store, const StoreFigures &figures) {
    // Two answers filed under one selecting pair are what one statement per pair would have
    // summed together.
    StoreFigures &sum = m_figures[item][store];
    // The key is stored as storeId, replacing the answered form that figuresAt read from the row.
    sum.storeId = store;
    sum.qty += figures.qty;
    sum.amt += figures.amt;
}

SqlText menuItemsSql(const QStringList &deptCodes) {
    return SqlText() << "select distinct kptype , itemname from menuitem where kptype in ( "
                     << quotedList(deptCodes) << ")"
                     << " order by itemname ";
}

DepartmentMenus readMenuItems(AdoConnection &cn, const QStringList &deptCodes,
                              platform::Feedback &feedback) {
    const SelectedValues depts(deptCodes);
    DepartmentMenus menus;
    startReading(feedback);
    // The statement lists each bound code once. Names are appended per department in the
    // statement's itemname order, and rows whose code matches no selected one are dropped.
    for (Recordset rs = cn.query(menuItemsSql(depts.bound())); !rs.eof(); rs.moveNext()) {
        rowRead(feedback);
        if (const auto dept = depts.selecting(rs.text(0)))
            menus[*dept] << rs.text(1);
    }
    // This final check is needed because rowRead checks only every kLinesPerCheck rows, so the
    // last stretch of rows would otherwise go unchecked.
    feedback.throwIfCanceled();
    return menus;
}

SqlText itemSalesSql(const AdoConnection &cn, const QStringList &deptCodes, const QString &dateB,
                     const QString &dateE, const QStringList &stores) {
    // Grouped inside, ordered outside: so ordered, PostgreSQL groups by hashing as for the bare
    // sums, rather than sorting every row for an ordered grouping.
    return SqlText() << "Select KPType , ItemName , StoreID , TQty , TAmt From ( "
                     << "Select KPType , ItemName , storeId , sum(Qty) as TQty , sum(Amt) as TAmt "
                        "From ordersum "
                     << " Where KPType in ( " << quotedList(deptCodes) << ")"
                     << "   And OPDate >= " << cn.quoteDate(dateB)
                     << "   And OPDate <= " << cn.quoteDate(dateE) << "   And storeId in  ( "
                     << quotedList(stores) << ")"
                     << " Group by KPType , ItemName , StoreID ) sales "
                     << " Order by ItemName , StoreID ";
}

DepartmentItemSales readItemSales(AdoConnection &cn, const QStringList &deptCodes,
                                  const QString &dateB, const QString &dateE,
                                  const QStringList &stores, platform::Feedback &feedback) {
    const SelectedValues depts(deptCodes);
    DepartmentItemSales sales;
    startReading(feedback);
    for (Recordset rs = cn.query(itemSalesSql(cn, depts.bound(), dateB, dateE, stores)); !rs.eof();
         rs.moveNext()) {
        rowRead(feedback);
        if (const auto dept = depts.selecting(rs.text(0)))
            sales.add(*dept, rs.text(1), figuresAt(rs, 2, 3, 4));
    }
    feedback.throwIfCanceled();
    return sales;
}

SqlText departmentAmountsSql(const AdoConnection &cn, const QStringList &deptCodes,
                             const QString &dateB, const QString &dateE,
                             const QStringList &stores) {
    // No ordering is asked for, so each department's entries come in whatever order the database
    // groups them.
    return SqlText() << "Select KPType , storeID , sum(Amt) as sumamt From Ordersum "
                     << " where opdate >= " << cn.quoteDate(dateB)
                     << "   And opdate <= " << cn.quoteDate(dateE) << "   And storeId in  ( "
                     << quotedList(stores) << ")"
                     << "   And KPType in ( " << quotedList(deptCodes) << ")"
                     << " group by KPType , storeid ";
}

DepartmentAmounts readDepartmentAmounts(AdoConnection &cn, const QStringList &deptCodes,
                                        const QString &dateB, const QString &dateE,
                                        const QStringList &stores, platform::Feedback &feedback) {
    const SelectedValues depts(deptCodes);
    DepartmentAmounts amounts;
    startReading(feedback);
    for (Recordset rs = cn.query(departmentAmountsSql(cn, depts.bound(), dateB, dateE, stores));
         !rs.eof(); rs.moveNext()) {
        rowRead(feedback);
        if (const auto dept = depts.selecting(rs.text(0)))
            amounts[*dept].append(figuresAt(rs, 1, -1, 2));
    }
    feedback.throwIfCanceled();
    return amounts;
}

SqlText periodSalesSql(const AdoConnection &cn, const QStringList &items, const QStringList &stores,
                       const QString &dateB, const QString &dateE) {
    // No ordering is needed, since PeriodSales files rows by item and store, not by position.
    return SqlText() << "Select ItemName , StoreID , sum(Qty) as TQty , sum(Amt) as TAmt "
                        "From OrderSum "
                     << " Where ItemName in ( " << quotedList(items) << ")"
                     << " And StoreID in ( " << quotedList(stores) << ")"
                     << " And OPDate >= " << cn.quoteDate(dateB)
                     << " And OPDate <= " << cn.quoteDate(dateE) << " Group by ItemName , StoreID ";
}

PeriodSales readPeriodSales(AdoConnection &cn, const QStringList &items, const QStringList &stores,
                            const QString &dateB, const QString &dateE,
                            platform::Feedback &feedback) {
    const SelectedValues itemValues(items);
    const SelectedValues storeValues(stores);
    PeriodSales sales;
    startReading(feedback);
    for (Recordset rs =
             cn.query(periodSalesSql(cn, itemValues.bound(), storeValues.bound(), dateB, dateE));
         !rs.eof(); rs.moveNext()) {
        rowRead(feedback);
        const auto item = itemValues.selecting(rs.text(0));
        const auto store = storeValues.selecting(rs.text(1));
        // A row counts only when both its item and its store match a selected value.
        if (item && store)
            sales.add(*item, *store, figuresAt(rs, 1, 2, 3));
    }
    feedback.throwIfCanceled();
    return sales;
}

ComparedSales readComparedSales(AdoConnection &cn, const QStringList &items,
                                const QStringList &stores, const PeriodDates &base,
                                const PeriodDates &comparison, platform::Feedback &feedback) {
    // Held for the scope of both readings, so both statements run while it exists. Each
    // readPeriodSales call opens its own feedback stage.
    const MappedReads mapped(cn);
    ComparedSales sales;
    sales.base = readPeriodSales(cn, items, stores, base.dateB, base.dateE, feedback);
    sales.comparison =
        readPeriodSales(cn, items, stores, comparison.dateB, comparison.dateE, feedback);
    return sales;
}

ItemReadings readItemReport(AdoConnection &cn, const QList<Department> &departments,
                            const QString &dateB, const QString &dateE, const QStringList &stores,
                            bool withMenus, platform::Feedback &feedback,
                            const std::function<void(const QStringList &firstMenu)> &menuRead) {
    ItemReadings readings;
    // With no departments the readings come back empty: no statement is sent and menuRead is not
    // called.
    if (departments.isEmpty())
        return readings;
    QStringList deptCodes;
    for (const Department &dept : departments)
        deptCodes << dept.code;
    if (withMenus) {
        readings.menus = readMenuItems(cn, deptCodes, feedback);
        // menus is keyed by bound codes, so the first code is bound before the lookup. value()
        // gives an empty list when that department has no menu items. menuRead is called only when
        // withMenus is set.
        menuRead(readings.menus.value(boundText(departments.first().code)));
    }
    // Sales are read after menuRead returns, in a feedback stage of their own.
    readings.sales = readItemSales(cn, deptCodes, dateB, dateE, stores, feedback);
    return readings;
}

} // namespace krv
