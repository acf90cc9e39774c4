/*
 * Drives the date-picker dialog frmFgDate through its modal PickDate call, which returns only once
 * the dialog has closed. Each test therefore queues its clicks and keys with whileOpen, calls
 * PickDate, and afterwards checks the return value, DATEPICKED, the tag and the labels. One dialog
 * made in initTestCase serves every test except rocHeadingWithoutStartingDate, which makes its
 * own. init resets the Gregorian style and m_leftOpen before each test, but the month on view
 * carries over between openings. Cells are located through calendarMonth, so the tests rely on the
 * same layout the dialog draws.
 */
#include "basBase/Dates.h"
#include "common/AccessibleNames.h"
#include "common/TestSupport.h"
#include "frmFgDate/CalendarMonth.h"
#include "frmFgDate/frmFgDate.h"
#include "platform/Grid.h"
#include "platform/GridItemModel.h"
#include "platform/GridView.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace krv;

class TestFrmFgDate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void look();
    void pickByClick();
    void pickByEnter();
    void headerAndEmptyCellsDoNothing();
    void leavingWithoutPick_data();
    void leavingWithoutPick();
    void stepMonthsClampsTheDay_data();
    void stepMonthsClampsTheDay();
    void secondOpeningShowsMonthLeftLastTime();
    void closeBoxStartsOverFromCurrentMonth();
    void rocHeadingAndDisplayForm();
    void rocHeadingWithoutStartingDate();
    void weekRowHeights();
    void namedForScreenReaders();

private:
    void whileOpen(std::function<void()> action);
    void clickDay(int day);
    QString label(const char *name) const {
        return m_cal->findChild<QLabel *>(QLatin1String(name))->text();
    }
    // The Grid behind the view, read in grid rows and cells and in twips, as weekRowHeights
    // compares with the view's pixels.
    platform::Grid &grid() const { return m_cal->fgCal()->grid(); }
    // The site's calendar, the calendar's failures told on the recorder.
    DateStyle style(const QString &calendar) const {
        DateStyle result;
        result.calendar = calendar;
        result.ui = m_recorder.get();
        return result;
    }

    std::unique_ptr<test::TempSite> m_site;
    // Must outlive every DateStyle made by style(), which keeps only its raw pointer.
    std::unique_ptr<test::RecordingUi> m_recorder;
    std::unique_ptr<QWidget> m_owner;
    frmFgDate *m_cal = nullptr;
    // Set when a queued action ended with the dialog still visible, so a test can fail on that
    // instead of waiting forever.
    bool m_leftOpen = false;
};

void TestFrmFgDate::initTestCase() {
    m_site = std::make_unique<test::TempSite>();
    m_recorder = std::make_unique<test::RecordingUi>();
    m_owner = std::make_unique<QWidget>();
    // m_owner is the dialog's parent, so resetting it in cleanupTestCase deletes the dialog; m_cal
    // is only borrowed.
    m_cal = new frmFgDate(m_owner.get());
}

void TestFrmFgDate::cleanupTestCase() {
    m_owner.reset();
}

void TestFrmFgDate::init() {
    m_leftOpen = false;
    // rocHeadingAndDisplayForm and namedForScreenReaders switch to the CC style; this puts every
    // test back on the Gregorian one.
    m_cal->setDateStyle(style(QStringLiteral("YYYY/MM/DD")));
}

// PickDate blocks in a modal loop, so the action is queued on a zero-delay timer that fires inside
// that loop. With m_cal as its context, the timer is dropped if the dialog is deleted.
void TestFrmFgDate::whileOpen(std::function<void()> action) {
    QTimer::singleShot(0, m_cal, [this, action] {
        // Proves the timer fired while the dialog was the active modal widget, not before it
        // opened.
        QCOMPARE(QApplication::activeModalWidget(), m_cal);
        QApplication::setActiveWindow(m_cal);
        action();
        // If the action left the dialog open, hiding it ends the modal loop so that PickDate
        // returns and the test fails on m_leftOpen.
        if (m_cal->isVisible()) {
            m_leftOpen = true;
            m_cal->hide();
        }
    });
}

// Rebuilds the layout of the month on view from gridTag plus day 01 and the dialog's current
// calendar style. It converts the day's grid row to a model row and clicks the centre of that
// cell. For example, January 2024 starts in column 1, so day 5 is cell 1+4=5, which is week row 1,
// column 5.
void TestFrmFgDate::clickDay(int day) {
    const CalendarMonth month = calendarMonth(
        QDate::fromString(m_cal->gridTag() + "/01", "yyyy/MM/dd"), m_cal->dateStyle().calendar);
    platform::GridView *view = m_cal->fgCal();
    const QModelIndex index =
        view->itemModel().index(view->itemModel().modelRow(month.rowOf(day)), month.columnOf(day));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void TestFrmFgDate::look() {
    QCOMPARE(m_cal->windowTitle(), QStringLiteral("選取日期"));
    const auto px = [this](int twips) {
        return platform::twipsToPixels(twips, m_cal->logicalDpiX());
    };
    // The dialog is 7050 by 5145 twips. Each size goes through the same twips-to-pixels conversion
    // at the dialog's DPI, so the checks hold at any screen scale.
    QCOMPARE(m_cal->size(), QSize(px(7050), px(5145)));
    QCOMPARE(m_cal->findChild<QPushButton *>("cmdExit")->text(), QStringLiteral("離開"));
    QCOMPARE(m_cal->findChild<QToolButton *>("imgPrev")->size(), QSize(px(600), px(570)));
    QVERIFY(!m_cal->findChild<QToolButton *>("imgNext")->icon().isNull());
    QCOMPARE(grid().cols(), 7);
    // Seven rows: one heading row and up to six week rows.
    QCOMPARE(grid().rows(), 7);
    QCOMPARE(grid().formatString(), QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六"));
    QCOMPARE(grid().fontName(), QStringLiteral("Times New Roman"));
    QCOMPARE(grid().fontSize(), 15.75);
    // Loaded on today's month.
    QCOMPARE(m_cal->gridTag(), QDate::currentDate().toString("yyyy/MM"));
}

void TestFrmFgDate::pickByClick() {
    // This runs only after PickDate below has opened the dialog on 31 January 2024.
    whileOpen([this] {
        QCOMPARE(m_cal->gridTag(), QStringLiteral("2024/01"));
        QCOMPARE(label("lblDate"), QStringLiteral("2024/01/31"));
        // The first week stays in sight although the current day lies in the fifth.
        QCOMPARE(m_cal->fgCal()->rowViewportPosition(0), 0);
        clickDay(5);
    });
    // The click on day 5 closes the dialog by itself and makes PickDate return true.
    QVERIFY(m_cal->PickDate(QDate(2024, 1, 31)));
    QVERIFY(!m_leftOpen);
    QCOMPARE(m_cal->DATEPICKED, QStringLiteral("2024/01/05"));
    QCOMPARE(m_cal->tag(), QStringLiteral("2024/01/05"));
    QCOMPARE(label("lblDate"), QStringLiteral("2024/01/05"));
}

void TestFrmFgDate::pickByEnter() {
    whileOpen([this] {
        // The starting day is the current cell; one step right is the next day.
        QCOMPARE(grid().text(), QStringLiteral("14"));
        // Right moves the current cell one column, from Tuesday the 14th to Wednesday the 15th in
        // the same week.
        QTest::keyClick(m_cal->fgCal(), Qt::Key_Right);
        QCOMPARE(grid().text(), QStringLiteral("15"));
        // Return on a day cell picks it just as a click does.
        QTest::keyClick(m_cal->fgCal(), Qt::Key_Return);
    });
    // A start that is a text in date form is taken as that date.
    QVERIFY(m_cal->PickDate(QStringLiteral("2023/03/14")));
    QVERIFY(!m_leftOpen);
    QCOMPARE(m_cal->DATEPICKED, QStringLiteral("2023/03/15"));
}

void TestFrmFgDate::headerAndEmptyCellsDoNothing() {
    whileOpen([this] {
        // January 2024 starts on a Monday: the Sunday cell of the first week is empty.
        platform::GridView *view = m_cal->fgCal();
        // Model row 0 is grid row 1, because the grid's heading row is shown as the view's
        // horizontal header and clicked there below.
        const QModelIndex empty = view->itemModel().index(0, 0);
        QVERIFY(grid().textMatrix(1, 0).isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(empty).center());
        QVERIFY(m_cal->isVisible());
        QHeaderView *header = view->horizontalHeader();
        // Clicks five pixels inside the left edge of heading section 3, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
        QVERIFY(m_cal->isVisible());
        QTest::keyClick(view, Qt::Key_Return); // on the empty cell
        QVERIFY(m_cal->isVisible());
        // The tag is still empty, so none of the three attempts above counted as a pick.
        QVERIFY(m_cal->tag().isEmpty());
        QTest::mouseClick(m_cal->findChild<QPushButton *>("cmdExit"), Qt::LeftButton);
    });
    // Seeded before opening, so that the check afterwards proves leaving without a pick does not
    // touch DATEPICKED.
    m_cal->DATEPICKED = QStringLiteral("unchanged");
    QVERIFY(!m_cal->PickDate(QDate(2024, 1, 10)));
    QVERIFY(!m_leftOpen);
    QCOMPARE(m_cal->DATEPICKED, QStringLiteral("unchanged"));
}

void TestFrmFgDate::leavingWithoutPick_data() {
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("離開") << false;
    QTest::newRow("Esc") << true;
}

void TestFrmFgDate::leavingWithoutPick() {
    QFETCH(bool, byEsc);
    // Both ways must close the dialog by themselves; m_leftOpen staying false shows that whileOpen
    // did not have to hide it.
    whileOpen([this, byEsc] {
        if (byEsc)
            QTest::keyClick(m_cal->fgCal(), Qt::Key_Escape);
        else
            QTest::mouseClick(m_cal->findChild<QPushButton *>("cmdExit"), Qt::LeftButton);
    });
    m_cal->DATEPICKED = QStringLiteral("unchanged");
    QVERIFY(!m_cal->PickDate(QDate(2024, 5, 1)));
    QVERIFY(!m_leftOpen);
    QCOMPARE(m_cal->DATEPICKED, QStringLiteral("unchanged"));
}

void TestFrmFgDate::stepMonthsClampsTheDay_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("month");
    // shown is where one month step from start lands, with the day clamped; 31 March 2024 stepped
    // back gives 29 February.
    QTest::newRow("31 Jan 2024 next") << QDate(2024, 1, 31) << "imgNext"
                                      << "2024/02/29"
                                      << "2024/02";
    QTest::newRow("31 Jan 2023 next") << QDate(2023, 1, 31) << "imgNext"
                                      << "2023/02/28"
                                      << "2023/02";
    QTest::newRow("31 Jan 2023 prev") << QDate(2023, 1, 31) << "imgPrev"
                                      << "2022/12/31"
                                      << "2022/12";
    QTest::newRow("31 Mar 2024 prev") << QDate(2024, 3, 31) << "imgPrev"
                                      << "2024/02/29"
                                      << "2024/02";
}

void TestFrmFgDate::stepMonthsClampsTheDay() {
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(QString, shown);
    QFETCH(QString, month);
    QString dayCell;
    // Captures by reference because the queued action writes dayCell, which is read after PickDate
    // returns.
    whileOpen([&] {
        QTest::mouseClick(m_cal->findChild<QToolButton *>(button), Qt::LeftButton);
        QVERIFY(m_cal->isVisible());
        // After the step, the current cell holds the clamped day, so Return picks that day.
        dayCell = grid().text();
        QTest::keyClick(m_cal->fgCal(), Qt::Key_Return);
    });
    QVERIFY(m_cal->PickDate(start));
    QVERIFY(!m_leftOpen);
    QCOMPARE(m_cal->gridTag(), month);
    // Only the day part of shown is compared with the cell text, for example "29" from 2024/02/29.
    QCOMPARE(dayCell, shown.right(2));
    QCOMPARE(m_cal->DATEPICKED, shown);
}

void TestFrmFgDate::secondOpeningShowsMonthLeftLastTime() {
    // Two steps forward from November 2021 leave January 2022 on view. Leaving by the exit button
    // keeps that month for the next opening without a date.
    whileOpen([this] {
        QTest::mouseClick(m_cal->findChild<QToolButton *>("imgNext"), Qt::LeftButton);
        QTest::mouseClick(m_cal->findChild<QToolButton *>("imgNext"), Qt::LeftButton);
        QTest::mouseClick(m_cal->findChild<QPushButton *>("cmdExit"), Qt::LeftButton);
    });
    QVERIFY(!m_cal->PickDate(QDate(2021, 11, 30)));
    QString monthShown;
    whileOpen([&] {
        monthShown = m_cal->gridTag();
        clickDay(1);
    });
    QVERIFY(m_cal->PickDate());
    QVERIFY(!m_leftOpen);
    QCOMPARE(monthShown, QStringLiteral("2022/01"));
    QCOMPARE(m_cal->DATEPICKED, QStringLiteral("2022/01/01"));
}

void TestFrmFgDate::closeBoxStartsOverFromCurrentMonth() {
    // Closing with close() instead of the exit button makes the next opening without a date start
    // on the current month, even though May 2020 was on view.
    whileOpen([this] { m_cal->close(); });
    QVERIFY(!m_cal->PickDate(QDate(2020, 5, 5)));
    QVERIFY(!m_leftOpen);
    QString monthShown;
    whileOpen([&] {
        monthShown = m_cal->gridTag();
        m_cal->close();
    });
    QVERIFY(!m_cal->PickDate());
    QCOMPARE(monthShown, QDate::currentDate().toString("yyyy/MM"));
}

void TestFrmFgDate::rocHeadingAndDisplayForm() {
    m_cal->setDateStyle(style(QStringLiteral("CC/MM/DD")));
    QString heading;
    QString dateShown;
    whileOpen([&] {
        // 2000 in the CC style is year 89 (2000 − 1911), and lblDate shows the start date, 1
        // December, in that form.
        heading = label("Label1");
        dateShown = label("lblDate");
        clickDay(12);
    });
    QVERIFY(m_cal->PickDate(QDate(2000, 12, 1)));
    // The date beside the heading speaks the same calendar.
    QCOMPARE(heading, QStringLiteral("89年 12月"));
    QCOMPARE(dateShown, QStringLiteral("89/12/01"));
    QCOMPARE(m_cal->DATEPICKED, QStringLiteral("89/12/12"));
    QCOMPARE(label("lblDate"), QStringLiteral("89/12/12"));
    // The tags stay Gregorian; stepping goes on from the picked day.
    QCOMPARE(m_cal->tag(), QStringLiteral("2000/12/12"));
    // Stepping forward from the picked 12 December 2000 lands on 12 January 2001, year 90.
    m_cal->findChild<QToolButton *>("imgNext")->click();
    QCOMPARE(label("Label1"), QStringLiteral("90年 1月"));
    QCOMPARE(label("lblDate"), QStringLiteral("90/01/12"));
    m_cal->setDateStyle(style(QStringLiteral("YYYY/MM/DD")));
    // DoCalendar redraws the given date's month without opening the dialog, so the heading is back
    // in the Gregorian form.
    m_cal->DoCalendar(QDate(2000, 12, 1));
    QCOMPARE(label("Label1"), QStringLiteral("2000年 12月"));
}

// A calendar made before the site's style was given (its load draws today's month) shows the
// month in the site's calendar as soon as it has it, also when opened without a date.
void TestFrmFgDate::rocHeadingWithoutStartingDate() {
    QWidget owner;
    // The dialog has a local owner, so it is deleted at the end of this test and leaves m_cal
    // alone.
    frmFgDate *calendar = new frmFgDate(&owner);
    calendar->setDateStyle(style(QStringLiteral("CC/MM/DD")));
    QString heading;
    QString dateShown;
    // whileOpen is not used because it checks m_cal. reject closes this dialog, so PickDate
    // returns false.
    QTimer::singleShot(0, calendar, [&] {
        heading = calendar->findChild<QLabel *>(QStringLiteral("Label1"))->text();
        dateShown = calendar->findChild<QLabel *>(QStringLiteral("lblDate"))->text();
        calendar->reject();
    });
    QVERIFY(!calendar->PickDate());
    const QDate today = QDate::currentDate();
    // The heading's year is the Gregorian year minus 1911 and its month has no leading zero.
    QCOMPARE(heading, QStringLiteral("%1年 %2月").arg(today.year() - 1911).arg(today.month()));
    QCOMPARE(dateShown, DBDateDisp(today, calendar->dateStyle()));
    // The ROC year and a slash come first, matching the CC style.
    QVERIFY(dateShown.startsWith(QString::number(today.year() - 1911) + u'/'));
    // Back to the Gregorian calendar: the month on view follows at once.
    calendar->setDateStyle(style(QStringLiteral("YYYY/MM/DD")));
    QCOMPARE(calendar->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
             QStringLiteral("%1年 %2月").arg(today.year()).arg(today.month()));
}

// Six week rows share the free height by six, every other month by five, even February
// filling only four rows.
void TestFrmFgDate::weekRowHeights() {
    // December 2023 starts on a Friday and has 31 days, so it needs six week rows. February 2015
    // fills only four but is still sized as five.
    m_cal->DoCalendar(QDate(2023, 12, 15));
    // Heights are read from the Grid in twips; row 6 matching row 1 shows that all six rows share
    // the space equally.
    const int six = grid().rowHeight(1);
    QCOMPARE(grid().rowHeight(6), six);
    QCOMPARE(grid().textMatrix(6, 0), QStringLiteral("31"));
    m_cal->DoCalendar(QDate(2015, 2, 10));
    const int five = grid().rowHeight(1);
    QCOMPARE(grid().rowHeight(6), five);
    QVERIFY(grid().textMatrix(5, 0).isEmpty());
    // Both months divide the same free height, so five rows of one and six rows of the other
    // differ only by rounding, less than a twip per row.
    QVERIFY(qAbs(five * 5 - six * 6) < 6);
    QVERIFY(five > six);
    QCOMPARE(grid().colWidth(0), grid().colWidth(6));
    // The seven columns split the 7050-twip width of the form, with rounding leaving less than a
    // twip per column.
    QVERIFY(qAbs(grid().colWidth(0) * 7 - 7050) < 7);
    // The view shows those heights.
    platform::GridView *view = m_cal->fgCal();
    // The view shows the grid's twips converted at the vertical DPI; its row 0 is grid row 1.
    QCOMPARE(view->rowHeight(0), platform::twipsToPixels(five, m_cal->logicalDpiY()));
    // The starting day becomes the current cell. February 2015 starts in column 0, so day 10 is
    // cell 9, which is week row 2, column 2.
    QCOMPARE(grid().row(), 2);
    QCOMPARE(grid().text(), QStringLiteral("10"));
}

// The picture buttons say what they do, and the days are read as the month they belong to,
// whichever month is shown.
void TestFrmFgDate::namedForScreenReaders() {
    QCOMPARE(test::accessibleName(m_cal->findChild<QToolButton *>("imgPrev")),
             QStringLiteral("上個月"));
    QCOMPARE(test::accessibleName(m_cal->findChild<QToolButton *>("imgNext")),
             QStringLiteral("下個月"));
    // Every control that can be reached must have an accessible name.
    QCOMPARE(test::unnamedReachableControls(m_cal), QStringList());
    m_cal->setDateStyle(style(QStringLiteral("CC/MM/DD")));
    m_cal->DoCalendar(QDate(2000, 12, 12));
    // The grid's accessible name is the heading of the month on view and is renewed when the
    // next-month button changes the month.
    QCOMPARE(test::accessibleName(m_cal->fgCal()), QStringLiteral("89年 12月"));
    m_cal->findChild<QToolButton *>("imgNext")->click();
    QCOMPARE(test::accessibleName(m_cal->fgCal()), QStringLiteral("90年 1月"));
    QCOMPARE(test::accessibleRole(m_cal->fgCal()), QAccessible::Table);
}

QTEST_MAIN(TestFrmFgDate)
#include "tst_frmFgDate.moc"
