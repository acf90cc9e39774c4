#include "platform/WindowPlace.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace krv::platform {
namespace {

// The window a dialog belongs to, whose place it follows; none for a window of its own.
QWidget *ownerOf(const QWidget *window) {
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

class PlaceKeeper : public QObject {
public:
    explicit PlaceKeeper(QWidget *window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Hide:
            if (!event->spontaneous())
                m_place = m_window->frameGeometry().topLeft() - ownerCorner();
            break;
        case QEvent::Show:
            // Before the window reaches the screen: an explicit place, the frame's, and the
            // top of the stack (without a window manager a window mapped again stays where
            // it was in the stack, under any window raised meanwhile).
            if (!event->spontaneous() && m_place) {
                m_window->move(ownerCorner() + *m_place);
                keepOnScreen(m_window);
                m_window->raise();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPoint ownerCorner() const {
        const QWidget *owner = ownerOf(m_window);
        return owner ? owner->frameGeometry().topLeft() : QPoint();
    }

    QWidget *m_window;
    // Where the frame was left, from the owner's corner (or the screen's).
    std::optional<QPoint> m_place;
};

class FirstPlace : public QObject {
public:
    FirstPlace(QWidget *window, std::function<void()> place)
        : QObject(window), m_place(std::move(place)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!m_placed && watched == parent() && event->type() == QEvent::Show &&
            !event->spontaneous()) {
            m_placed = true;
            m_place();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_place;
    bool m_placed = false;
};

// Every window and dialog that is about to be shown is put inside its screen's free area.
class ScreenGuard : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        // Menus, tooltips and pop-up lists place themselves beside what opened them.
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
            keepOnScreen(widget);
        return false;
    }
};

int clampedStart(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

void keepPlaceBetweenShowings(QWidget *window) {
    new PlaceKeeper(window);
}

void placeOnFirstShowing(QWidget *window, std::function<void()> place) {
    new FirstPlace(window, std::move(place));
}

QPoint placeWithin(const QRect &frame, const QRect &area) {
    return {clampedStart(frame.x(), frame.width(), area.x(), area.width()),
            clampedStart(frame.y(), frame.height(), area.y(), area.height())};
}

void keepOnScreen(QWidget *window) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    if (frame.width() > area.width() || frame.height() > area.height()) {
        // As small as it can be, and no larger than the area leaves room for.
        const QSize decoration = frame.size() - window->size();
        const QSize fitting =
            (area.size() - decoration).boundedTo(window->size()).expandedTo(window->minimumSize());
        if (fitting != window->size()) {
            window->resize(fitting);
            frame = window->frameGeometry();
        }
    }
    const QPoint place = placeWithin(frame, area);
    if (place != frame.topLeft())
        window->move(place);
}

void keepWindowsOnScreen() {
    const QString name = QStringLiteral("krvScreenGuard");
    if (!qApp || qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *guard = new ScreenGuard;
    guard->setObjectName(name);
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
}

} // namespace krv::platform
