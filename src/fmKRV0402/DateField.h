#pragma once

#include <QLineEdit>

class QToolButton;

namespace krv {

struct Session;

// One of the main window's date fields: right-aligned, text selected on entry, Enter and Down
// move to the next control, Up to the previous one, a double-click, Alt+Down (as in Qt's date
// edits), the small calendar button beside the field (and F8 where enabled) open the calendar,
// and a check runs before the focus leaves for a control that causes validation; a refused
// check keeps the focus in the field.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    enum class Rule { Comparison, Department };

    // The check reads the text in the session's date style.
    DateField(const QString &name, Rule rule, const QString &validateTag, const Session &session,
              QWidget *parent = nullptr);

    // F8 opens the calendar like a double-click.
    void setCalendarKey(bool on);
    // The button that opens the calendar, made with the field in the same parent; the window
    // lays it out beside the field. It takes no focus: Tab, Enter and the arrows go from field
    // to field as before, and the keyboard has F8 and Alt+Down.
    QToolButton *calendarButton() const { return m_calendarButton; }
    // Runs the check of the field; false when it refuses to let the focus go.
    bool validate();

    // Widgets (and their children) that the focus may move to without the check, such as
    // the exit button and the status bar.
    static void setCausesValidation(QWidget *widget, bool causes);

Q_SIGNALS:
    // The user asked for the calendar (double-click, Alt+Down, the button, F8).
    void calendarRequested();
    // The check passed after it had refused with this message: the message is stale now.
    void messageResolved(const QString &message);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Rule m_rule;
    QString m_validateTag;
    const Session &m_session;
    void showCalendarKeys();
    QToolButton *m_calendarButton = nullptr;
    bool m_calendarKey = false;
    // The message of the last refusal, until the check passes again.
    QString m_message;
};

} // namespace krv
