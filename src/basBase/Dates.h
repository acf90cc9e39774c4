#pragma once

#include "platform/CellNumbers.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace krv {

// A date value, or a text in year-month-day order (four-digit year, "/" or "-", month and day
// of one or two digits, optionally a space and a time of day) that is a real calendar day.
std::optional<QDateTime> toDateValue(const QVariant &value);
bool IsDate(const QVariant &value);

// Date value to display form in the given format name (default gCalendar); "" when no date.
QString DBDateDisp(const QVariant &value, const QString &format = {});
// Digits as typed to display form with gDateSep inserted; unchanged when a separator is there.
QString dateAddSep(const QString &text);
// Display form to storage form (Gregorian "YYYY/MM/DD"); "" when the text is no date.
QString DBDateSave(const QString &text);
// Date value or storage form to the SQL literal of the dialect; "NULL" when no date.
QString QuotDate(const QVariant &value, const QString &provider = {});
// The same literal in a given dialect (its gDBType and gDateQuote values): for a statement
// that runs on a connection other than the main one, whose dialect may differ.
QString quoteDateIn(const QVariant &value, const QString &dbType, const QString &dateQuote,
                    const QString &provider = {});

} // namespace krv
