/*
 * Composes a document as pages of draw operations in twips, ready to be painted. Paragraphs and
 * text are measured and wrapped with cached per-font character advances. Tables are parsed from
 * separator-delimited strings into column layouts, and their rows are placed directly or, when the
 * columns are split into bands, deferred until the part ends. A page breaks whenever the next line
 * or row does not fit. Calls need startDoc first (requireOutput raises otherwise), and endDoc
 * settles what is pending. Overlay mode draws over an already composed page, and ops added over a
 * closed document can be removed again by reopenDoc.
 */
#include "platform/PrintDocument.h"

#include "platform/Errors.h"
#include "platform/Twips.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace krv::platform {
namespace {

constexpr int kCellPadX = PrintDocument::kCellPaddingX;
constexpr int kCellPadY = PrintDocument::kCellPaddingY;
// Width given to a layout entry whose width does not parse as an integer or is negative.
constexpr int kDefaultColumnWidth = 1000;

// Any non-space character at U+1100 or above counts as wide; wrapLines may break before and after
// such a character, so text without spaces can still wrap.
bool isWide(QChar c) {
    return c.unicode() >= 0x1100 && !c.isSpace();
}

// Drops one trailing row end, so the split loops do not yield an extra empty row after the last
// one.
QStringView withoutRowEnd(QStringView text, QChar rowEnd) {
    return text.endsWith(rowEnd) ? text.chopped(1) : text;
}

} // namespace

// Codes 1 and 7 centre, 2 and 8 right-align; every other value, negative ones included, falls back
// to left.
HAlign alignOfCode(int code) {
    switch (code) {
    case 1:
    case 7:
        return HAlign::Center;
    case 2:
    case 8:
        return HAlign::Right;
    default:
        return HAlign::Left;
    }
}

PrintDocument::PrintDocument(QObject *parent) : QObject(parent) {}

PrintDocument::~PrintDocument() = default;

// The paper is kept in portrait form, narrow side as width, whichever order it comes in: (16838,
// 11906) is stored as (11906, 16838). Orientation is applied when the size is read.
void PrintDocument::setPaperSize(QSize portraitTwips) {
    m_paper = QSize(std::min(portraitTwips.width(), portraitTwips.height()),
                    std::max(portraitTwips.width(), portraitTwips.height()));
}

// Any value other than kLandscape becomes portrait.
void PrintDocument::setOrientation(int orientation) {
    m_orientation = orientation == kLandscape ? kLandscape : kPortrait;
}

// While composing or in overlay the size fixed by startDoc is used, so paper or orientation
// changes in mid-document do not move what is being laid out.
int PrintDocument::pageWidth() const {
    if (m_open || inOverlay())
        return m_docPage.width();
    return m_orientation == kLandscape ? m_paper.height() : m_paper.width();
}

int PrintDocument::pageHeight() const {
    if (m_open || inOverlay())
        return m_docPage.height();
    return m_orientation == kLandscape ? m_paper.width() : m_paper.height();
}

// The first character becomes the column separator and the second the row end. An empty string
// keeps both, a single character keeps the row end, and any further characters are ignored.
void PrintDocument::setTableSeparators(const QString &separators) {
    if (!separators.isEmpty())
        m_colSeparator = separators.at(0);
    if (separators.size() > 1)
        m_rowEnd = separators.at(1);
}

// Each font setter drops the cached index only when the value really changes, so currentFont
// searches again on its next use.
void PrintDocument::setFontName(const QString &name) {
    if (name != m_fontName)
        m_fontIndex = -1;
    m_fontName = name;
}

void PrintDocument::setFontSize(double points) {
    if (points != m_fontSize)
        m_fontIndex = -1;
    m_fontSize = points;
}

void PrintDocument::setFontBold(bool bold) {
    if (bold != m_fontBold)
        m_fontIndex = -1;
    m_fontBold = bold;
}

// Finds the font entry matching the current name, size and boldness, reusing the cached index or a
// linear search, and creates one when none matches. New entries go at the end, so indices already
// stored in draw ops keep naming the same font.
int PrintDocument::currentFont() {
    if (m_fontIndex >= 0)
        return m_fontIndex;
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const FontEntry &f = *m_fonts[i];
        if (f.name == m_fontName && f.size == m_fontSize && f.bold == m_fontBold) {
            m_fontIndex = static_cast<int>(i);
            return m_fontIndex;
        }
    }
    // QFont and QFontMetricsF need a GUI application, so this check comes before any font is
    // built.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        raiseError(errnum::kGeneral, QStringLiteral("Fonts need a QGuiApplication"));
    auto f = std::make_unique<FontEntry>();
    f->name = m_fontName;
    f->size = m_fontSize;
    f->bold = m_fontBold;
    // A pixel is a twip: the painter is scaled to twips on every device, so the same font
    // measures and draws alike on screen, printer and PDF.
    f->font = QFont(m_fontName);
    // With 20 twips to the point, 10.5 pt becomes a pixel size of 210. A size that rounds to zero
    // is held at 1.
    f->font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_fontSize * kTwipsPerPoint))));
    f->font.setBold(m_fontBold);
    // advance sums per-character widths, and kerning would make the drawn string differ from that
    // sum.
    f->font.setKerning(false);
    f->font.setHintingPreference(QFont::PreferNoHinting);
    f->metrics = std::make_unique<QFontMetricsF>(f->font);
    f->ascent = f->metrics->ascent();
    // Rounded up so that row heights in whole twips never cut off part of a line.
    f->lineHeight = std::ceil(f->metrics->height());
    m_fonts.push_back(std::move(f));
    m_fontIndex = static_cast<int>(m_fonts.size()) - 1;
    return m_fontIndex;
}

const QFont &PrintDocument::font(int index) const {
    return m_fonts.at(index)->font;
}

const std::vector<int> &PrintDocument::columnWidths(int layout) const {
    return m_layouts.at(static_cast<size_t>(layout)).widths;
}

const QImage &PrintDocument::picture(int index) const {
    return m_images.at(static_cast<size_t>(index));
}

// Sums per-character advances, using a table with one slot per UTF-16 unit (-1 means not yet
// measured) that is filled lazily per font. A surrogate pair is measured as a pair every time and
// is not cached. A lone high surrogate at the end goes through the table like any other unit.
double PrintDocument::advance(FontEntry &font, QStringView text) {
    // Per-character advances, measured once per font: reports print tens of thousands of
    // cells and most of them only need to be known to fit.
    if (font.advances.empty())
        font.advances.assign(0x10000, -1.0f);
    double width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            width += font.metrics->horizontalAdvance(text.mid(i, 2).toString());
            ++i;
            continue;
        }
        float &a = font.advances[c.unicode()];
        if (a < 0)
            a = static_cast<float>(font.metrics->horizontalAdvance(c));
        width += a;
    }
    return width;
}

int PrintDocument::textWidth(const QString &text) {
    return static_cast<int>(std::ceil(advance(entry(currentFont()), text)));
}

int PrintDocument::lineHeight() {
    return static_cast<int>(entry(currentFont()).lineHeight);
}

// Greedy wrap into views of text, so text must outlive the result. lastBreak is where a new line
// may start: after a space or wide character, or before a wide one. Example with 10-twip
// characters and width 30: "ab cd" overflows at 'c', so it breaks at 3 and gives "ab " and "cd".
// When there is no break point, the line is cut before the overflowing character. Thanks to i >
// start, a single character wider than the width still takes a line of its own.
std::vector<QStringView> PrintDocument::wrapLines(FontEntry &font, QStringView text, double width) {
    std::vector<QStringView> lines;
    qsizetype start = 0;
    qsizetype lastBreak = -1;
    double lineWidth = 0;
    auto push = [&](qsizetype end) {
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.push_back(line);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            push(i);
            start = i + 1;
            lineWidth = 0;
            lastBreak = -1;
            continue;
        }
        if (isWide(c) && i > start)
            lastBreak = i;
        const double w = advance(font, text.mid(i, 1));
        if (lineWidth + w > width && i > start) {
            if (lastBreak > start) {
                push(lastBreak);
                start = lastBreak;
                // Spaces at the break do not begin the next line. The width of the carried-over
                // characters is measured again because it was counted on the old line.
                while (start < i && text[start].isSpace())
                    ++start;
                lineWidth = advance(font, text.mid(start, i - start));
            } else {
                push(i);
                start = i;
                lineWidth = 0;
            }
            lastBreak = -1;
        }
        lineWidth += w;
        if (c.isSpace() || isWide(c))
            lastBreak = i + 1;
    }
    // A trailing newline adds no empty line, but empty text still yields one empty line to draw.
    if (start < text.size() || lines.empty())
        push(text.size());
    return lines;
}

// Parses a layout string once and caches it by the string. Each entry is an optional '<', '^' or
// '>' for left, centre or right, then a width in twips. "^1500" gives a centred 1500-twip column,
// and "abc" gives a left column of 1000. An empty layout gives one default column.
int PrintDocument::layoutIndex(const QString &layout) {
    const auto found = m_layoutIndex.constFind(layout);
    if (found != m_layoutIndex.constEnd())
        return found.value();
    ColumnLayout columns;
    const QStringView entries = withoutRowEnd(layout, m_rowEnd);
    for (const QStringView entry : entries.split(m_colSeparator)) {
        HAlign align = HAlign::Left;
        QStringView width = entry.trimmed();
        if (!width.isEmpty()) {
            switch (width.front().unicode()) {
            case '<':
                width = width.mid(1);
                break;
            case '^':
                align = HAlign::Center;
                width = width.mid(1);
                break;
            case '>':
                align = HAlign::Right;
                width = width.mid(1);
                break;
            default:
                break;
            }
        }
        bool ok = false;
        const int twips = width.toInt(&ok);
        columns.widths.push_back(ok && twips >= 0 ? twips : kDefaultColumnWidth);
        columns.aligns.push_back(align);
        columns.total += columns.widths.back();
    }
    m_layouts.push_back(std::move(columns));
    const int index = static_cast<int>(m_layouts.size()) - 1;
    m_layoutIndex.insert(layout, index);
    return index;
}

void PrintDocument::requireOutput() const {
    if (!m_open && !inOverlay())
        raiseError(errnum::kGeneral, QStringLiteral("No document is being composed"));
}

// Output goes to the overlaid page when there is one, otherwise to the page being composed.
PageContent &PrintDocument::target() {
    return inOverlay() ? m_pages[static_cast<size_t>(m_overlayPage)] : m_pages.back();
}

// Pending heading rows and deferred bands are settled first, so they land on the page being left.
void PrintDocument::newPage() {
    if (!m_open || inOverlay())
        raiseError(errnum::kGeneral, QStringLiteral("No document is being composed"));
    endTablePart();
    breakPage();
}

// Table spans and the table top are kept per page, so they restart here, and the cursor returns to
// the top-left margin.
void PrintDocument::startPage() {
    m_pages.emplace_back();
    m_tableOps.clear();
    m_sheetTableTop = -1;
    m_x = m_marginLeft;
    m_y = m_marginTop;
}

// The callback gets the page count including this page. It may throw (ComposingFeedback cancels
// this way), and the exception then leaves whichever composing call broke the page.
void PrintDocument::finishPage() {
    if (!m_open || m_pages.empty())
        return;
    if (pageFinished)
        pageFinished(pageCount());
}

// Deferred rows belong to the current page and may spill onto new ones, so they settle before the
// page is reported as finished.
void PrintDocument::breakPage() {
    settleBands();
    finishPage();
    startPage();
}

// Collects the current page's ops outside the recorded table spans, such as lines and text above a
// table, for copying onto pages that bands spill onto. This relies on the spans being ascending
// and non-overlapping, as noteTableOps appends them.
std::vector<DrawOp> PrintDocument::sheetLines() const {
    const std::vector<DrawOp> &ops = m_pages.back().ops;
    std::vector<DrawOp> lines;
    auto table = m_tableOps.cbegin();
    for (size_t i = 0; i < ops.size(); ++i) {
        while (table != m_tableOps.cend() && table->second <= i)
            ++table;
        if (table != m_tableOps.cend() && table->first <= i)
            continue;
        lines.push_back(ops[i]);
    }
    return lines;
}

// Adjacent spans merge: (0,5) followed by (5,9) becomes (0,9). An empty range is not recorded.
void PrintDocument::noteTableOps(size_t first, size_t end) {
    if (first == end)
        return;
    if (!m_tableOps.empty() && m_tableOps.back().second == first)
        m_tableOps.back().second = end;
    else
        m_tableOps.emplace_back(first, end);
}

// Keeps the smallest table top on the page; -1 means no table rows yet.
void PrintDocument::noteTableTop(int top) {
    m_sheetTableTop = m_sheetTableTop < 0 ? top : std::min(m_sheetTableTop, top);
}

// Lays out the deferred rows once for each column band. The bands are stacked below one another
// and onto new pages by stackBands, and each band is drawn shifted by its place's top minus the
// rows' original top. The queue is emptied before drawing so these rows are settled only once.
void PrintDocument::settleBands() {
    if (m_deferred.empty())
        return;
    const std::vector<DeferredRow> rows = std::move(m_deferred);
    m_deferred.clear();
    const int top = rows.front().place.top;
    const int bottom = rows.back().place.top + rows.back().place.height;
    size_t bandCount = 1;
    for (const DeferredRow &row : rows)
        bandCount = std::max(bandCount, m_bandSets[static_cast<size_t>(row.bandSet)].bands.size());
    // A band that goes on a new page takes the page's heading lines along and starts where the
    // page's tables start.
    const std::vector<DrawOp> lines = sheetLines();
    const int freshTop = m_sheetTableTop >= 0 ? std::min(m_sheetTableTop, top) : top;
    const std::vector<BandPlace> places = stackBands(static_cast<int>(bandCount), bottom - top, top,
                                                     freshTop, pageBottom(), kBandGap);
    // What followed the rows (a gap) follows the last band.
    const int after = m_y - bottom;
    int page = 0;
    for (size_t band = 0; band < bandCount; ++band) {
        const BandPlace &place = places[band];
        if (place.page > page) {
            page = place.page;
            finishPage();
            startPage();
            m_pages.back().ops = lines;
        }
        drawBand(rows, band, place.top - top);
    }
    // Example: rows from 1000 to 3000 with m_y at 3200 leave a gap of 200. A last band placed at
    // 1440 then puts m_y at 1440 + 2000 + 200 = 3640.
    m_y = places.back().top + (bottom - top) + after;
}

// Each row is split again from its stored copy, and the cells are picked by the band's column
// indices; columns past the row's end draw empty. The ops are recorded as a table span so a later
// band's new page does not copy them.
void PrintDocument::drawBand(const std::vector<DeferredRow> &rows, size_t band, int shift) {
    PageContent &page = m_pages.back();
    const size_t first = page.ops.size();
    for (const DeferredRow &row : rows) {
        const BandSet &set = m_bandSets[static_cast<size_t>(row.bandSet)];
        if (band >= set.bands.size())
            continue;
        const PlacedBand &placed = set.bands[band];
        const std::vector<QStringView> cells = splitCells(row.text, row.separator);
        std::vector<QStringView> bandCells;
        bandCells.reserve(placed.columns.size());
        for (const int c : placed.columns)
            bandCells.push_back(static_cast<size_t>(c) < cells.size()
                                    ? cells[static_cast<size_t>(c)]
                                    : QStringView());
        RowPlace place = row.place;
        place.layoutRef = placed.layoutRef;
        place.left = placed.left;
        place.top += shift;
        drawRow(page, place, bandCells, row.shade);
        noteTableTop(place.top);
    }
    noteTableOps(first, page.ops.size());
}

// Closes the current table part. The pending heading goes on a fresh page if it does not fit, then
// deferred bands settle and the heading is forgotten.
void PrintDocument::endTablePart() {
    if (m_headingPending) {
        // A heading without rows is still printed, in one piece.
        m_headingPending = false;
        if (breakNeeded(headingHeight()))
            breakPage();
        putHeading();
    }
    settleBands();
    m_heading.clear();
    m_partHasBody = false;
}

int PrintDocument::headingHeight() const {
    int height = 0;
    for (const HeadingRow &row : m_heading)
        height += row.height;
    return height;
}

// Heading rows of a multi-band set are deferred like body rows, so each band gets its own part of
// the heading.
void PrintDocument::putHeading() {
    for (const HeadingRow &row : m_heading) {
        const bool banded =
            row.bandSet >= 0 && m_bandSets[static_cast<size_t>(row.bandSet)].bands.size() > 1;
        if (banded)
            deferRow(row.font, row.bandSet, row.text, row.separator, row.shade, row.height);
        else
            placeRow(row.font, row.layoutRef, splitCells(row.text, row.separator), row.shade,
                     row.height);
    }
}

int PrintDocument::pageBottom() const {
    return pageHeight() - m_marginBottom;
}

// Example: with the bottom at 15000, m_y at 14000 and a 1200-twip row, the page breaks unless m_y
// is still at the top margin. Overlays never break.
bool PrintDocument::breakNeeded(int height) const {
    // At the top of a page everything stays, however tall: a new page would not help.
    return !inOverlay() && m_y + height > pageBottom() && m_y > m_marginTop;
}

// Leaving an overlay first clears the overlay page, so later output goes to the new pages. Fonts,
// layouts and band sets are not cleared, so their indices stay valid across documents.
void PrintDocument::startDoc() {
    if (inOverlay())
        endOverlay();
    // The page size is fixed here for the whole document.
    m_docPage = m_orientation == kLandscape ? m_paper.transposed() : m_paper;
    m_open = true;
    m_everStarted = true;
    m_inTable = false;
    m_bandLabels = BandLabels();
    m_deferred.clear();
    m_heading.clear();
    m_headingPending = false;
    m_partHasBody = false;
    m_pages.clear();
    m_images.clear();
    m_imageIndex.clear();
    startPage();
    Q_EMIT started();
    Q_EMIT pagesChanged();
}

// Continues a closed document. Ops that overlays added after endDoc are removed from every page
// and the marks reset, then a new page is started after the last one. It does nothing when already
// open and raises when nothing was ever composed.
void PrintDocument::reopenDoc() {
    if (m_open)
        return;
    if (m_pages.empty())
        raiseError(errnum::kGeneral, QStringLiteral("No document to continue"));
    if (inOverlay())
        endOverlay();
    for (PageContent &page : m_pages) {
        if (page.overlayFrom < page.ops.size())
            page.ops.erase(page.ops.begin() + static_cast<std::ptrdiff_t>(page.overlayFrom),
                           page.ops.end());
        page.overlayFrom = PageContent().overlayFrom;
    }
    m_open = true;
    m_inTable = false;
    m_bandLabels = BandLabels();
    m_deferred.clear();
    m_heading.clear();
    m_headingPending = false;
    m_partHasBody = false;
    // The last page was finished by endDoc: the new one follows it without finishing it again.
    startPage();
    Q_EMIT pagesChanged();
}

// The op's y is the baseline (top plus ascent). Centring places a 1000-twip text in a cell from
// 1000 of width 3000 at x = 2000. Text wider than the cell shifts left of it when centred or
// right-aligned. Empty text adds no op.
void PrintDocument::emitText(PageContent &page, QRgb color, int font, HAlign align, int left,
                             int width, int top, QStringView text) {
    if (text.isEmpty())
        return;
    FontEntry &f = entry(font);
    const double w = advance(f, text);
    double x = left;
    if (align == HAlign::Center)
        x = left + (width - w) / 2.0;
    else if (align == HAlign::Right)
        x = left + width - w;
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.font = static_cast<quint16>(font);
    op.x = static_cast<qint32>(std::lround(x));
    op.y = static_cast<qint32>(std::lround(top + f.ascent));
    op.w = static_cast<qint32>(std::lround(w));
    op.h = static_cast<qint32>(f.lineHeight);
    op.color = color;
    op.text = m_texts.text(text);
    page.ops.push_back(std::move(op));
}

// Wraps to the usable width and checks for a break before each line, so a paragraph can run over
// several pages. In overlay there is no table part to end and no break.
void PrintDocument::paragraph(const QString &text) {
    requireOutput();
    if (!inOverlay())
        endTablePart();
    const int font = currentFont();
    FontEntry &f = entry(font);
    const int left = m_marginLeft;
    const int usable = pageWidth() - m_marginLeft - m_marginRight;
    const int lineHeight = static_cast<int>(f.lineHeight);
    const HAlign align = alignOfCode(m_textAlign);
    for (const QStringView line : wrapLines(f, text, usable)) {
        if (breakNeeded(lineHeight))
            breakPage();
        emitText(target(), m_textColor, font, align, left, usable, m_y, line);
        m_y += lineHeight;
    }
    m_x = m_marginLeft;
    // The table ends here, so a following addTable with append opens a new one.
    m_inTable = false;
}

// Draws without wrapping or page breaks, starting at the cursor. Each newline returns to the left
// margin one line lower, and m_x is left after the last piece so consecutive text calls continue
// on the same line.
void PrintDocument::text(const QString &text) {
    requireOutput();
    if (!inOverlay())
        endTablePart();
    const int font = currentFont();
    FontEntry &f = entry(font);
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i > 0) {
            m_x = m_marginLeft;
            m_y += static_cast<int>(f.lineHeight);
        }
        const int w = static_cast<int>(std::lround(advance(f, line)));
        emitText(target(), m_textColor, font, HAlign::Left, m_x, w, m_y, line);
        m_x += w;
    }
    m_inTable = false;
}

// n separators give n + 1 views into row; an empty row gives one empty cell.
std::vector<QStringView> PrintDocument::splitCells(QStringView row, QChar separator) const {
    std::vector<QStringView> cells;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = row.indexOf(separator, start);
        if (end < 0) {
            cells.push_back(row.mid(start));
            break;
        }
        cells.push_back(row.mid(start, end - start));
        start = end + 1;
    }
    return cells;
}

// Places a table of the given width by the text alignment. A centred 8000-twip table in 9120
// usable twips after a 1440 margin starts at 1440 + 560 = 2000. A table wider than the usable
// width is clamped between kMinSideMargin and the position that leaves kMinSideMargin on the
// right, and the result is never negative.
int PrintDocument::tableLeft(int totalWidth) const {
    const int usable = pageWidth() - m_marginLeft - m_marginRight;
    int left = m_marginLeft;
    switch (alignOfCode(m_textAlign)) {
    case HAlign::Center:
        left = m_marginLeft + (usable - totalWidth) / 2;
        break;
    case HAlign::Right:
        left = pageWidth() - m_marginRight - totalWidth;
        break;
    case HAlign::Left:
        break;
    }
    if (totalWidth > usable) {
        // Reaching into the margins, it keeps to the paper.
        const int rightmost = std::max(kMinSideMargin, pageWidth() - kMinSideMargin - totalWidth);
        left = std::clamp(left, kMinSideMargin, rightmost);
    }
    return std::max(0, left);
}

// The height is the tallest cell's line count times the line height plus the vertical padding.
// Three lines of 240 give 720 plus twice kCellPadY. Cells beyond the layout's columns are ignored,
// and cells that fit on one line skip wrapping.
int PrintDocument::rowHeight(int font, const ColumnLayout &layout,
                             const std::vector<QStringView> &cells) {
    FontEntry &f = entry(font);
    int lines = 1;
    const size_t columns = std::min(cells.size(), layout.widths.size());
    for (size_t c = 0; c < columns; ++c) {
        if (cells[c].isEmpty())
            continue;
        const double inner = layout.widths[c] - 2 * kCellPadX;
        if (advance(f, cells[c]) <= inner && !cells[c].contains(QLatin1Char('\n')))
            continue;
        lines = std::max(lines, static_cast<int>(wrapLines(f, cells[c], inner).size()));
    }
    return lines * static_cast<int>(f.lineHeight) + 2 * kCellPadY;
}

// The fill goes first and the frame last, so shading lies under the text and the frame over it. A
// single line is centred vertically in the row, and so is a wrapped block as a whole. A border of
// 0 adds no frame.
void PrintDocument::drawRow(PageContent &page, const RowPlace &place,
                            const std::vector<QStringView> &cells, const QColor &shade) {
    const ColumnLayout &layout = m_layouts[static_cast<size_t>(place.layoutRef)];
    FontEntry &f = entry(place.font);
    const int lineHeight = static_cast<int>(f.lineHeight);
    if (shade.isValid()) {
        DrawOp fill;
        fill.kind = DrawOp::Kind::Fill;
        fill.x = place.left;
        fill.y = place.top;
        fill.w = layout.total;
        fill.h = place.height;
        fill.color = shade.rgba();
        page.ops.push_back(std::move(fill));
    }
    int x = place.left;
    for (size_t c = 0; c < layout.widths.size(); ++c) {
        const int width = layout.widths[c];
        if (c < cells.size() && !cells[c].isEmpty()) {
            const int inner = width - 2 * kCellPadX;
            const QStringView text = cells[c];
            if (advance(f, text) <= inner && !text.contains(QLatin1Char('\n'))) {
                emitText(page, place.color, place.font, layout.aligns[c], x + kCellPadX, inner,
                         place.top + (place.height - lineHeight) / 2, text);
            } else {
                const std::vector<QStringView> lines = wrapLines(f, text, inner);
                int top =
                    place.top + (place.height - static_cast<int>(lines.size()) * lineHeight) / 2;
                for (const QStringView line : lines) {
                    emitText(page, place.color, place.font, layout.aligns[c], x + kCellPadX, inner,
                             top, line);
                    top += lineHeight;
                }
            }
        }
        x += width;
    }
    if (place.border != 0) {
        DrawOp frame;
        frame.kind = DrawOp::Kind::Frame;
        frame.style = static_cast<quint8>(place.border);
        frame.x = place.left;
        frame.y = place.top;
        frame.w = layout.total;
        frame.h = place.height;
        frame.ref = place.layoutRef;
        page.ops.push_back(std::move(frame));
    }
}

void PrintDocument::placeRow(int font, int layoutRef, const std::vector<QStringView> &cells,
                             const QColor &shade, int height) {
    const ColumnLayout &layout = m_layouts[static_cast<size_t>(layoutRef)];
    PageContent &page = target();
    const size_t first = page.ops.size();
    drawRow(page,
            {font, layoutRef, tableLeft(layout.total), m_y, height, m_tableBorder, m_textColor},
            cells, shade);
    if (!inOverlay()) {
        // A new page for a band of rows does not repeat it.
        noteTableOps(first, page.ops.size());
        noteTableTop(m_y);
    }
    m_y += height;
}

// The row text is copied because the caller's strings are gone by the time bands settle. The
// layout and left are filled per band later. m_y advances as if the row were placed, so break
// checks count it.
void PrintDocument::deferRow(int font, int bandSet, QStringView row, QChar separator,
                             const QColor &shade, int height) {
    DeferredRow deferred;
    deferred.bandSet = bandSet;
    deferred.place = {font, 0, 0, m_y, height, m_tableBorder, m_textColor};
    deferred.shade = shade;
    deferred.text = row.toString();
    deferred.separator = separator;
    m_deferred.push_back(std::move(deferred));
    noteTableTop(m_y);
    m_y += height;
}

// Negative label columns become 0, and the group is at least 1.
void PrintDocument::setTableLabelColumns(int columns, int group) {
    m_bandLabels = BandLabels{std::max(0, columns), std::max(1, group)};
}

// A band set depends on the layout, label columns, alignment, page width and margins, and is
// reused only when all of them match. If the columns are split, each band gets its own layout
// appended to m_layouts. An unsplit layout keeps its own layout.
int PrintDocument::bandSetFor(int layoutRef) {
    const HAlign align = alignOfCode(m_textAlign);
    const int width = pageWidth();
    auto matches = [&](const BandSet &set) {
        return set.layoutRef == layoutRef && set.labels.columns == m_bandLabels.columns &&
               set.labels.group == m_bandLabels.group && set.align == align &&
               set.pageWidth == width && set.marginLeft == m_marginLeft &&
               set.marginRight == m_marginRight;
    };
    // Row after row of a table asks for the same bands.
    if (m_lastBandSet >= 0 && matches(m_bandSets[static_cast<size_t>(m_lastBandSet)]))
        return m_lastBandSet;
    for (size_t i = 0; i < m_bandSets.size(); ++i) {
        if (matches(m_bandSets[i])) {
            m_lastBandSet = static_cast<int>(i);
            return m_lastBandSet;
        }
    }
    BandSet set;
    set.layoutRef = layoutRef;
    set.labels = m_bandLabels;
    set.align = align;
    set.pageWidth = width;
    set.marginLeft = m_marginLeft;
    set.marginRight = m_marginRight;
    // Copied, not referenced: the push_back below can reallocate m_layouts.
    const ColumnLayout layout = m_layouts[static_cast<size_t>(layoutRef)];
    const ColumnBands bands(layout.widths, m_bandLabels, width - m_marginLeft - m_marginRight,
                            width - 2 * kMinSideMargin);
    for (const ColumnBand &band : bands.bands()) {
        PlacedBand placed;
        placed.columns = band.columns;
        if (!bands.isSplit()) {
            placed.layoutRef = layoutRef;
        } else {
            ColumnLayout own;
            for (const int c : band.columns) {
                own.widths.push_back(layout.widths[static_cast<size_t>(c)]);
                own.aligns.push_back(layout.aligns[static_cast<size_t>(c)]);
            }
            own.total = band.width;
            m_layouts.push_back(std::move(own));
            placed.layoutRef = static_cast<int>(m_layouts.size()) - 1;
            // A band too wide for any page starts at the margin and is cut at the edge.
            placed.left = band.clipped ? m_marginLeft : tableLeft(band.width);
        }
        set.bands.push_back(std::move(placed));
    }
    m_bandSets.push_back(std::move(set));
    m_lastBandSet = static_cast<int>(m_bandSets.size()) - 1;
    return m_lastBandSet;
}

// Only the header's first row is used. With append inside an open table the rows continue it, with
// no new part and no repeated header. Each body row needs room for itself plus any pending header
// and heading, so these are never left alone at a page bottom.
void PrintDocument::addTable(const QString &layout, const QString &header, const QString &body,
                             const QColor &headerColor, const QColor &bodyColor, bool append) {
    requireOutput();
    const int font = currentFont();
    const int layoutRef = layoutIndex(layout);
    // Finished pages are drawn over as they are: no bands there.
    const int bandSet = inOverlay() ? -1 : bandSetFor(layoutRef);
    const bool banded = bandSet >= 0 && m_bandSets[static_cast<size_t>(bandSet)].bands.size() > 1;
    const ColumnLayout &columns = m_layouts[static_cast<size_t>(layoutRef)];
    auto put = [&](QStringView row, const std::vector<QStringView> &cells, const QColor &shade,
                   int height) {
        if (banded)
            deferRow(font, bandSet, row, m_colSeparator, shade, height);
        else
            placeRow(font, layoutRef, cells, shade, height);
    };

    QStringView headerText;
    std::vector<QStringView> headerCells;
    int headerHeight = 0;
    const QStringView headerRow = withoutRowEnd(header, m_rowEnd);
    if (!headerRow.isEmpty()) {
        const qsizetype end = headerRow.indexOf(m_rowEnd);
        headerText = end < 0 ? headerRow : headerRow.left(end);
        headerCells = splitCells(headerText, m_colSeparator);
        headerHeight = rowHeight(font, columns, headerCells);
    }
    const bool opensTable = !append || !m_inTable;
    if (opensTable && !inOverlay())
        endTablePart();
    bool headerPending = opensTable && !headerCells.empty();
    m_x = m_marginLeft;

    const QStringView rows = withoutRowEnd(body, m_rowEnd);
    qsizetype start = 0;
    // start <= size lets an inner empty row through: "a;;b" with ';' as the row end gives "a", ""
    // and "b".
    while (!rows.isEmpty() && start <= rows.size()) {
        qsizetype end = rows.indexOf(m_rowEnd, start);
        if (end < 0)
            end = rows.size();
        const QStringView row = rows.mid(start, end - start);
        const std::vector<QStringView> cells = splitCells(row, m_colSeparator);
        const int height = rowHeight(font, columns, cells);
        int needed = height + (headerPending ? headerHeight : 0);
        if (m_headingPending)
            needed += headingHeight();
        if (breakNeeded(needed)) {
            breakPage();
            // The heading and the caption row follow the table onto every page it reaches.
            m_headingPending = !m_heading.empty();
            headerPending = !headerCells.empty();
        }
        if (m_headingPending) {
            putHeading();
            m_headingPending = false;
        }
        if (headerPending) {
            put(headerText, headerCells, headerColor, headerHeight);
            headerPending = false;
        }
        put(row, cells, bodyColor, height);
        // Only rows outside an overlay count as body, which makes a later heading start a new
        // part.
        m_partHasBody = !inOverlay();
        start = end + 1;
    }
    // A table without body rows still prints its header.
    if (headerPending)
        put(headerText, headerCells, headerColor, headerHeight);
    m_inTable = true;
    m_x = m_marginLeft;
}

// Heading rows are only measured and kept here; they are drawn before the part's first body row or
// by endTablePart. Headings given before any body in the same part accumulate, and one given after
// a body starts a new part.
void PrintDocument::addTableHeading(const QString &layout, const QString &rows,
                                    const QColor &shade) {
    requireOutput();
    if (inOverlay()) {
        // Over a finished page there is no part to head: the rows are printed where they are.
        addTable(layout, {}, rows, {}, shade, true);
        return;
    }
    if (m_partHasBody || !m_inTable)
        endTablePart();
    const int font = currentFont();
    const int layoutRef = layoutIndex(layout);
    const int bandSet = bandSetFor(layoutRef);
    const QStringView text = withoutRowEnd(rows, m_rowEnd);
    qsizetype start = 0;
    while (!text.isEmpty() && start <= text.size()) {
        qsizetype end = text.indexOf(m_rowEnd, start);
        if (end < 0)
            end = text.size();
        HeadingRow heading;
        heading.font = font;
        heading.layoutRef = layoutRef;
        heading.bandSet = bandSet;
        heading.text = text.mid(start, end - start).toString();
        heading.separator = m_colSeparator;
        heading.shade = shade;
        heading.height = rowHeight(font, m_layouts[static_cast<size_t>(layoutRef)],
                                   splitCells(heading.text, m_colSeparator));
        m_heading.push_back(std::move(heading));
        start = end + 1;
    }
    m_headingPending = !m_heading.empty();
    m_inTable = true;
    m_x = m_marginLeft;
}

// A picture is stored once per cacheKey and referenced by index. The rectangle is normalised from
// corners in any order, and a null image draws nothing.
void PrintDocument::drawPicture(const QImage &picture, int left, int top, int right, int bottom) {
    requireOutput();
    if (picture.isNull())
        return;
    int index = 0;
    const auto found = m_imageIndex.constFind(picture.cacheKey());
    if (found != m_imageIndex.constEnd()) {
        index = found.value();
    } else {
        m_images.push_back(picture);
        index = static_cast<int>(m_images.size()) - 1;
        m_imageIndex.insert(picture.cacheKey(), index);
    }
    DrawOp op;
    op.kind = DrawOp::Kind::Picture;
    op.x = std::min(left, right);
    op.y = std::min(top, bottom);
    op.w = std::abs(right - left);
    op.h = std::abs(bottom - top);
    op.ref = index;
    target().ops.push_back(std::move(op));
}

// w and h are signed deltas, so the line may run in any direction.
void PrintDocument::drawLine(int x1, int y1, int x2, int y2) {
    requireOutput();
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.x = x1;
    op.y = y1;
    op.w = x2 - x1;
    op.h = y2 - y1;
    op.color = m_textColor;
    op.ref = PrintDocument::kLineWidth;
    target().ops.push_back(std::move(op));
}

void PrintDocument::fillRectangle(int left, int top, int right, int bottom, const QColor &color) {
    requireOutput();
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.x = std::min(left, right);
    op.y = std::min(top, bottom);
    op.w = std::abs(right - left);
    op.h = std::abs(bottom - top);
    op.color = color.rgba();
    target().ops.push_back(std::move(op));
}

// The pending heading and bands are placed before the last page is reported, so they count in it.
// It does nothing if no document is open.
void PrintDocument::endDoc() {
    if (!m_open)
        return;
    endTablePart();
    finishPage();
    m_open = false;
    m_inTable = false;
    Q_EMIT endDocument();
    Q_EMIT pagesChanged();
}

// The cursor is saved only on entering overlay mode, so moving between overlay pages restores the
// position from before the first one. Only over a closed document is the earliest overlay position
// per page marked for reopenDoc.
void PrintDocument::startOverlay(int page) {
    if (page < 1 || page > pageCount())
        raiseError(errnum::kGeneral, QStringLiteral("Invalid page %1").arg(page));
    if (!inOverlay()) {
        m_savedX = m_x;
        m_savedY = m_y;
    }
    m_overlayPage = page - 1;
    // What goes over a finished document can be taken off again (reopenDoc).
    if (!m_open) {
        PageContent &content = m_pages[static_cast<size_t>(m_overlayPage)];
        content.overlayFrom = std::min(content.overlayFrom, content.ops.size());
    }
}

void PrintDocument::endOverlay() {
    if (!inOverlay())
        return;
    m_overlayPage = -1;
    m_x = m_savedX;
    m_y = m_savedY;
    if (!m_open)
        Q_EMIT pagesChanged();
}

// Pages are numbered from 1.
const PageContent &PrintDocument::page(int page) const {
    if (page < 1 || page > pageCount())
        raiseError(errnum::kGeneral, QStringLiteral("Invalid page %1").arg(page));
    return m_pages[static_cast<size_t>(page - 1)];
}

// The page is emptied but still counted, so numbering stays and the page then draws blank.
void PrintDocument::releasePage(int pageNumber) {
    if (pageNumber < 1 || pageNumber > pageCount())
        raiseError(errnum::kGeneral, QStringLiteral("Invalid page %1").arg(pageNumber));
    m_pages[static_cast<size_t>(pageNumber - 1)] = PageContent();
}

// Swaps in a pageFinished that reports the page count and cancels by throwing from the page break.
// feedback is captured by reference and must outlive this object, which restores the previous
// callback when destroyed.
ComposingFeedback::ComposingFeedback(PrintDocument &document, Feedback &feedback)
    : m_document(document), m_previous(document.pageFinished) {
    document.pageFinished = [&feedback](int pages) {
        feedback.setNote(pagesNote(pages));
        feedback.throwIfCanceled();
    };
}

ComposingFeedback::~ComposingFeedback() {
    m_document.pageFinished = std::move(m_previous);
}

// The progress note carries the number of pages composed so far.
QString ComposingFeedback::pagesNote(int pages) {
    return QStringLiteral("已排 %1 頁").arg(pages);
}

} // namespace krv::platform
