#pragma once

// What screen readers are told about widgets, read through Qt's accessibility interfaces (what
// the accessibility bus hands on), for the widget tests. Header only: it needs QtWidgets, which
// the common test library does not link.

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace krv::test {

inline QAccessibleInterface *accessible(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

inline QString accessibleName(QObject *object) {
    QAccessibleInterface *iface = accessible(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

inline QAccessible::Role accessibleRole(QObject *object) {
    QAccessibleInterface *iface = accessible(object);
    return iface ? iface->role() : QAccessible::NoRole;
}

// The controls of a window that the keyboard can reach (Tab, or Qt's focus by a screen reader)
// but that tell a screen reader no name, as "objectName (class)". Hidden pages of tab panels
// count: their controls are reached by turning the page.
inline QStringList unnamedReachableControls(QWidget *window) {
    QStringList unnamed;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->focusPolicy() == Qt::NoFocus || w->focusProxy() || w->isWindow())
            continue;
        // Hidden by the program, not by a closed page: out of reach.
        bool hidden = false;
        for (QWidget *up = w; up && up != window; up = up->parentWidget())
            if (up->isHidden() && !up->parentWidget()->inherits("QStackedWidget"))
                hidden = true;
        if (hidden)
            continue;
        if (accessibleName(w).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                                     QLatin1String(w->metaObject()->className()));
    }
    return unnamed;
}

} // namespace krv::test
