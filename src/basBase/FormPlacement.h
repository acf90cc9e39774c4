#pragma once

class QWidget;

namespace krv {

// Bottom-right corner of the full screen, 375 twips above its bottom edge.
void CornerForm(QWidget *form);
// Centre of the full screen, the same 375 twips kept free at the bottom.
void CenterForm(QWidget *form);
// Bottom-right corner of the window the form belongs to, so that it opens beside what the user
// works on however wide the screen; the full screen's corner for a form without an owner.
void CornerFormOnOwner(QWidget *form);

// Each of them then keeps the form inside the screen's available area: a screen too small for
// the form, or a panel along its edge, never hides the title bar or a part of the form.

} // namespace krv
