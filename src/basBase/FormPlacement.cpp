/*
 * Places a top-level form at the bottom-right corner or the centre of its screen, or at the
 * bottom-right corner of its owner window, and then passes it to platform::keepOnScreen. Each
 * placement runs under ignoringErrors, so a failure only ends that placement.
 */
#include "basBase/FormPlacement.h"

#include "basBase/Errors.h"
#include "platform/Twips.h"
#include "platform/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace krv {
namespace {
// The form's own screen, else the primary screen; with neither, a fixed 1024 by 768 rectangle, so
// placement still has coordinates to work from.
QRect screenOf(const QWidget *form) {
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
int bottomAllowance(const QWidget *form) {
    return platform::twipsToPixels(375, form->logicalDpiY());
}
} // namespace

void CornerForm(QWidget *form) {
    ignoringErrors([&] {
        const QRect screen = screenOf(form);
        // The frame size includes the title bar. With a 1920x1080 screen at the origin, a 400x300
        // frame and a 25 px allowance, the corner position is (1520, 755).
        const QSize size = form->frameGeometry().size();
        form->move(screen.x() + screen.width() - size.width(),
                   screen.y() + screen.height() - size.height() - bottomAllowance(form));
        platform::keepOnScreen(form);
    });
}

void CenterForm(QWidget *form) {
    ignoringErrors([&] {
        const QRect screen = screenOf(form);
        const QSize size = form->frameGeometry().size();
        // With the same numbers, x is (1920-400)/2 = 760 and y is (1080-300-25)/2 = 377, because
        // integer division truncates 377.5.
        form->move(screen.x() + (screen.width() - size.width()) / 2,
                   screen.y() + (screen.height() - size.height() - bottomAllowance(form)) / 2);
        platform::keepOnScreen(form);
    });
}

void CornerFormOnOwner(QWidget *form) {
    // The parent's top-level window, so a form parented to a child widget still goes to the corner
    // of the whole window.
    const QWidget *owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (!owner) {
        CornerForm(form);
        return;
    }
    ignoringErrors([&] {
        const QRect ownerFrame = owner->frameGeometry();
        const QSize size = form->frameGeometry().size();
        // No bottom allowance here: the corner is the owner's frame, not the screen edge.
        form->move(ownerFrame.x() + ownerFrame.width() - size.width(),
                   ownerFrame.y() + ownerFrame.height() - size.height());
        platform::keepOnScreen(form);
    });
}

} // namespace krv
