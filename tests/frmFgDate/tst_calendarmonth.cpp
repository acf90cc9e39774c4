/*
 * Checks the month-layout helpers behind the date picker. calendarMonth takes any day of a month
 * and a date-style string and gives the month's first weekday column, length, week-row count,
 * heading and tag. rowOf, columnOf and dayAt map between days and grid cells, where row 0 is the
 * heading row and columns run from Sunday at 0 to Saturday at 6. addMonthsClamped steps whole
 * months and pulls the day back when the target month is shorter.
 */
#include "frmFgDate/CalendarMonth.h"

#include <QTest>

using namespace krv;

class TestCalendarMonth : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives some day inside the month, not always the 1st, so the layout must depend only
    // on year and month. weekRows is the count that row heights use and is at least five, while
    // lastRow is where the last day really falls.
    void layout_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("weekRows");
        QTest::addColumn<int>("lastRow");
        // 31 days starting on a Friday reach a sixth row.
        QTest::newRow("Dec 2023 (Fri, 31)") << QDate(2023, 12, 15) << 5 << 31 << 6 << 6;
        // 30 days starting on a Saturday also reach it.
        QTest::newRow("Sep 2018 (Sat, 30)") << QDate(2018, 9, 1) << 6 << 30 << 6 << 6;
        // A non-leap February starting on a Sunday fills four rows; heights still use five.
        QTest::newRow("Feb 2015 (Sun, 28)") << QDate(2015, 2, 10) << 0 << 28 << 5 << 4;
        // 1 February 2024 falls in column 4, so day 29 sits at cell 4+28=32; 32/7 gives week row 5
        // and 32%7 gives column 4.
        QTest::newRow("Feb 2024 leap") << QDate(2024, 2, 29) << 4 << 29 << 5 << 5;
        QTest::newRow("Dec 2000") << QDate(2000, 12, 12) << 5 << 31 << 6 << 6;
    }
    void layout() {
        QFETCH(QDate, date);
        QFETCH(int, firstColumn);
        QFETCH(int, length);
        QFETCH(int, weekRows);
        QFETCH(int, lastRow);
        const CalendarMonth m = calendarMonth(date, QStringLiteral("YYYY/MM/DD"));
        QCOMPARE(m.firstColumn, firstColumn);
        QCOMPARE(m.length, length);
        QCOMPARE(m.weekRows, weekRows);
        // rowOf counts from 1 because row 0 holds the weekday headings. For December 2023, day 31
        // is cell 5+30=35, which is row 35/7+1=6 and column 0.
        QCOMPARE(m.rowOf(length), lastRow);
        QCOMPARE(m.rowOf(1), 1);
        QCOMPARE(m.columnOf(1), firstColumn);
        QCOMPARE(m.dayAt(1, firstColumn), 1);
        QCOMPARE(m.dayAt(m.rowOf(length), m.columnOf(length)), length);
        // Cells before day 1 in the first week, and every cell of the heading row, give 0 from
        // dayAt, meaning no day.
        if (firstColumn > 0)
            QCOMPARE(m.dayAt(1, firstColumn - 1), 0); // before day 1: empty
        QCOMPARE(m.dayAt(0, 3), 0);                   // heading row
        // The tag is always the Gregorian year and month in yyyy/MM form, whatever style string
        // was passed.
        QCOMPARE(m.tag, date.toString(QStringLiteral("yyyy/MM")));
    }

    // The style string decides the heading's year. CC or cc gives the Gregorian year minus 1911
    // (2000 gives 89, 2024 gives 113), and YYYY gives the Gregorian year. The month has no leading
    // zero.
    void heading() {
        QCOMPARE(calendarMonth(QDate(2000, 12, 12), QStringLiteral("CC/MM/DD")).heading,
                 QStringLiteral("89年 12月"));
        QCOMPARE(calendarMonth(QDate(2024, 5, 1), QStringLiteral("cc/mm/dd")).heading,
                 QStringLiteral("113年 5月"));
        QCOMPARE(calendarMonth(QDate(2000, 12, 12), QStringLiteral("YYYY/MM/DD")).heading,
                 QStringLiteral("2000年 12月"));
    }

    // 31 January plus one month gives 28 February in 2023 and 29 February in the leap year 2024;
    // one month past December carries into January of the next year.
    void monthStepsClampTheDay() {
        QCOMPARE(addMonthsClamped(QDate(2023, 1, 31), 1), QDate(2023, 2, 28));
        QCOMPARE(addMonthsClamped(QDate(2024, 1, 31), 1), QDate(2024, 2, 29));
        QCOMPARE(addMonthsClamped(QDate(2024, 3, 31), -1), QDate(2024, 2, 29));
        QCOMPARE(addMonthsClamped(QDate(2024, 12, 15), 1), QDate(2025, 1, 15));
    }
};

QTEST_GUILESS_MAIN(TestCalendarMonth)
#include "tst_calendarmonth.moc"
