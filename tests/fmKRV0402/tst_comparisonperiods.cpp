/*
 * Tests comparisonPeriodFor, which derives a comparison period from a base period under one of
 * three PeriodRule values; the name and caption functions for those rules; and comparisonDatesFor,
 * which reads the base period's two field texts in the session's calendar. Each data function
 * builds rows through a local helper, and each test function checks one row at a time with QFETCH.
 * comparisonDatesFor either fills all four texts or returns a message and the bad field, and it
 * never shows a box itself.
 */
#include "basADODB/Session.h"
#include "common/TestSupport.h"
#include "fmKRV0402/ComparisonPeriods.h"

#include <QTest>

using namespace krv;

// QTest::addColumn<PeriodRule> and QFETCH(PeriodRule, …) need the enum registered as a metatype.
Q_DECLARE_METATYPE(krv::PeriodRule)

namespace {
// An unparsable string gives an invalid QDate, which would make its row fail rather than be
// skipped.
QDate day(const char *iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}
} // namespace

class TestComparisonPeriods : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void periods_data() {
        QTest::addColumn<PeriodRule>("rule");
        QTest::addColumn<QDate>("baseFirst");
        QTest::addColumn<QDate>("baseLast");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // Each row lists the rule, the base period's first and last days, and the expected
        // comparison period's first and last days, all as ISO dates.
        const auto row = [](const char *name, PeriodRule rule, const char *b1, const char *b2,
                            const char *c1, const char *c2) {
            QTest::newRow(name) << rule << day(b1) << day(b2) << day(c1) << day(c2);
        };
        constexpr PeriodRule previous = PeriodRule::PreviousPeriod;
        constexpr PeriodRule year = PeriodRule::PreviousYear;
        constexpr PeriodRule weekday = PeriodRule::PreviousYearWeekday;
        // From the 1st: the same days of the month before, clamped to its length.
        row("month to date", previous, "2024-05-01", "2024-05-15", "2024-04-01", "2024-04-15");
        row("whole month", previous, "2024-05-01", "2024-05-31", "2024-04-01", "2024-04-30");
        row("whole March to whole leap February", previous, "2024-03-01", "2024-03-31",
            "2024-02-01", "2024-02-29");
        row("whole March to whole February", previous, "2023-03-01", "2023-03-31", "2023-02-01",
            "2023-02-28");
        row("whole February to whole January", previous, "2023-02-01", "2023-02-28", "2023-01-01",
            "2023-01-31");
        row("whole April to whole March", previous, "2024-04-01", "2024-04-30", "2024-03-01",
            "2024-03-31");
        row("days past February's end", previous, "2023-03-01", "2023-03-30", "2023-02-01",
            "2023-02-28");
        row("January to December", previous, "2024-01-01", "2024-01-10", "2023-12-01",
            "2023-12-10");
        row("one day, the 1st", previous, "2024-05-01", "2024-05-01", "2024-04-01", "2024-04-01");
        row("a quarter to the quarter before", previous, "2024-04-01", "2024-06-30", "2024-01-01",
            "2024-03-31");
        // Examples where the base starts on the 1st: two months starting on the 1st step back two
        // months, and a whole quarter steps back a quarter. A base ending on a month's last day
        // maps to the last day of the target month, so 06-30 gives 03-31. Otherwise the day is
        // clamped, so 03-30 gives 02-28.
        row("two months to date", previous, "2024-01-01", "2024-02-15", "2023-11-01", "2023-12-15");
        // Any other period: the same number of days just before it.
        row("a week", previous, "2024-05-13", "2024-05-19", "2024-05-06", "2024-05-12");
        row("one day mid-month", previous, "2024-03-15", "2024-03-15", "2024-03-14", "2024-03-14");
        row("across the year", previous, "2024-01-02", "2024-01-08", "2023-12-26", "2024-01-01");
        // Thirty days from 03-02 to 03-31 map to the thirty days just before them. In 2024 that
        // runs from 02-01 through 02-29 to 03-01.
        row("across leap day", previous, "2024-03-02", "2024-03-31", "2024-02-01", "2024-03-01");
        // The same dates a year earlier.
        row("a year earlier", year, "2024-05-01", "2024-05-31", "2023-05-01", "2023-05-31");
        row("29 February to 28", year, "2024-02-01", "2024-02-29", "2023-02-01", "2023-02-28");
        // There is no 2023-02-29, so the leap day clamps to 02-28. Going the other way, 2025-02-28
        // stays 02-28 in 2024 rather than moving to the 29th.
        row("leap day alone", year, "2024-02-29", "2024-02-29", "2023-02-28", "2023-02-28");
        row("into a leap year", year, "2025-02-01", "2025-02-28", "2024-02-01", "2024-02-28");
        // 364 days earlier: weekday on weekday.
        row("a weekday year", weekday, "2024-05-13", "2024-05-19", "2023-05-15", "2023-05-21");
        // Subtracting 364 days keeps the weekday, but across a leap day the dates shift:
        // 2024-03-01 minus 364 days is 2023-03-03.
        row("across leap day, weekday", weekday, "2024-03-01", "2024-03-31", "2023-03-03",
            "2023-04-02");
    }
    void periods() {
        QFETCH(PeriodRule, rule);
        QFETCH(QDate, baseFirst);
        QFETCH(QDate, baseLast);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const ReportPeriod period = comparisonPeriodFor(rule, {baseFirst, baseLast});
        QCOMPARE(period.first, first);
        QCOMPARE(period.last, last);
        // Only the weekday rule promises the same weekday. The year rule moves weekdays, as
        // 2024-05-01 against 2023-05-01 shows.
        if (rule == PeriodRule::PreviousYearWeekday) {
            QCOMPARE(period.first.dayOfWeek(), baseFirst.dayOfWeek());
            QCOMPARE(period.last.dayOfWeek(), baseLast.dayOfWeek());
        }
        // Never overlapping the base, never after it.
        QVERIFY(period.last < baseFirst);
        QVERIFY(period.first <= period.last);
    }

    void namesOnTheCommandLine() {
        // Every rule must round-trip through its name. The lookups below show that matching is
        // exact and case-sensitive, with no prefixes: "previous" and "Previous-Year" both give
        // nullopt.
        for (const PeriodRule rule : kPeriodRules)
            QCOMPARE(periodRuleNamed(periodRuleName(rule)), rule);
        QCOMPARE(periodRuleName(PeriodRule::PreviousPeriod), QStringLiteral("previous-period"));
        QCOMPARE(periodRuleName(PeriodRule::PreviousYear), QStringLiteral("previous-year"));
        QCOMPARE(periodRuleName(PeriodRule::PreviousYearWeekday),
                 QStringLiteral("previous-year-weekday"));
        QCOMPARE(periodRuleNamed(QStringLiteral("previous")), std::nullopt);
        QCOMPARE(periodRuleNamed(QStringLiteral("Previous-Year")), std::nullopt);
        QCOMPARE(periodRuleCaption(PeriodRule::PreviousYearWeekday), QStringLiteral("去年同週日"));
    }

    // The fields' texts in the site's calendar, as typed or as their check left them; a base
    // period that is no period fills nothing and names the field.
    void fieldTexts_data() {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<PeriodRule>("rule");
        QTest::addColumn<QString>("baseFrom");
        QTest::addColumn<QString>("baseTo");
        // An empty filled list means no texts are filled. Otherwise the list holds the base from,
        // base to, comparison from and comparison to texts, in that order.
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QString>("message");
        // badField is 0 when the dates are accepted, 1 for the from field and 2 for the to field.
        QTest::addColumn<int>("badField");
        const auto none = QStringList();
        QTest::newRow("Gregorian")
            << "YYYY/MM/DD" << PeriodRule::PreviousPeriod << "2024/05/01"
            << "2024/05/31" << QStringList{"2024/05/01", "2024/05/31", "2024/04/01", "2024/04/30"}
            << "" << 0;
        // Bare digits and surrounding spaces are accepted and come back in the calendar's slashed
        // form.
        QTest::newRow("digits as typed")
            << "YYYY/MM/DD" << PeriodRule::PreviousYear << "20240201"
            << " 20240229 " << QStringList{"2024/02/01", "2024/02/29", "2023/02/01", "2023/02/28"}
            << "" << 0;
        QTest::newRow("ROC three-digit years")
            << "CC/MM/DD" << PeriodRule::PreviousYear << "115/12/01"
            << "115/12/31" << QStringList{"115/12/01", "115/12/31", "114/12/01", "114/12/31"} << ""
            << 0;
        // In the CC calendar, "1000107" is read as year 100. The comparison year is written as 99,
        // without padding to three digits, and the weekday rule gives 01-08 for 01-07.
        QTest::newRow("ROC across the century of the republic")
            << "CC/MM/DD" << PeriodRule::PreviousYearWeekday << "1000107"
            << "100/01/13" << QStringList{"100/01/07", "100/01/13", "99/01/08", "99/01/14"} << ""
            << 0;
        QTest::newRow("empty base from") << "YYYY/MM/DD" << PeriodRule::PreviousPeriod << ""
                                         << "2024/05/31" << none << "請輸入基準區間的統計日期" << 1;
        QTest::newRow("base to no date")
            << "YYYY/MM/DD" << PeriodRule::PreviousPeriod << "2024/05/01"
            << "2024/13/31" << none << "請輸入基準區間的統計日期" << 2;
        // A reversed period is blamed on the from field.
        QTest::newRow("reversed") << "YYYY/MM/DD" << PeriodRule::PreviousYear << "2024/05/31"
                                  << "2024/05/01" << none << "基準區間的起日晚於迄日" << 1;
    }
    void fieldTexts() {
        QFETCH(QString, calendar);
        QFETCH(PeriodRule, rule);
        QFETCH(QString, baseFrom);
        QFETCH(QString, baseTo);
        QFETCH(QStringList, filled);
        QFETCH(QString, message);
        QFETCH(int, badField);
        test::RecordingUi recorder;
        Session session(recorder);
        session.calendar = calendar;
        const ComparisonDates dates = comparisonDatesFor(rule, baseFrom, baseTo, session);
        QCOMPARE(dates.filled, !filled.isEmpty());
        if (dates.filled)
            QCOMPARE((QStringList{dates.baseFrom, dates.baseTo, dates.cmpFrom, dates.cmpTo}),
                     filled);
        QCOMPARE(dates.message, message);
        QCOMPARE(static_cast<int>(dates.badField), badField);
        // Problems come back only as message and badField, and nothing is shown to the user.
        QVERIFY(recorder.boxes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestComparisonPeriods)
#include "tst_comparisonperiods.moc"
