#include "platform/WindowPlace.h"

#include <QEvent>
#include <QPoint>
#include <QWidget>

#include <optional>

namespace krv::platform {
namespace {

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
                m_framePosition = m_window->frameGeometry().topLeft();
            break;
        case QEvent::Show:
            // Before the window reaches the screen: an explicit place, the frame's, and the
            // top of the stack (without a window manager a window mapped again stays where
            // it was in the stack, under any window raised meanwhile).
            if (!event->spontaneous() && m_framePosition) {
                m_window->move(*m_framePosition);
                m_window->raise();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *m_window;
    std::optional<QPoint> m_framePosition;
};

} // namespace

void keepPlaceBetweenShowings(QWidget *window) {
    new PlaceKeeper(window);
}

} // namespace krv::platform
