#pragma once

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

// The number at the start of a text ("12.5kg" is 12.5, "" and "abc" are 0): how numbers are
// read back from grid cells and database texts throughout the program.
double leadingNumber(const QString &text);
// A number as plain text, the way the suite writes a computed number into a cell: no
// thousands separators, no trailing zeros ("1234.5", "0", "-3").
QString numberText(double value);

} // namespace krv
