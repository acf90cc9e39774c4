#pragma once

class QWidget;

namespace krv {

// Bottom-right corner of the full screen, 375 twips above its bottom edge.
void CornerForm(QWidget *form);
// Centre of the full screen, the same 375 twips kept free at the bottom.
void CenterForm(QWidget *form);

} // namespace krv
