#pragma once

#include "fmKRV0402/DateRules.h"

#include <QString>

#include <optional>

namespace krv {

struct Session;

// How the comparison period follows from the base period, the pairs an office compares week
// after week.
enum class PeriodRule {
    // 上期: a base period from the 1st of a month against the same days of the month before
    // (a whole month against the whole month before; a span of months against as many months
    // before); any other period against the period of the same length just before it.
    PreviousPeriod,
    // 去年同期: the same dates a year earlier (29 February becomes the 28th).
    PreviousYear,
    // 去年同週日: 364 days earlier, so that every weekday meets its weekday.
    PreviousYearWeekday,
};

// Every rule, in the order the window offers them.
constexpr PeriodRule kPeriodRules[] = {PeriodRule::PreviousPeriod, PeriodRule::PreviousYear,
                                       PeriodRule::PreviousYearWeekday};

// The rule's name on the command line: "previous-period", "previous-year",
// "previous-year-weekday"; nothing for another text.
std::optional<PeriodRule> periodRuleNamed(const QString &name);
QString periodRuleName(PeriodRule rule);
// What the window's button for the rule says: "上期", "去年同期", "去年同週日".
QString periodRuleCaption(PeriodRule rule);

// The comparison period the rule gives for a base period whose first day is not after its
// last.
ReportPeriod comparisonPeriodFor(PeriodRule rule, const ReportPeriod &base);

// The four date fields of the comparison, filled from the base period's two as they stand (in
// the session's date style, the texts the fields or the command line hold). When the base
// period is no period, nothing is filled: the message says why and which field is at fault.
struct ComparisonDates {
    enum class Field { None, BaseFrom, BaseTo };
    bool filled = false;
    QString baseFrom; // the four dates in display form
    QString baseTo;
    QString cmpFrom;
    QString cmpTo;
    QString message;
    Field badField = Field::None;
};
ComparisonDates comparisonDatesFor(PeriodRule rule, const QString &baseFrom, const QString &baseTo,
                                   const Session &session);

} // namespace krv
