#pragma once

class QWidget;

namespace krv::platform {

// A window that is only hidden between uses opens again where it was when it was hidden, as
// the user left it, and on top. Left to Qt, a hidden dialog is placed anew at every showing
// (centred over its parent), and under window managers that place the frame, not the window,
// it comes back lower by the height of its title bar.
void keepPlaceBetweenShowings(QWidget *window);

} // namespace krv::platform
