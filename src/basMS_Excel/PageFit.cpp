/*
 * Works out how a sheet prints, in points: column widths from digit units, the paper's room
 * between the margins, and a fit-to-pages-wide setting. fitToPagesWide reads the margins, paper
 * and repeated title columns from the sheet's page setup and writes its result back into that same
 * setup, so those must be set before it is called.
 */
#include "basMS_Excel/PageFit.h"

#include <algorithm>

namespace krv::xls {
namespace {
constexpr double kPointsPerInch = 72.0;
} // namespace

double printedColumnWidth(const Worksheet &sheet, int column) {
    constexpr double kDefaultWidth = 8.43;
    constexpr double kDigitPixels = 8.0;
    constexpr double kPaddingPixels = 5.0;
    // With the default 8.43 digits: 8.43 × 8 + 5 = 72.44 pixels, which is 72.44 × 72 / 96 ≈ 54.3
    // points.
    const double pixels =
        sheet.columnWidth(column).value_or(kDefaultWidth) * kDigitPixels + kPaddingPixels;
    return pixels * kPointsPerInch / 96.0;
}

QSizeF printableSize(const PageSetup &setup) {
    constexpr int kLetter = 1;
    const QSizeF paper = setup.paperSize == kLetter ? QSizeF(8.5, 11.0) : QSizeF(8.27, 11.69);
    const QSizeF turned = setup.landscape ? paper.transposed() : paper;
    const PageSetup::Margins &m = setup.margins;
    return {(turned.width() - m.left - m.right) * kPointsPerInch,
            (turned.height() - m.top - m.bottom) * kPointsPerInch};
}

double fitToPagesWide(Worksheet &sheet, int columns, int readablePercent) {
    PageSetup &setup = sheet.pageSetup();
    double width = 0;
    for (int c = 0; c < columns; ++c)
        width += printedColumnWidth(sheet, c);
    double titles = 0;
    if (setup.repeatColumns)
        for (int c = setup.repeatColumns->first; c <= setup.repeatColumns->last; ++c)
            titles += printedColumnWidth(sheet, c);
    const double room = printableSize(setup).width();
    const auto scaleFor = [&](int pages) {
        // Each page holds room points, and every page after the first also repeats the title
        // columns. For example, width 1500, room 540 and no titles give 0.36 on 1 page, 0.72 on 2
        // and 1.08 on 3, which is capped to 1.
        return std::min(1.0, pages * room / (width + (pages - 1) * titles));
    };
    int pages = 1;
    // The search stops at one page per column, so it ends even when no page count reaches the
    // readable percent.
    while (pages < columns && 100.0 * scaleFor(pages) < readablePercent)
        ++pages;
    setup.fitToPages = true;
    setup.fitWidth = pages;
    // A fit height of zero leaves the page count down to the rows.
    setup.fitHeight = 0;
    return scaleFor(pages);
}

} // namespace krv::xls
