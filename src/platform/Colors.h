#pragma once

#include <QColor>

namespace krv::platform {

// The suite writes colours as &H00BBGGRR& (blue in the high byte): &H0000FFFF& is yellow,
// &H00800000& dark blue.
inline QColor oleColor(quint32 bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

} // namespace krv::platform
