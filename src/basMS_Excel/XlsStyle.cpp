/*
 * Converts the spreadsheet application's line-style and weight constants and colour indices into
 * the form the file stores, and gives RGB values for the default palette. The qHash overloads let
 * Font and CellStyle serve as QHash keys, which the workbook's style table uses for interning.
 */
#include "basMS_Excel/XlsStyle.h"

#include <QHash>

namespace krv::xls {
namespace {
// The application's default 56-colour palette, index 1 first.
constexpr std::array<quint32, kPaletteSize> kDefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

size_t hashBorder(const Border &border, size_t seed) {
    return qHashMulti(seed, static_cast<int>(border.style), border.color);
}
} // namespace

// xlNone and xlDouble are decided by the line style alone; every other style is decided by weight.
// For example, (Continuous, Medium) gives Medium, and (Continuous, Thin) or any unknown weight
// gives Thin.
LineStyle lineStyleFor(int xlLineStyle, int xlWeight) {
    if (xlLineStyle == xl::None)
        return LineStyle::None;
    if (xlLineStyle == xl::Double)
        return LineStyle::Double;
    switch (xlWeight) {
    case xl::Hairline:
        return LineStyle::Hair;
    case xl::Medium:
        return LineStyle::Medium;
    case xl::Thick:
        return LineStyle::Thick;
    default:
        return LineStyle::Thin;
    }
}

bool isPaletteIndex(int colorIndex) {
    return colorIndex >= 1 && colorIndex <= kPaletteSize;
}

quint32 paletteRgb(int colorIndex) {
    // Any index outside 1..56, automatic (0) included, gives 0, the same value as black;
    // isPaletteIndex tells the two apart.
    return isPaletteIndex(colorIndex) ? kDefaultPalette[static_cast<size_t>(colorIndex - 1)] : 0;
}

size_t qHash(const Font &font, size_t seed) {
    return qHashMulti(seed, font.name, font.size, font.bold, font.italic, font.underline,
                      font.color);
}

// Every field that operator== compares goes into the hash, so equal styles always hash equal, as
// QHash requires.
size_t qHash(const CellStyle &style, size_t seed) {
    size_t h = qHash(style.font, seed);
    h = qHashMulti(h, style.numberFormat, static_cast<int>(style.hAlign),
                   static_cast<int>(style.vAlign), style.wrap, style.rotation, style.indent,
                   style.shrinkToFit, static_cast<int>(style.fill), style.fillColor);
    // The borders are chained in a fixed order, so styles that differ only by which side has a
    // line hash differently.
    for (const Border *border : {&style.left, &style.right, &style.top, &style.bottom,
                                 &style.diagonalDown, &style.diagonalUp})
        h = hashBorder(*border, h);
    return h;
}

} // namespace krv::xls
