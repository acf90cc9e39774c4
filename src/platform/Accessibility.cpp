#include "platform/Accessibility.h"

#include <QAccessibleWidget>

namespace krv::platform {
namespace {

const char *const kRoleProperty = "krvAccessibleRole";

// Asked by Qt for every object whose accessibility is wanted, from its own class up to QObject:
// only the widgets given a role here are answered.
QAccessibleInterface *widgetWithRole(const QString &, QObject *object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void setAccessibleRole(QWidget *widget, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(widgetWithRole);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

Announcer::Announcer(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("announcer"));
    setAccessibleRole(this, QAccessible::Notification);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::announce(const QString &text) {
    // Shown again with its new text: a notification appearing is what screen readers speak.
    // Before its window shows there is nobody to tell, and the window's first showing must not
    // repeat an old message.
    hide();
    setAccessibleName(text);
    if (window()->isVisible())
        show();
}

} // namespace krv::platform
