#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class QWidget;

namespace krv::platform {

// A window that is only hidden between uses opens again where it was when it was hidden, as
// the user left it, and on top. Left to Qt, a hidden dialog is placed anew at every showing
// (centred over its parent), and under window managers that place the frame, not the window,
// it comes back lower by the height of its title bar. A window with an owner keeps its place
// beside the owner: when the owner has moved since, it comes back where it was relative to it.
void keepPlaceBetweenShowings(QWidget *window);

// The first time the window is shown, place() puts it where it belongs. A window is placed
// best then: its frame (a title bar the platform adds) is known only once it is about to show.
void placeOnFirstShowing(QWidget *window, std::function<void()> place);

// Where a window's frame goes so that it lies inside the area: as near to where it is as
// possible; a frame larger than the area keeps its top-left corner (the title bar) in it.
QPoint placeWithin(const QRect &frame, const QRect &area);

// Moves a window, and shrinks one that can be smaller, so that its frame lies inside the
// available area (without panels and task bars) of its screen.
void keepOnScreen(QWidget *window);

// From now on no window or dialog of the application opens outside the available area of its
// screen, wherever it was put; once for the application object, however often called.
void keepWindowsOnScreen();

} // namespace krv::platform
