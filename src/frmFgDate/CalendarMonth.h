#pragma once

#include <QDate>
#include <QString>

namespace krv {

// One month as the calendar window lays it out: seven columns Sunday to Saturday, week rows
// 1 to 6 below the heading row.
struct CalendarMonth {
    QDate first;         // the first day of the month
    int length = 0;      // days in the month
    int firstColumn = 0; // weekday of day 1, Sunday = 0
    int weekRows = 5;    // 6 when the last day falls in row 6, else 5
    QString tag;         // "YYYY/MM"
    QString heading;     // "89年 12月" with an ROC calendar setting, else "2000年 12月"

    int rowOf(int day) const { return 1 + (firstColumn + day - 1) / 7; }
    int columnOf(int day) const { return (firstColumn + day - 1) % 7; }
    // The day shown in a cell, 0 for an empty cell (or the heading row).
    int dayAt(int row, int column) const;
};

CalendarMonth calendarMonth(const QDate &date, const QString &calendarFormat);
// Adds months keeping the day, clamped to the new month's length (31 Jan + 1 = end of Feb).
QDate addMonthsClamped(const QDate &date, int months);

} // namespace krv
