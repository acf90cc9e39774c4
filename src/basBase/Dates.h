#pragma once

#include "platform/CellNumbers.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace krv {

class UserInterface;

// A date value, or a text in year-month-day order (four-digit year, "/" or "-", month and day
// of one or two digits, optionally a space and a time of day) that is a real calendar day.
std::optional<QDateTime> toDateValue(const QVariant &value);
bool IsDate(const QVariant &value);

// How the site writes dates on screen and paper: the calendar format name ("YYYY/MM/DD",
// "CC/MM/DD" for ROC years, ...) and the separator that goes between the parts; and where a
// failure of the conversions below is shown (none: it is only recorded).
struct DateStyle {
    QString calendar = QStringLiteral("YYYY/MM/DD");
    QString separator = QStringLiteral("/");
    UserInterface *ui = nullptr;
};

// Date value to display form in the given format name (default: the style's calendar); ""
// when no date.
QString DBDateDisp(const QVariant &value, const DateStyle &style, const QString &format = {});
// Digits as typed to display form with the style's separator inserted; unchanged when a
// separator is there.
QString dateAddSep(const QString &text, const DateStyle &style);
// Display form of the style's calendar to storage form (Gregorian "YYYY/MM/DD"); "" when the
// text is no date.
QString DBDateSave(const QString &text, const DateStyle &style);
// Date value or storage form to the SQL literal of a dialect (its type and date quote, as a
// connection's dialect holds them); "NULL" when no date. A connection asks for it, on whatever
// thread reads, with nobody to show a box to: a failure is only recorded.
QString quoteDateIn(const QVariant &value, const QString &dbType, const QString &dateQuote,
                    const QString &provider = {});

} // namespace krv
