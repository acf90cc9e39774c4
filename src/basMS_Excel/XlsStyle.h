#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>

namespace krv::xls {

// Sheet limits of the classic workbook format.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
// Longest text a cell can hold.
inline constexpr int kMaxCellText = 32767;

// The spreadsheet application's published constants, as callers pass them.
namespace xl {
inline constexpr int Center = -4108;
inline constexpr int Left = -4131;
inline constexpr int Right = -4152;
inline constexpr int Bottom = -4107;
inline constexpr int None = -4142;
inline constexpr int Continuous = 1;
inline constexpr int Double = -4119;
inline constexpr int Hairline = 1;
inline constexpr int Thin = 2;
inline constexpr int Medium = -4138;
inline constexpr int Thick = 4;
inline constexpr int ColorIndexAutomatic = -4105;
inline constexpr int Solid = 1;
} // namespace xl

enum class HAlign : std::uint8_t {
    General = 0,
    Left = 1,
    Center = 2,
    Right = 3,
    Fill = 4,
    Justify = 5,
    CenterAcross = 6,
    Distributed = 7
};
enum class VAlign : std::uint8_t { Top = 0, Center = 1, Bottom = 2, Justify = 3, Distributed = 4 };

// Line styles as the file stores them.
enum class LineStyle : std::uint8_t {
    None = 0,
    Thin = 1,
    Medium = 2,
    Dashed = 3,
    Dotted = 4,
    Thick = 5,
    Double = 6,
    Hair = 7,
    MediumDashed = 8,
    DashDot = 9,
    MediumDashDot = 10,
    DashDotDot = 11,
    MediumDashDotDot = 12,
    SlantDashDot = 13
};

// The stored line style for the application's (line style, weight) pair; unknown pairs
// give a thin continuous line, xlNone gives no line.
LineStyle lineStyleFor(int xlLineStyle, int xlWeight);

// Colours are indices 1..56 of the default palette; 0 stands for "automatic".
inline constexpr int kAutomaticColor = 0;
inline constexpr int kPaletteSize = 56;
// RGB of palette index 1..56 (0xRRGGBB).
quint32 paletteRgb(int colorIndex);
bool isPaletteIndex(int colorIndex);

struct Border {
    LineStyle style = LineStyle::None;
    int color = kAutomaticColor;
    bool operator==(const Border &) const = default;
};

struct Font {
    QString name = QStringLiteral("新細明體");
    double size = 12.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = kAutomaticColor;
    bool operator==(const Font &) const = default;
};

enum class Fill : std::uint8_t { None = 0, Solid = 1 };

struct CellStyle {
    Font font;
    QString numberFormat = QStringLiteral("General");
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    int rotation = 0;
    int indent = 0;
    bool shrinkToFit = false;
    Border left, right, top, bottom;
    // The file keeps one diagonal line style; when both are drawn, the down line's style wins.
    Border diagonalDown, diagonalUp;
    Fill fill = Fill::None;
    int fillColor = kAutomaticColor;
    bool operator==(const CellStyle &) const = default;
};

size_t qHash(const Font &font, size_t seed = 0);
size_t qHash(const CellStyle &style, size_t seed = 0);

} // namespace krv::xls
