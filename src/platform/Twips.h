#pragma once

#include <cmath>

namespace krv::platform {

// Positions and sizes are kept in twips (1/1440 inch); widgets and pages convert at their
// own resolution (15 twips to a pixel at 96 dots per inch).
inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kTwipsPerPoint = 20.0;

inline int twipsToPixels(double twips, double dotsPerInch = 96.0) {
    return static_cast<int>(std::lround(twips * dotsPerInch / kTwipsPerInch));
}
inline double pixelsToTwips(double pixels, double dotsPerInch = 96.0) {
    return pixels * kTwipsPerInch / dotsPerInch;
}

} // namespace krv::platform
