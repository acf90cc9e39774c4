#pragma once

#include <QAccessible>
#include <QWidget>

namespace krv::platform {

// Gives a plain widget (a window, a panel) the role that screen readers should announce it by,
// where Qt's own choice says nothing: a top-level QWidget is a "filler" to them, not a window.
// Set it before anything asks for the widget's accessibility, which Qt keeps once made.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

// Where status messages are spoken: each announce() makes a notification with the text appear
// on the accessibility bus (a hidden notification shown again), which screen readers speak at
// once wherever the focus is (Orca presents a notification as it shows). It takes no room and
// no input; it speaks only while its window is on the screen.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &text);
    // The last text announced.
    QString text() const { return accessibleName(); }
};

} // namespace krv::platform
