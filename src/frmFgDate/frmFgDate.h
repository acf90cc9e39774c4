#pragma once

#include "basBase/Dates.h"
#include "platform/UserInterface.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>

class QLabel;
class QPushButton;
class QToolButton;

namespace krv::platform {
class GridView;
}

namespace krv {

// The calendar: one month as a grid of days; the user steps a month back or forward and
// picks a day with a click or Enter. Between uses the window is only hidden, so the next
// use without a starting date shows the month left on screen; closing it with the close
// box unloads it, and the next use starts again from the current month.
class frmFgDate : public QDialog {
    Q_OBJECT
public:
    explicit frmFgDate(QWidget *parent = nullptr);

    // Shows the calendar modally, first drawn for startDate when one is given (today when
    // it is no date); true when the user picked a day, which is then in DATEPICKED.
    bool PickDate(const QVariant &startDate = QVariant());
    // Draws the month of the date and makes the date's day the current cell.
    void DoCalendar(const QDate &date);
    // The site's date style: the month heading, the date shown and DATEPICKED follow it; the
    // month on view is drawn again in it at once.
    void setDateStyle(const DateStyle &style);
    const DateStyle &dateStyle() const { return m_dateStyle; }
    // Where the calendar tells of its failures: the date style's sink (the session's), else
    // its own console lines.
    UserInterface &ui() const { return m_dateStyle.ui ? *m_dateStyle.ui : m_console; }

    // The last picked date in display form.
    QString DATEPICKED;

    // The window's tag: the picked "YYYY/MM/DD", empty until a pick.
    const QString &tag() const { return m_tag; }
    // The grid's tag: the shown month "YYYY/MM".
    const QString &gridTag() const { return m_gridTag; }
    platform::GridView *fgCal() const { return m_fgCal; }

    // Esc: the same as "離開".
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void ensureLoaded();
    void fgCal_Click();
    void fgCal_KeyDown(int key);
    void pickCurrentCell();
    void imgNext_Click();
    void imgPrev_Click();
    void stepMonths(int months);
    void showLblDate(const QDate &date);
    void cmdExit_Click();
    void sizeGrid(int weekRows);
    void showCurrentCell();
    int tw(double twips) const;

    QToolButton *m_imgPrev = nullptr;
    QToolButton *m_imgNext = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_lblDate = nullptr;
    QPushButton *m_cmdExit = nullptr;
    platform::GridView *m_fgCal = nullptr;
    DateStyle m_dateStyle;
    mutable ConsoleUserInterface m_console;
    QString m_tag;
    QString m_gridTag;
    QDate m_lblDateValue;
    bool m_loaded = false;
};

} // namespace krv
