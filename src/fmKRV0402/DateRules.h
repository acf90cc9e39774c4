#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace krv {

struct DateStyle;
struct Session;

// What a date field's check decides when the focus is about to leave it.
struct DateCheck {
    bool accepted = true;
    QString text;    // the field's text after the check
    QString message; // for the status line when refused
};

// The checks read the text in the session's date style.
// The four comparison fields: the separated form is written back whether or not it is a date;
// a refusal shows the session's catalogue's "ErrorDate" text.
DateCheck comparisonDateCheck(const QString &text, const Session &session);
// The two department fields: the separated form is written back only when it is a date; a
// refusal shows "日期格式錯誤" and leaves the text as typed.
DateCheck departmentDateCheck(const QString &text, const Session &session);

// The date a field's text stands for in the date style, as typed (digits without separators
// too) or as the field's check left it; nothing when it is no date.
std::optional<QDate> dateInField(const QString &text, const DateStyle &style);

// The period the date fields start with: from the first day of yesterday's month to yesterday
// (on the first of a month, the whole previous month).
struct ReportPeriod {
    QDate first;
    QDate last;
};
ReportPeriod defaultReportPeriod(const QDate &today);

} // namespace krv
