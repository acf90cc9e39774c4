/*
 * Derives the comparison period from a base period under one of three rules, and maps each rule to
 * its command-line name and window caption through one shared table. comparisonDatesFor parses the
 * two base fields in the session's date style. It refuses a missing or reversed period with a
 * message and the field at fault; otherwise it returns all four dates in display form. The
 * previous-period rule counts whole months when the base starts on the 1st, and days otherwise.
 */
#include "fmKRV0402/ComparisonPeriods.h"

#include "basADODB/Session.h"
#include "basBase/Dates.h"

namespace krv {
namespace {

// 364 days is exactly 52 weeks, so a date moved back by it keeps its weekday.
constexpr int kDaysInWeekdayYear = 52 * 7;

struct RuleNames {
    PeriodRule rule;
    const char16_t *name;
    const char16_t *caption;
};
constexpr RuleNames kNames[] = {
    {PeriodRule::PreviousPeriod, u"previous-period", u"上期"},
    {PeriodRule::PreviousYear, u"previous-year", u"去年同期"},
    {PeriodRule::PreviousYearWeekday, u"previous-year-weekday", u"去年同週日"},
};

// A rule missing from the table takes the first entry's names instead of failing.
const RuleNames &namesOf(PeriodRule rule) {
    for (const RuleNames &names : kNames)
        if (names.rule == rule)
            return names;
    return kNames[0];
}

// Counts months continuously across years, so subtracting two of these numbers gives the months
// between them: 2024-11 and 2025-01 differ by 2, which the caller's +1 turns into 3 months
// touched.
int monthNumber(const QDate &date) {
    return date.year() * 12 + date.month() - 1;
}

QDate lastOfMonth(const QDate &date) {
    return QDate(date.year(), date.month(), date.daysInMonth());
}

ReportPeriod previousPeriod(const ReportPeriod &base) {
    if (base.first.day() == 1) {
        // The same days of as many months as the period touches, just before it; a period
        // that ends on a month's last day ends on the last day of its counterpart's month.
        const int months = monthNumber(base.last) - monthNumber(base.first) + 1;
        // Example: base 2024-04-01..2024-04-30 touches 1 month, so the day becomes 2024-03-30;
        // because the base ends on its month's last day, the comparison ends on 2024-03-31
        // instead.
        const QDate last = base.last.addMonths(-months); // the day clamped to the month
        return {base.first.addMonths(-months),
                base.last == lastOfMonth(base.last) ? lastOfMonth(last) : last};
    }
    // Example: 2024-03-10..2024-03-16 is 7 days, so the comparison is 2024-03-03..2024-03-09,
    // ending the day before the base starts.
    const qint64 days = base.first.daysTo(base.last) + 1;
    return {base.first.addDays(-days), base.first.addDays(-1)};
}

} // namespace

std::optional<PeriodRule> periodRuleNamed(const QString &name) {
    for (const RuleNames &names : kNames)
        if (name == QStringView(names.name))
            return names.rule;
    return std::nullopt;
}

QString periodRuleName(PeriodRule rule) {
    return QString::fromUtf16(namesOf(rule).name);
}

QString periodRuleCaption(PeriodRule rule) {
    return QString::fromUtf16(namesOf(rule).caption);
}

ReportPeriod comparisonPeriodFor(PeriodRule rule, const ReportPeriod &base) {
    switch (rule) {
    case PeriodRule::PreviousYear:
        // Qt moves 29 February to the 28th of a year without one.
        return {base.first.addYears(-1), base.last.addYears(-1)};
    case PeriodRule::PreviousYearWeekday:
        return {base.first.addDays(-kDaysInWeekdayYear), base.last.addDays(-kDaysInWeekdayYear)};
    case PeriodRule::PreviousPeriod:
        break;
    }
    return previousPeriod(base);
}

ComparisonDates comparisonDatesFor(PeriodRule rule, const QString &baseFrom, const QString &baseTo,
                                   const Session &session) {
    ComparisonDates dates;
    const DateStyle style = session.dateStyle();
    const std::optional<QDate> first = dateInField(baseFrom, style);
    const std::optional<QDate> last = dateInField(baseTo, style);
    if (!first || !last) {
        dates.message = QStringLiteral("請輸入基準區間的統計日期");
        // The first field is checked first: when it is bad it is blamed, whatever the second
        // holds.
        dates.badField = first ? ComparisonDates::Field::BaseTo : ComparisonDates::Field::BaseFrom;
        return dates;
    }
    // A reversed base would give a reversed comparison, and comparisonPeriodFor requires first not
    // after last.
    if (*first > *last) {
        dates.message = QStringLiteral("基準區間的起日晚於迄日");
        dates.badField = ComparisonDates::Field::BaseFrom;
        return dates;
    }
    const ReportPeriod comparison = comparisonPeriodFor(rule, {*first, *last});
    dates.filled = true;
    dates.baseFrom = DBDateDisp(*first, style);
    dates.baseTo = DBDateDisp(*last, style);
    dates.cmpFrom = DBDateDisp(comparison.first, style);
    dates.cmpTo = DBDateDisp(comparison.last, style);
    return dates;
}

} // namespace krv
