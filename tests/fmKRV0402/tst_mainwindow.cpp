/*
 * Drives the main window end to end against a SQLite head-office database: date checks, keyboard
 * navigation, the calendar and picker dialogs, the status line, exit handling, screen-reader names
 * and the report buttons. Each test builds its own Fixture, which makes a site, database and
 * message catalogue and a session whose user interface is a RecordingUi. The Fixture's open()
 * replaces the window's preview and end-program hooks with counters, so reports and exits are
 * observed without real windows. Modal dialogs are driven through whenShown, which queues an
 * action before the click that opens the dialog, so the action runs inside that dialog's event
 * loop.
 */
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/MsgCatalogue.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"
#include "basBase/Log.h"
#include "common/AccessibleNames.h"
#include "common/TestSupport.h"
#include "fmKRV0402/ComparisonPeriods.h"
#include "fmKRV0402/DateField.h"
#include "fmKRV0402/DateRules.h"
#include "fmKRV0402/MainWindow.h"
#include "fmKRV0402/ReportKinds.h"
#include "fmMenuDisp/fmMenuDisp.h"
#include "fmStoreDisp/fmStoreDisp.h"
#include "frmFgDate/frmFgDate.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"
#include "platform/GridItemModel.h"
#include "platform/GridView.h"
#include "platform/SettingsStore.h"
#include "platform/StatusPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>

using namespace krv;

// Lets PeriodRule be used as a QTest data column in comparisonPeriodInOneClick_data.
Q_DECLARE_METATYPE(krv::PeriodRule)

namespace {
// Member order matters here. site, recorder and db are declared before session, so they are built
// first and destroyed last. db's initializer already uses site.root(), and the session is
// constructed on the recorder.
struct Fixture {
    explicit Fixture(bool departments = true) : db(QStringLiteral("sqlite"), site.root()) {
        db.createHeadOffice();
        // The KPTYPE rows go in D2 before D1, so the grid's ordering by code can be seen. The
        // OTHER row is a code that must not appear among the departments. The single ordersum row
        // gives store A01 and department D1 a sale of 1000.
        if (departments)
            db.exec({"INSERT INTO xxCode VALUES ('KPTYPE', 'D2', '麵類')",
                     "INSERT INTO xxCode VALUES ('KPTYPE', 'D1', '飯類')",
                     "INSERT INTO xxCode VALUES ('OTHER', 'Z1', '不是部門')",
                     "INSERT INTO ordersum VALUES ('2024-05-02 00:00:00', 'A01', 'D1', '滷肉飯', "
                     "10, 1000)"});
        test::writeCatalogue(site.bin() + "/YGMSG.MDB", {{"ErrorDate", "日期錯誤"}});
        InitGlobal(session);
        InitMsgDB(session);
        // yesterday is written in the session's own date style, because loadAndInitialise compares
        // the heading label with it.
        session.yesterday = DBDateDisp(QDate::currentDate().addDays(-1), session.dateStyle());
        session.userID = QStringLiteral("U01");
        test::openMainConnection(session, db.connectionString());
    }
    // The window that open() returns is declared after the Fixture in each test, so it is
    // destroyed first. Clearing the status hook keeps later messages from reaching that destroyed
    // window.
    ~Fixture() {
        recorder.statusShown = nullptr;
        closeMsgDB(session);
    }
    // The hooks are installed before ensureLoaded, so anything the load step reports already
    // reaches the window.
    std::unique_ptr<MainWindow> open() {
        auto window = std::make_unique<MainWindow>(session);
        window->endProgram = [this] { ++ended; };
        // Instead of showing a preview, the hook records the CSV encoding handed over and whether
        // the window was enabled and the recorder busy at that moment.
        window->showReportPreview = [this, w = window.get()](ReportDocument &report) {
            ++previews;
            previewCsvEncoding = report.csvEncoding;
            enabledDuringPreview = w->isEnabled();
            busyDuringPreview = recorder.busyNow;
        };
        // Routes the recorder's status messages into the window's status line, so statusText()
        // reflects what DispElaMsg shows.
        recorder.statusShown = [w = window.get()](const QString &text) { w->setStatusText(text); };
        window->ensureLoaded();
        window->activateWindow();
        return window;
    }
    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase db;
    Session session{recorder};
    int ended = 0;
    int previews = 0;
    platform::CsvEncoding previewCsvEncoding = platform::CsvEncoding::Utf8;
    // These defaults are the opposite of what the report tests expect, so a preview that never
    // runs cannot pass those checks by accident.
    bool enabledDuringPreview = true;
    bool busyDuringPreview = true;
};

// Runs the action on the modal window that opens next (a picker, a dialog), once its loop is up.
template <class Window> void whenShown(std::function<void(Window *)> action) {
    // The opening call blocks in the dialog's event loop, so a zero-delay timer queued before it
    // fires only once that loop is running.
    QTimer::singleShot(0, [action] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        QVERIFY2(window, "the expected window did not open");
        // As on a desktop, the shown window is the active one and its focus is placed.
        QApplication::setActiveWindow(window);
        action(window);
        if (window->isVisible())
            window->reject(); // whatever the action left open fails below
    });
}

// Grid rows include the heading row. modelRow maps a grid row to its model row, and the click
// lands at the centre of column 1 of that row, as a user's would.
void clickListRow(platform::GridView *view, int gridRow) {
    const QModelIndex index = view->itemModel().index(view->itemModel().modelRow(gridRow), 1);
    QVERIFY(index.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

QString setting(const char *key) {
    return platform::GetSetting(QStringLiteral("KRV"), QStringLiteral("KRV0402"),
                                QLatin1String(key), QStringLiteral("<none>"));
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed once for the run, before any window is built.
    void initTestCase() { platform::installFontSubstitutions(); }

    void loadAndInitialise() {
        Fixture f;
        auto w = f.open();
        QCOMPARE(w->windowTitle(), QStringLiteral("fmKRV0402"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->lblHead0->text(), QStringLiteral("KRV0402"));
        QCOMPARE(w->lblHead1->toolTip(), QStringLiteral("V1.0.0"));
        // The heading carries the fixture's yesterday, in the session's date style.
        QCOMPARE(w->lblHead2->text(), QStringLiteral("營業日:") + f.session.yesterday);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("U01"));
        QCOMPARE(w->statusText(), QStringLiteral("V.1.0.0"));
        QCOMPARE(w->tabPage->currentIndex(), 0);
        QCOMPARE(w->tabPage->tabText(1), QStringLiteral("單品區間"));
        // All three start fields share the default period's first day, and all three end fields
        // share its last day, computed from today's date.
        const ReportPeriod period = defaultReportPeriod(QDate::currentDate());
        for (DateField *field : {w->txtDateB, w->txtDateBB, w->txtDeptDateB})
            QCOMPARE(field->text(), DBDateDisp(period.first, f.session.dateStyle()));
        for (DateField *field : {w->txtDateE, w->txtDateEE, w->txtDeptDateE})
            QCOMPARE(field->text(), DBDateDisp(period.last, f.session.dateStyle()));
        const platform::Grid &dept = w->fgDept->grid();
        // Three rows: the heading plus D1 and D2. The OTHER code is left out.
        QCOMPARE(dept.rows(), 3);
        QCOMPARE(dept.cell(0, 0), QStringLiteral("代碼"));
        QCOMPARE(dept.cell(0, 1), QStringLiteral("部門"));
        QCOMPARE(dept.cell(1, 0), QStringLiteral("D1")); // ordered by code
        QCOMPARE(dept.cell(2, 1), QStringLiteral("麵類"));
        QVERIFY(w->cmdPrintRptC->isEnabled());
        // The store grid starts with its heading row only.
        QCOMPARE(w->fgStore->grid().rows(), 1);
        QCOMPARE(w->fgStore->grid().cell(0, 0), QStringLiteral("店代號")); // not a blank heading
        // First start: both options unchecked, and the change from the design state is stored.
        QVERIFY(!w->chkAutoSave->isChecked());
        QVERIFY(!w->chkRptBDispQty0->isChecked());
        QCOMPARE(setting("chkAutoSave"), QStringLiteral("0"));
        QCOMPARE(setting("chkRptBDispQty0"), QStringLiteral("N"));
        QVERIFY(w->Label7->text().startsWith(
            QStringLiteral("如果選擇[不要保留每一次產生的檔案]，\r\n")));
        // Loading must raise no message box.
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    void storedOptionsComeBack() {
        Fixture f;
        // The settings are saved before open(), so the load step reads them. Each click must save
        // the new state at once, using 1/0 for chkAutoSave and Y/N for chkRptBDispQty0.
        platform::SaveSetting("KRV", "KRV0402", "chkAutoSave", "1");
        platform::SaveSetting("KRV", "KRV0402", "chkRptBDispQty0", "Y");
        auto w = f.open();
        QVERIFY(w->chkAutoSave->isChecked());
        QVERIFY(w->chkRptBDispQty0->isChecked());
        w->chkRptBDispQty0->click();
        QCOMPARE(setting("chkRptBDispQty0"), QStringLiteral("N"));
        w->chkAutoSave->click();
        QCOMPARE(setting("chkAutoSave"), QStringLiteral("0"));
    }

    void noDepartmentsDisablesBandC() {
        Fixture f(false);
        auto w = f.open();
        // Only the heading row is left. Reports B and C are then disabled, while D and E stay
        // usable.
        QCOMPARE(w->fgDept->grid().rows(), 1);
        QVERIFY(!w->cmdPrintRptB->isEnabled());
        QVERIFY(!w->cmdPrintRptC->isEnabled());
        QVERIFY(w->cmdPrintD->isEnabled());
        QVERIFY(w->cmdPrintRptE->isEnabled());
    }

    void enterMovesOnAndSeparates() {
        Fixture f;
        auto w = f.open();
        w->txtDeptDateB->setFocus();
        // Focus changes arrive as window events, so the test waits until the field really holds
        // the focus.
        QVERIFY(QTest::qWaitFor([&] { return w->txtDeptDateB->hasFocus(); }));
        w->txtDeptDateB->clear();
        // Eight digits and Enter: the field is rewritten with the session's separator and the
        // focus moves to the end field. Up and Down then move back and forth between the two
        // fields.
        QTest::keyClicks(w->txtDeptDateB, QStringLiteral("20001212"));
        QTest::keyClick(w->txtDeptDateB, Qt::Key_Return);
        QCOMPARE(w->txtDeptDateB->text(), QStringLiteral("2000/12/12"));
        QVERIFY(!w->txtDeptDateB->hasFocus());
        QVERIFY(w->txtDeptDateE->hasFocus());
        QTest::keyClick(w->txtDeptDateE, Qt::Key_Up);
        QVERIFY(w->txtDeptDateB->hasFocus());
        QTest::keyClick(w->txtDeptDateB, Qt::Key_Down);
        QVERIFY(w->txtDeptDateE->hasFocus());
    }

    void rocDateTypedWithoutSeparators() {
        Fixture f;
        f.session.calendar = QStringLiteral("CC/MM/DD");
        auto w = f.open();
        w->tabPage->setCurrentIndex(1);
        w->txtDateB->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return w->txtDateB->hasFocus(); }));
        w->txtDateB->clear();
        // Under CC/MM/DD, six digits are read as a two-digit year and seven digits as a
        // three-digit year. Each is shown with separators, and Enter moves on.
        QTest::keyClicks(w->txtDateB, QStringLiteral("891212"));
        QTest::keyClick(w->txtDateB, Qt::Key_Return);
        QCOMPARE(w->txtDateB->text(), QStringLiteral("89/12/12"));
        QVERIFY(w->txtDateE->hasFocus());
        w->txtDateE->clear();
        QTest::keyClicks(w->txtDateE, QStringLiteral("1151211"));
        QTest::keyClick(w->txtDateE, Qt::Key_Return);
        QCOMPARE(w->txtDateE->text(), QStringLiteral("115/12/11"));
        QVERIFY(!w->txtDateE->hasFocus());
    }

    // Tab from the first date field walks every control of the page, the store panel and the
    // exit button; a grid is one stop, not a trap for the focus.
    void tabWalksThePage() {
        Fixture f;
        auto w = f.open();
        w->txtDeptDateB->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return w->txtDeptDateB->hasFocus(); }));
        QStringList walked;
        // The walk stops at cmdExit or after 40 steps, so a focus trap fails the comparison
        // instead of hanging the test.
        for (int step = 0; step < 40 && !walked.contains(QStringLiteral("cmdExit")); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        const QStringList expected = {"txtDeptDateE", "cmdPrintRptB",     "cmdPrintRptC",
                                      "cmdPrintD",    "cmdPrintRptE",     "optByAmt",
                                      "fgDept",       "chkSelectAllDept", "chkRptBDispQty0",
                                      "fgStore",      "cmdSelectStore",   "cmdExit"};
        // Only the expected names are kept. Other stops in between do not fail the test, but every
        // expected stop must appear, and in this order.
        QStringList reached = walked;
        reached.removeIf([&](const QString &name) { return !expected.contains(name); });
        QCOMPARE(reached, expected);
    }

    void calendarOnF8AndDoubleClick() {
        Fixture f;
        auto w = f.open();
        int asked = 0;
        // pickDate replaces the calendar. It fills picked and returns whether a date was chosen.
        // Here the first call picks and the second does not.
        w->pickDate = [&](const QDate &, QString &picked) {
            ++asked;
            picked = QStringLiteral("2024/02/29");
            return asked == 1; // the second time the user leaves the calendar
        };
        w->txtDeptDateB->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return w->txtDeptDateB->hasFocus(); }));
        // F8 opens the calendar, and the picked date replaces the text.
        QTest::keyClick(w->txtDeptDateB, Qt::Key_F8);
        QCOMPARE(w->txtDeptDateB->text(), QStringLiteral("2024/02/29"));
        w->txtDeptDateB->setText(QStringLiteral("2024/01/01"));
        QTest::mouseDClick(w->txtDeptDateB, Qt::LeftButton);
        QCOMPARE(asked, 2);
        QCOMPARE(w->txtDeptDateB->text(), QStringLiteral("2024/01/01")); // no pick: unchanged
    }

    // The calendar opens at the date in the field, from the button beside it, Alt+Down, F8 or
    // a double-click, in the site's calendar; an empty field opens it where it was left.
    void calendarOpensAtTheFieldsDate_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("picked");
        QTest::newRow("button") << "button"
                                << "YYYY/MM/DD"
                                << "txtDeptDateB"
                                << "2023/03/14"
                                << "2023/03"
                                << "2023年 3月"
                                << "2023/03/13";
        QTest::newRow("Alt+Down, ROC site") << "Alt+Down"
                                            << "CC/MM/DD"
                                            << "txtDateB"
                                            << "112/03/14"
                                            << "2023/03"
                                            << "112年 3月"
                                            << "112/03/13";
        QTest::newRow("F8, digits as typed") << "F8"
                                             << "YYYY/MM/DD"
                                             << "txtDateEE"
                                             << "20240229"
                                             << "2024/02"
                                             << "2024年 2月"
                                             << "2024/02/28";
        QTest::newRow("double-click") << "double-click"
                                      << "YYYY/MM/DD"
                                      << "txtDeptDateE"
                                      << "1999/12/31"
                                      << "1999/12"
                                      << "1999年 12月"
                                      << "1999/12/30";
        // A fresh window has never shown the calendar, so an empty field opens it at the current
        // month.
        const QDate today = QDate::currentDate();
        QTest::newRow("empty field")
            << "button"
            << "YYYY/MM/DD"
            << "txtDateBB"
            << "" << today.toString("yyyy/MM")
            << QStringLiteral("%1年 %2月").arg(today.year()).arg(today.month()) << QString();
    }
    void calendarOpensAtTheFieldsDate() {
        QFETCH(QString, way);
        QFETCH(QString, calendar);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, month);
        QFETCH(QString, heading);
        QFETCH(QString, picked);
        Fixture f;
        f.session.calendar = calendar;
        auto w = f.open();
        auto *target = w->findChild<DateField *>(field);
        QVERIFY(target);
        // The page holding the field is shown first: txtDept fields are on page 0, and the
        // comparison fields on page 1.
        w->tabPage->setCurrentIndex(field.startsWith(QStringLiteral("txtDept")) ? 0 : 1);
        target->setText(text);
        target->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return target->hasFocus(); }));
        QString shownMonth;
        QString shownHeading;
        QString dayOn;
        // The action is queued before the opening gesture. It records the calendar's month tag,
        // its heading and the day it starts on, then moves one day left and confirms: 2023/03/14
        // becomes 2023/03/13. With no pick expected it returns at once, and whenShown closes the
        // calendar.
        whenShown<frmFgDate>([&](frmFgDate *cal) {
            shownMonth = cal->gridTag();
            shownHeading = cal->findChild<QLabel *>(QStringLiteral("Label1"))->text();
            dayOn = cal->fgCal()->grid().text();
            if (picked.isEmpty())
                return; // left open: closed with Esc
            QTest::keyClick(cal->fgCal(), Qt::Key_Left);
            QTest::keyClick(cal->fgCal(), Qt::Key_Return);
        });
        if (way == u"button")
            QTest::mouseClick(target->calendarButton(), Qt::LeftButton);
        else if (way == u"Alt+Down")
            QTest::keyClick(target, Qt::Key_Down, Qt::AltModifier);
        else if (way == u"F8")
            QTest::keyClick(target, Qt::Key_F8);
        else
            QTest::mouseDClick(target, Qt::LeftButton);
        QCOMPARE(shownMonth, month);
        QCOMPARE(shownHeading, heading);
        // The current day cell shows the day without a leading zero, e.g. 14 for 2023/03/14.
        if (!text.isEmpty())
            QCOMPARE(dayOn, text.right(2).toInt() == 29 ? QStringLiteral("29")
                                                        : QString::number(text.right(2).toInt()));
        // With no pick, the field keeps its text; an empty field stays empty.
        QCOMPARE(target->text(), picked.isEmpty() ? text : picked);
        // The field keeps the focus: Alt+Down did not move on as Down does.
        QCOMPARE(w->focusWidget(), target);
    }

    // The calendar's button says what it does, to the eye and to a screen reader, and takes
    // no stop of its own: Tab and Enter still go from field to field.
    void calendarButtonsBesideTheFields() {
        Fixture f;
        auto w = f.open();
        for (DateField *field : {w->txtDeptDateB, w->txtDeptDateE, w->txtDateB, w->txtDateE,
                                 w->txtDateBB, w->txtDateEE}) {
            QToolButton *button = field->calendarButton();
            QVERIFY(button);
            // The button is a sibling of the field, not a child, so it sits beside the field
            // rather than inside it.
            QCOMPARE(button->parentWidget(), field->parentWidget());
            QCOMPARE(button->accessibleName(), QStringLiteral("開啟月曆"));
            QVERIFY(button->toolTip().contains(QStringLiteral("開啟月曆")));
            QVERIFY(button->toolTip().contains(QStringLiteral("Alt+↓")));
            QVERIFY(button->toolTip().contains(QStringLiteral("F8")));
            QVERIFY(field->toolTip().contains(QStringLiteral("開啟月曆")));
            // NoFocus keeps the button out of the Tab order, so Tab goes straight from
            // txtDeptDateB to txtDeptDateE.
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
        w->txtDeptDateB->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return w->txtDeptDateB->hasFocus(); }));
        QTest::keyClick(w->txtDeptDateB, Qt::Key_Tab);
        QVERIFY(w->txtDeptDateE->hasFocus());
        // Beside its field, on the same line.
        w->show();
        const QRect fieldPlace = w->txtDeptDateB->geometry();
        const QRect buttonPlace = w->txtDeptDateB->calendarButton()->geometry();
        QVERIFY(buttonPlace.left() >= fieldPlace.right());
        QVERIFY(buttonPlace.left() - fieldPlace.right() < fieldPlace.height());
        QVERIFY(buttonPlace.center().y() - fieldPlace.center().y() <= 2);
    }

    // The comparison fields reformat a refused date or empty seven digits, while the department
    // field keeps the typed text and has its own message.
    void refusedCheckKeepsFocus_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QString>("message");
        QTest::newRow("comparison field reformats") << "txtDateBB"
                                                    << "20001312"
                                                    << "2000/13/12"
                                                    << "日期錯誤";
        QTest::newRow("comparison field, 7 digits") << "txtDateB"
                                                    << "2000121"
                                                    << ""
                                                    << "日期錯誤";
        QTest::newRow("department field keeps the text") << "txtDeptDateE"
                                                         << "20001312"
                                                         << "20001312"
                                                         << "日期格式錯誤";
    }
    void refusedCheckKeepsFocus() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, textAfter);
        QFETCH(QString, message);
        Fixture f;
        auto w = f.open();
        auto *edit = w->findChild<DateField *>(field);
        QVERIFY(edit);
        w->tabPage->setCurrentIndex(field.startsWith(QLatin1String("txtDept")) ? 0 : 1);
        edit->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        edit->clear();
        QTest::keyClicks(edit, typed);
        // Tab out of a refused field must leave the focus in it, with the whole text selected,
        // ready to be typed over.
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), textAfter);
        QCOMPARE(edit->selectedText(), textAfter);
        // The refusal goes both to the recorder and to the window's status line.
        QCOMPARE(f.recorder.statuses.last(), message);
        QCOMPARE(w->statusText(), message);
        // While the text is still no date, a click on a report button is swallowed: the focus
        // stays and the report does not run. (A field the check emptied lets the focus go.)
        if (!textAfter.isEmpty()) {
            QTest::mouseClick(w->cmdPrintRptC, Qt::LeftButton);
            QVERIFY(edit->hasFocus());
            QCOMPARE(f.previews, 0);
        }
        // Blanking the field is accepted, and the field's message goes with the mistake.
        edit->clear();
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(!edit->hasFocus());
        // Leaving the blanked field clears the status line, since the message there was this
        // field's.
        QCOMPARE(w->statusText(), QString());
    }

    // A message written after the field's own is not the field's to clear.
    void correctedFieldLeavesOtherMessages() {
        Fixture f;
        auto w = f.open();
        w->txtDeptDateB->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return w->txtDeptDateB->hasFocus(); }));
        w->txtDeptDateB->setText(QStringLiteral("2024/13/01"));
        QTest::keyClick(w->txtDeptDateB, Qt::Key_Tab);
        QCOMPARE(w->statusText(), QStringLiteral("日期格式錯誤"));
        // A message set after the field's refusal must survive the field being corrected.
        w->setStatusText(QStringLiteral("請選擇要統計的分店"));
        w->txtDeptDateB->setText(QStringLiteral("2024/12/01"));
        QTest::keyClick(w->txtDeptDateB, Qt::Key_Tab);
        QVERIFY(!w->txtDeptDateB->hasFocus());
        QCOMPARE(w->statusText(), QStringLiteral("請選擇要統計的分店"));
    }

    void exitButtonAndStatusBarDoNotValidate() {
        Fixture f;
        auto w = f.open();
        w->tabPage->setCurrentIndex(1);
        w->txtDateB->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return w->txtDateB->hasFocus(); }));
        w->txtDateB->setText(QStringLiteral("2000/13/12"));
        // The queued No answers the exit question. The invalid date in txtDateB is not checked on
        // the way, so no date message is recorded.
        f.recorder.answers.push_back(BoxAnswer::No);
        QTest::mouseClick(w->cmdExit, Qt::LeftButton);
        QCOMPARE(f.recorder.boxes.size(), 1);
        QCOMPARE(f.recorder.boxes.first().text, QStringLiteral("確定要離開嗎?"));
        QVERIFY(!f.recorder.statuses.contains(QStringLiteral("日期錯誤")));
        QCOMPARE(f.ended, 0);
    }

    void exitQuestion() {
        Fixture f;
        auto w = f.open();
        w->setStatusText(QStringLiteral("請輸入統計日期"));
        // Answers are used in order: No for the first click and Yes for the second, which then
        // reaches endProgram.
        f.recorder.answers = {BoxAnswer::No, BoxAnswer::Yes};
        w->cmdExit->click();
        // The message set above is gone by the time the question is shown.
        QCOMPARE(w->statusText(), QString()); // cleared before the question
        QCOMPARE(f.recorder.boxes.last().icon, BoxIcon::Information);
        QCOMPARE(f.recorder.boxes.last().buttons, BoxButtons::YesNo);
        QCOMPARE(f.ended, 0);
        QVERIFY(w->isVisible());
        w->cmdExit->click();
        QCOMPARE(f.ended, 1);
    }

    void closeRequest() {
        Fixture f;
        auto w = f.open();
        w->setStatusText(QStringLiteral("x"));
        f.recorder.answers = {BoxAnswer::No};
        // Closing the window asks the same question. No refuses the close and also clears the
        // status line.
        QVERIFY(!w->close()); // the answer No keeps the window open
        QVERIFY(w->isVisible());
        QCOMPARE(w->statusText(), QString());
        QCOMPARE(f.recorder.boxes.size(), 1);
        // With the exit button disabled, close() goes through without asking, and endProgram is
        // still not called.
        w->cmdExit->setEnabled(false);
        QVERIFY(w->close()); // no question while the exit button is disabled
        QCOMPARE(f.recorder.boxes.size(), 1);
        QCOMPARE(f.ended, 0);
    }

    // A long message, such as the comparison's with the workbook's path and its running
    // number, is shown whole on more lines; a short one takes one line again.
    void statusShowsAMessageWhole() {
        Fixture f;
        auto w = f.open();
        // The one-line height and the window height are taken first, so they can be compared after
        // the long message and again after the short one.
        const int oneLine = w->elaMsg->height();
        const int windowHeight = w->height();
        const QString message =
            QStringLiteral("已存檔，但無法開啟 (沒有可以開啟這種檔案的程式): ") + f.site.root() +
            QStringLiteral("/bin/../Report/20261214期間單品銷售比較表_01.xls");
        DispElaMsg(f.session.ui(), message, 0);
        QApplication::processEvents();
        QCOMPARE(w->statusText(), message);
        // The text area is the caption's contents rect less 2 pixels on each side and 1 at top and
        // bottom. The message, wrapped anywhere in that width, must fit in its height.
        const QRect text = w->elaMsg->contentsRect().adjusted(2, 1, -2, -1);
        const QRect needed =
            QFontMetrics(w->elaMsg->font())
                .boundingRect(QRect(0, 0, text.width(), 10000), Qt::TextWrapAnywhere, message);
        // This guards the test itself: a message that fits on one line would test no wrapping.
        QVERIFY2(needed.height() > QFontMetrics(w->elaMsg->font()).height(),
                 "the message fits one line: make it longer");
        QVERIFY2(text.height() >= needed.height(),
                 qPrintable(QStringLiteral("%1 px for %2 px of lines")
                                .arg(text.height())
                                .arg(needed.height())));
        QVERIFY(w->elaMsg->captionLines() >= 2);
        // The window keeps its size: the pages give the room.
        QCOMPARE(w->height(), windowHeight);
        DispElaMsg(f.session.ui(), QStringLiteral("列印完成!!"), 0);
        QApplication::processEvents();
        QCOMPARE(w->elaMsg->captionLines(), 1);
        QCOMPARE(w->elaMsg->height(), oneLine);
    }

    // What the last action said goes when the next one starts, whether or not that one ends
    // with a message of its own.
    void statusClearedWhenAnActionStarts_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("comparison, item picker cancelled") << "comparison";
        QTest::newRow("store picker cancelled") << "stores";
        QTest::newRow("comparison period filled") << "period";
    }
    void statusClearedWhenAnActionStarts() {
        QFETCH(QString, action);
        Fixture f;
        auto w = f.open();
        w->selectMenuItems = [](QStringList &) { return false; };
        w->selectStores = [](platform::Grid &) { return false; };
        DispElaMsg(f.session.ui(), QStringLiteral("已存檔: 20261214期間單品銷售比較表.xls"), 0);
        QVERIFY(!w->statusText().isEmpty());
        if (action == u"comparison")
            w->cmdEXECMenuItem->click();
        else if (action == u"stores")
            w->cmdSelectStore->click();
        else
            w->periodButton(PeriodRule::PreviousYear)->click();
        QCOMPARE(w->statusText(), QString());
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    // One click beside the comparison's fields fills all four from the base period.
    void comparisonPeriodInOneClick_data() {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<PeriodRule>("rule");
        QTest::addColumn<QString>("baseFrom");
        QTest::addColumn<QString>("baseTo");
        QTest::addColumn<QStringList>("fields");
        // PreviousPeriod moves back by the base period's span: all of March gives 1 to 29
        // February, and 13 to 19 May gives 6 to 12 May. PreviousYear keeps the calendar days, so
        // 29 February 2024 becomes 28 February 2023. PreviousYearWeekday keeps the weekdays, going
        // back 364 days, so 115/12/07 to 13 becomes 114/12/08 to 14. Typed digits such as 20240201
        // are reformatted in the base fields as well.
        QTest::newRow("上期, a month")
            << "YYYY/MM/DD" << PeriodRule::PreviousPeriod << "2024/03/01"
            << "2024/03/31" << QStringList{"2024/03/01", "2024/03/31", "2024/02/01", "2024/02/29"};
        QTest::newRow("上期, a week")
            << "YYYY/MM/DD" << PeriodRule::PreviousPeriod << "2024/05/13"
            << "2024/05/19" << QStringList{"2024/05/13", "2024/05/19", "2024/05/06", "2024/05/12"};
        QTest::newRow("去年同期, leap day")
            << "YYYY/MM/DD" << PeriodRule::PreviousYear << "20240201"
            << "20240229" << QStringList{"2024/02/01", "2024/02/29", "2023/02/01", "2023/02/28"};
        QTest::newRow("去年同週日, ROC site")
            << "CC/MM/DD" << PeriodRule::PreviousYearWeekday << "115/12/07"
            << "115/12/13" << QStringList{"115/12/07", "115/12/13", "114/12/08", "114/12/14"};
    }
    void comparisonPeriodInOneClick() {
        QFETCH(QString, calendar);
        QFETCH(PeriodRule, rule);
        QFETCH(QString, baseFrom);
        QFETCH(QString, baseTo);
        QFETCH(QStringList, fields);
        Fixture f;
        f.session.calendar = calendar;
        auto w = f.open();
        w->tabPage->setCurrentIndex(1);
        w->txtDateB->setText(baseFrom);
        w->txtDateE->setText(baseTo);
        QPushButton *button = w->periodButton(rule);
        QVERIFY(button);
        // The button's caption comes from periodRuleCaption, and its screen-reader name adds the
        // comparison field prefix to it.
        QCOMPARE(button->text(), periodRuleCaption(rule));
        QCOMPARE(button->accessibleName(), QStringLiteral("對比區間：") + periodRuleCaption(rule));
        QVERIFY(!button->toolTip().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE((QStringList{w->txtDateB->text(), w->txtDateE->text(), w->txtDateBB->text(),
                              w->txtDateEE->text()}),
                 fields);
        QVERIFY(f.recorder.boxes.isEmpty());
        // What was filled is what the comparison reads.
        const ComparisonInputs inputs = w->comparisonInputs();
        QCOMPARE((QStringList{inputs.dateB, inputs.dateE, inputs.dateBB, inputs.dateEE}), fields);
    }

    // By keyboard: from the comparison's last field, Tab reaches the choices and Space takes
    // one. A base period that is no period fills nothing, says why and puts the focus there.
    void comparisonPeriodByKeyboardAndRefused() {
        Fixture f;
        auto w = f.open();
        w->tabPage->setCurrentIndex(1);
        w->txtDateB->setText(QStringLiteral("2024/05/01"));
        w->txtDateE->setText(QStringLiteral("2024/05/15"));
        w->txtDateEE->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return w->txtDateEE->hasFocus(); }));
        // Tab from txtDateEE lands on the PreviousPeriod button, and Space takes it. A base of 1
        // to 15 May gives 1 to 15 April.
        QTest::keyClick(w->txtDateEE, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->periodButton(PeriodRule::PreviousPeriod));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(w->txtDateBB->text(), QStringLiteral("2024/04/01"));
        QCOMPARE(w->txtDateEE->text(), QStringLiteral("2024/04/15"));

        // A start after the end fills nothing: the comparison fields keep April, and the focus
        // goes to the start field. An empty end field in the next step sends the focus to the end
        // field instead.
        w->txtDateB->setText(QStringLiteral("2024/05/31"));
        w->periodButton(PeriodRule::PreviousYear)->click();
        QCOMPARE(f.recorder.statuses.last(), QStringLiteral("基準區間的起日晚於迄日"));
        QCOMPARE(w->statusText(), QStringLiteral("基準區間的起日晚於迄日"));
        QVERIFY(QTest::qWaitFor([&] { return w->txtDateB->hasFocus(); }));
        QCOMPARE(w->txtDateBB->text(), QStringLiteral("2024/04/01"));
        w->txtDateE->clear();
        w->periodButton(PeriodRule::PreviousYearWeekday)->click();
        QCOMPARE(w->statusText(), QStringLiteral("請輸入基準區間的統計日期"));
        QVERIFY(QTest::qWaitFor([&] { return w->txtDateE->hasFocus(); }));
        QCOMPARE(w->txtDateEE->text(), QStringLiteral("2024/04/15"));
    }

    void statusClickClears() {
        Fixture f;
        auto w = f.open();
        w->setStatusText(QStringLiteral("列印完成!!"));
        QTest::mouseClick(w->elaMsg, Qt::LeftButton);
        QCOMPARE(w->statusText(), QString());
    }

    void reportCFromItsButton() {
        Fixture f;
        auto w = f.open();
        platform::Grid &stores = w->fgStore->grid();
        // Three grid rows: the heading plus stores A01 and B02. Only A01 has an ordersum row in
        // the fixture.
        stores.setRows(3);
        stores.setTextMatrix(1, 0, QStringLiteral("A01"));
        stores.setTextMatrix(2, 0, QStringLiteral("B02"));
        w->txtDeptDateB->setText(QStringLiteral("2024/05/01"));
        w->txtDeptDateE->setText(QStringLiteral("2024/05/31"));
        w->chkSelectAllDept->setChecked(true);
        w->cmdPrintRptC->click();
        QCOMPARE(f.previews, 1);
        QVERIFY(!f.enabledDuringPreview);
        // The hourglass was the report's work; the preview that follows has the normal pointer.
        QVERIFY(!f.busyDuringPreview);
        QVERIFY(!f.recorder.busyNow);
        QVERIFY(w->isEnabled());
        QCOMPARE(f.recorder.statuses.last(), QStringLiteral("列印完成!!"));
        QCOMPARE(f.previewCsvEncoding, platform::CsvEncoding::Utf8);
        // The expected cells put store A01 in the heading row and department D1 under it, with the
        // 1000 from the fixture's sale. Cell (3,3) must also hold 1000.
        const platform::Grid &list = w->fgList->grid();
        QCOMPARE(list.cell(0, 1), QStringLiteral("A01"));
        QCOMPARE(list.cell(1, 0), QStringLiteral("飯類"));
        QCOMPARE(list.cell(1, 1), QStringLiteral("1000"));
        QCOMPARE(list.cell(3, 3), QStringLiteral("1000"));
        // The site's CSV encoding goes with the preview's "存檔CSV".
        f.session.csvEncoding = platform::CsvEncoding::Codepage950;
        w->cmdPrintRptC->click();
        QCOMPARE(f.previews, 2);
        QCOMPARE(f.previewCsvEncoding, platform::CsvEncoding::Codepage950);
        // A check message also leaves the window usable, without a preview.
        w->txtDeptDateB->clear();
        w->cmdPrintRptC->click();
        QCOMPARE(f.previews, 2);
        QCOMPARE(f.recorder.statuses.last(), QStringLiteral("請輸入統計日期"));
        QVERIFY(w->isEnabled());
        QVERIFY(!f.recorder.busyNow);
    }

    // Reports B and D from their buttons: the preview, the result grids, the window usable
    // again; a failure is reported with the button's tag and shows no preview.
    void reportsBAndDFromTheirButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tag");
        QTest::newRow("B") << "cmdPrintRptB"
                           << "fmKRV0402_cmdPrintRptB_Click";
        QTest::newRow("D") << "cmdPrintD"
                           << "fmKRV0402_cmdPrintD_Click";
    }
    void reportsBAndDFromTheirButtons() {
        QFETCH(QString, button);
        QFETCH(QString, tag);
        Fixture f;
        auto w = f.open();
        platform::Grid &stores = w->fgStore->grid();
        stores.setRows(3);
        stores.setTextMatrix(1, 0, QStringLiteral("A01"));
        stores.setTextMatrix(2, 0, QStringLiteral("B02"));
        w->txtDeptDateB->setText(QStringLiteral("2024/05/01"));
        w->txtDeptDateE->setText(QStringLiteral("2024/05/31"));
        w->chkSelectAllDept->setChecked(true);
        auto *press = w->findChild<QPushButton *>(button);
        QVERIFY(press);
        press->click();
        QCOMPARE(f.previews, 1);
        QVERIFY(!f.enabledDuringPreview);
        QVERIFY(w->isEnabled());
        QCOMPARE(f.recorder.statuses.last(), QStringLiteral("列印完成!!"));
        const platform::Grid &list = w->fgList->grid();
        // The item from the fixture's sale must appear in the list's column 0, searched from grid
        // row 1.
        QVERIFY(list.findRow(QStringLiteral("滷肉飯"), 0, 1) >= 0);
        if (button == u"cmdPrintD")
            QCOMPARE(w->fgSum->grid().cell(2, 1), QStringLiteral("總計"));

        // Dropping ordersum makes the report fail. The failure must raise a box naming the
        // button's handler tag and show no new preview, and the window must end enabled and not
        // busy.
        f.db.exec("DROP TABLE ordersum");
        press->click();
        QCOMPARE(f.previews, 1);
        QVERIFY(f.recorder.boxes.last().text.contains(tag));
        QVERIFY(w->isEnabled());
        QVERIFY(!f.recorder.busyNow);
    }

    // The comparison, as a user runs it again and again without restarting: the menu picker
    // takes input every time, Enter confirms the marked items, and each run writes its
    // workbook (the day's name, then the running numbers).
    void comparisonRunsAgainAndAgain() {
        Fixture f;
        // One menu type with two items in D1 gives the picker a type row followed by two item
        // rows.
        f.db.exec({"INSERT INTO menutype VALUES (1, '飯類', NULL)",
                   "INSERT INTO menuitem VALUES (11, '滷肉飯', 'C11', 'D1', NULL, NULL, 1)",
                   "INSERT INTO menuitem VALUES (12, '排骨飯', 'C12', 'D1', NULL, NULL, 1)"});
        QStringList opened;
        // opener stands in for opening the written workbook: it records each path and reports
        // success.
        f.recorder.opener = [&](const QString &path) {
            opened << path;
            return true;
        };
        auto w = f.open();
        w->fgStore->grid().addItem(QStringLiteral("A01"));
        w->txtDateB->setText(QStringLiteral("2024/05/01"));
        w->txtDateE->setText(QStringLiteral("2024/05/31"));
        for (int run = 0; run < 3; ++run) {
            bool pickerUsable = false;
            fmMenuDisp *shown = nullptr;
            whenShown<fmMenuDisp>([&](fmMenuDisp *picker) {
                shown = picker;
                pickerUsable = picker->isEnabled() && picker->fgList()->isEnabled();
                if (run == 0) {
                    clickListRow(picker->fgList(), 1); // opens the type
                } else {
                    // The items of the run before come back marked, their type open.
                    const int before = 2 + (run - 1) % 2;
                    QVERIFY(picker->listGrid().isSelected(before));
                    clickListRow(picker->fgList(), before);
                }
                clickListRow(picker->fgList(), 2 + run % 2);
                QTest::keyClick(picker->fgList(), Qt::Key_Return);
                // Enter confirms the marks and must close the picker before the action returns.
                QVERIFY(!picker->isVisible());
            });
            w->cmdEXECMenuItem->click();
            QVERIFY2(pickerUsable, qPrintable(QStringLiteral("run %1").arg(run + 1)));
            // The window's own picker, the same one each time.
            QCOMPARE(shown, &w->menuPicker());
            QVERIFY(w->isEnabled());
            QCOMPARE(opened.size(), run + 1);
            QVERIFY(!f.recorder.busyNow);
            // The list heading names the single item marked in that run, alternating between the
            // two items.
            QCOMPARE(w->fgList->grid().cell(1, 0),
                     QStringLiteral("單品：") + (run % 2 ? "排骨飯" : "滷肉飯"));
        }
        // The opener is cleared before the opened list it captures goes out of scope.
        f.recorder.opener = {};
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QStringList names;
        for (const QString &path : opened)
            names << QFileInfo(path).fileName();
        QCOMPARE(names,
                 (QStringList{day + "期間單品銷售比較表.xls", day + "期間單品銷售比較表_01.xls",
                              day + "期間單品銷售比較表_02.xls"}));
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    // The window and every control the keyboard reaches tell a screen reader what they are;
    // the date fields and the grids, which have no caption of their own, by their purpose.
    void namedForScreenReaders() {
        Fixture f;
        auto w = f.open();
        QCOMPARE(test::accessibleRole(w.get()), QAccessible::Window);
        QCOMPARE(test::accessibleName(w.get()), QStringLiteral("區間產品銷售比較表"));
        QCOMPARE(w->windowTitle(), QStringLiteral("fmKRV0402"));
        // unnamedReachableControls lists the controls the keyboard reaches that have no
        // screen-reader name. Empty means every one of them has a name.
        QCOMPARE(test::unnamedReachableControls(w.get()), QStringList());
        const std::pair<QWidget *, const char *> names[] = {
            {w->txtDeptDateB, "統計日期 起"},
            {w->txtDeptDateE, "統計日期 迄"},
            {w->txtDateB, "基準區間 起"},
            {w->txtDateE, "基準區間 迄"},
            {w->txtDateBB, "對比區間 起"},
            {w->txtDateEE, "對比區間 迄"},
            {w->fgDept, "部門"},
            {w->fgStore, "分店"},
            {w->fgList, "統計結果"},
            {w->fgSum, "統計合計"},
            {w->cmdExit, "Z結束"},
            {w->chkSelectAllDept, "選擇全部的部門"},
        };
        for (const auto &[widget, name] : names)
            QCOMPARE(test::accessibleName(widget), QString::fromUtf8(name));
        // The status line is a status bar named by the message it shows.
        QCOMPARE(test::accessibleRole(w->elaMsg), QAccessible::StatusBar);
        // Setting a message renames the status bar for a screen reader.
        w->setStatusText(QStringLiteral("作業已取消"));
        QCOMPARE(test::accessibleName(w->elaMsg), QStringLiteral("作業已取消"));
    }

    // Alt and a letter press the report buttons, 選擇分店 and the comparison, while their
    // captions stay as they are; a button on a page not shown takes no key.
    void altKeysPressTheButtons_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("pressed");
        // One row per report kind, on page 0: Alt plus the kind's letter presses the kind's
        // button.
        for (const ReportKind &kind : reportKinds())
            QTest::newRow(qPrintable(kind.buttonName))
                << 0 << kind.buttonName << int(Qt::Key(kind.letter.unicode())) << true;
        QTest::newRow("cmdSelectStore") << 0 << "cmdSelectStore" << int(Qt::Key_S) << true;
        QTest::newRow("cmdSelectStore, page 1") << 1 << "cmdSelectStore" << int(Qt::Key_S) << true;
        QTest::newRow("cmdEXECMenuItem") << 1 << "cmdEXECMenuItem" << int(Qt::Key_M) << true;
        QTest::newRow("cmdEXECMenuItem, page 0")
            << 0 << "cmdEXECMenuItem" << int(Qt::Key_M) << false;
        QTest::newRow("cmdPrintRptB, page 1") << 1 << "cmdPrintRptB" << int(Qt::Key_B) << false;
    }
    void altKeysPressTheButtons() {
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(bool, pressed);
        Fixture f;
        auto w = f.open();
        // The window is made the active one so the Alt shortcut reaches it.
        QApplication::setActiveWindow(w.get());
        w->tabPage->setCurrentIndex(page);
        auto *target = w->findChild<QPushButton *>(button);
        QVERIFY(target);
        const QString caption = target->text();
        // The caption has no ampersand, so the Alt letter is not a mnemonic written into the text.
        QVERIFY(!caption.contains(u'&'));
        int clicks = 0;
        connect(target, &QPushButton::clicked, target, [&clicks] { ++clicks; });
        // A picker the button opens is left at once.
        bool pickerShown = false;
        // Every 20 ms the timer rejects any modal dialog that is open. A picker opened by the
        // press therefore does not block the test, and is recorded.
        QTimer watch;
        connect(&watch, &QTimer::timeout, &watch, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                pickerShown = true;
                dialog->reject();
            }
        });
        watch.start(20);
        QTest::keyClick(w.get(), Qt::Key(key), Qt::AltModifier);
        // A press that should happen is waited for. For one that must not happen, the test waits
        // 300 ms before checking that no click came.
        if (pressed)
            QTRY_COMPARE(clicks, 1);
        else
            QTest::qWait(300);
        QCOMPARE(clicks, pressed ? 1 : 0);
        QCOMPARE(target->text(), caption);
        QCOMPARE(pickerShown,
                 pressed && (button == u"cmdSelectStore" || button == u"cmdEXECMenuItem"));
    }

    // The store picker opens on the stores chosen, marked; X取消 leaves the main list as it was
    // (where the picker used to empty it first), OK makes it the marks in list order.
    void storePickerKeepsTheChoiceUnlessConfirmed() {
        Fixture f;
        f.db.exec({"INSERT INTO store VALUES ('A01', '01', 1, '1')",
                   "INSERT INTO store VALUES ('B01', '02', 1, '1')",
                   "INSERT INTO store VALUES ('B02', '02', 2, '1')"});
        auto w = f.open();
        platform::Grid &stores = w->fgStore->grid();
        // The stores are added B02 first, so the main list's own order can be told apart from the
        // picker's list order.
        for (const char *id : {"B02", "A01"})
            stores.addItem(QString::fromLatin1(id));
        const auto chosen = [&] {
            QStringList ids;
            for (int r = 1; r < stores.rows(); ++r)
                ids << stores.cell(r, 0);
            return ids;
        };
        QStringList marked;
        whenShown<fmStoreDisp>([&](fmStoreDisp *picker) {
            // The picker marks the chosen stores in its own list order, A01 before B02.
            marked = picker->list().chosenStoreIDs();
            clickListRow(picker->fgList(), picker->fgList()->grid().findRow("B01", -1, 1));
            QTest::mouseClick(picker->cmdCancel(), Qt::LeftButton);
        });
        w->cmdSelectStore->click();
        QCOMPARE(marked, (QStringList{"A01", "B02"}));
        QCOMPARE(chosen(), (QStringList{"B02", "A01"}));
        whenShown<fmStoreDisp>([&](fmStoreDisp *picker) {
            clickListRow(picker->fgList(), picker->fgList()->grid().findRow("B01", -1, 1));
            QTest::keyClick(picker->fgList(), Qt::Key_Return);
        });
        w->cmdSelectStore->click();
        // Confirming with Enter rebuilds the main list from the marks in the picker's order, which
        // puts B01 between A01 and B02.
        QCOMPARE(chosen(), (QStringList{"A01", "B01", "B02"}));
    }

    // The pickers and the calendar open again where the user left them, however often.
    void dialogsReopenWhereLeft_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("store picker") << "fmStoreDisp";
        QTest::newRow("menu picker") << "fmMenuDisp";
        QTest::newRow("calendar") << "frmFgDate";
    }
    void dialogsReopenWhereLeft() {
        QFETCH(QString, dialog);
        Fixture f;
        f.db.exec("INSERT INTO store VALUES ('A01', '01', 1, '1')");
        auto w = f.open();
        w->fgStore->grid().addItem(QStringLiteral("A01"));
        // Each dialog is opened the way a user would: the store button, the menu button, or a
        // double-click on a date field.
        const auto open = [&] {
            if (dialog == u"fmStoreDisp")
                w->cmdSelectStore->click();
            else if (dialog == u"fmMenuDisp")
                w->cmdEXECMenuItem->click();
            else
                QTest::mouseDClick(w->txtDeptDateB, Qt::LeftButton);
        };
        // Towards the middle of the screen: a window dragged partly off the screen would come
        // back inside it.
        QPoint dragged;
        QList<QPoint> places;
        // Three showings: the first is dragged, the second must open where the drag left it, and
        // the third must open at that place again.
        for (int showing = 0; showing < 3; ++showing) {
            whenShown<QDialog>([&](QDialog *window) {
                QCOMPARE(window->objectName(), dialog);
                places << window->frameGeometry().topLeft();
                if (showing == 0) {
                    // The user drags the window by its title bar.
                    const QPoint middle = window->screen()->availableGeometry().center();
                    const QPoint centre = window->frameGeometry().center();
                    // The offset is 37 pixels across and 23 down or up, each pointing toward the
                    // screen's middle.
                    dragged = QPoint(centre.x() < middle.x() ? 37 : -37,
                                     centre.y() < middle.y() ? 23 : -23);
                    const QPoint target = places.last() + dragged;
                    window->windowHandle()->setFramePosition(target);
                    // The test waits until the window system reports the move, before the dialog
                    // is closed.
                    QTRY_COMPARE(window->frameGeometry().topLeft(), target);
                }
                QTest::keyClick(window, Qt::Key_Escape);
            });
            open();
        }
        QCOMPARE(places.size(), 3);
        // The second showing opens at the dragged place, and the third opens at the same place
        // again.
        QCOMPARE(places[1], places[0] + dragged);
        QCOMPARE(places[2], places[1]);
    }

    void departmentSelectionReachesReport() {
        Fixture f;
        auto w = f.open();
        platform::GridView *view = w->fgDept;
        view->selectRow(1); // model row 1 = grid row 2 (D2)
        // The inputs list the two departments without the heading row, each with its selected
        // flag, and carry the window's session.
        const DeptReportInputs inputs = w->deptReportInputs();
        QCOMPARE(inputs.departments.size(), 2);
        QVERIFY(!inputs.departments[0].selected);
        QVERIFY(inputs.departments[1].selected);
        QCOMPARE(inputs.departments[1].code, QStringLiteral("D2"));
        QCOMPARE(inputs.session, &f.session);
    }
};

// A full QApplication, since the tests build and show widgets.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
