/*
 * Lays out one month for the calendar grid: calendarMonth derives the first day, length,
 * Sunday-based column of day 1, week rows in use, tag and heading, and dayAt maps a grid cell back
 * to its day.
 */
#include "frmFgDate/CalendarMonth.h"

namespace krv {

int CalendarMonth::dayAt(int row, int column) const {
    if (row < 1 || column < 0 || column > 6)
        return 0;
    // With day 1 on a Wednesday (firstColumn 3), row 1 column 3 gives 0 + 3 - 3 + 1 = 1, while row
    // 1 column 0 gives -2, an empty cell.
    const int day = (row - 1) * 7 + column - firstColumn + 1;
    return day >= 1 && day <= length ? day : 0;
}

CalendarMonth calendarMonth(const QDate &date, const QString &calendarFormat) {
    CalendarMonth month;
    month.first = QDate(date.year(), date.month(), 1);
    month.length = month.first.daysTo(month.first.addMonths(1));
    // Sunday's 7 becomes column 0, so Monday to Saturday keep 1 to 6.
    month.firstColumn = month.first.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    month.weekRows = month.rowOf(month.length) == 6 ? 6 : 5;
    month.tag = month.first.toString(QStringLiteral("yyyy/MM"));
    const bool roc = calendarFormat.startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
    const int year = roc ? date.year() - 1911 : date.year();
    month.heading = QString::number(year) + QStringLiteral("年 ") + QString::number(date.month()) +
                    QStringLiteral("月");
    return month;
}

QDate addMonthsClamped(const QDate &date, int months) {
    // QDate::addMonths already clamps the day to the length of the target month.
    return date.addMonths(months);
}

} // namespace krv
