/*
 * Draws one page of a print document inside a scroll area, and turns keys and wheel movement into
 * page changes, scrolling or zoom. The preview owns its page, zoom and zoom mode. setPage, setZoom
 * and setZoomMode emit signals only when the value changes, and those signals trigger updateLayout
 * and a repaint. updateLayout sizes the inner Canvas from pixelsPerTwip plus a border, and the
 * scroll area centres or scrolls it. Canvas::paintEvent then scales the painter by the same
 * pixelsPerTwip and asks the page renderer for the page on view. Fit modes depend on the viewport
 * size, so a resize lays them out again.
 */
#include "frmPrint/PrintPreview.h"

#include "platform/PageRenderer.h"
#include "platform/PrintDocument.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace krv {
namespace {

// Grey space around the page.
constexpr int kBorder = 12;
// One notch of a mouse wheel.
constexpr int kNotch = 120;
// The percentages Ctrl and the wheel step through.
constexpr int kZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

} // namespace

// The widget the scroll area scrolls. It paints its whole rect itself, which is why it is marked
// opaque and needs no background erase.
class PrintPreview::Canvas : public QWidget {
public:
    Canvas(PrintPreview *owner) : QWidget(owner), m_owner(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Grey fills the whole canvas first, so every pixel is painted even when there is no
        // document or no page, as the opaque attribute requires.
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        platform::PrintDocument *document = m_owner->m_document;
        if (!document || document->pageCount() == 0)
            return;
        // The paper sits kBorder pixels from the canvas corner, with a dark shadow offset by 3
        // pixels. The 4 pixels that updateLayout adds beyond the two borders leave room for that
        // shadow.
        const double scale = m_owner->pixelsPerTwip();
        const QSize page = document->documentPageSize();
        const QRectF paper(kBorder, kBorder, page.width() * scale, page.height() * scale);
        painter.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
        painter.fillRect(paper, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Clip, move and scale so the renderer draws in twips from the paper's top-left corner.
        // For example, at 96 dpi and 100% a twip is 96/1440 of a pixel, so a page 11906 twips wide
        // becomes about 794 pixels.
        painter.setClipRect(paper);
        painter.translate(paper.topLeft());
        painter.scale(scale, scale);
        platform::paintPage(*document, painter, m_owner->m_page);
    }

private:
    // Read on every paint for the document, the page and the scale. The owner is also the Qt
    // parent.
    PrintPreview *m_owner;
};

PrintPreview::PrintPreview(platform::PrintDocument *document, QWidget *parent)
    : QScrollArea(parent), m_document(document), m_canvas(new Canvas(this)) {
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    // A restart of the document returns the view to page 1. pagesChanged triggers a relayout
    // because documentPageSize feeds the canvas size.
    connect(document, &platform::PrintDocument::started, this, [this] { setPage(1); });
    connect(document, &platform::PrintDocument::pagesChanged, this, &PrintPreview::updateLayout);
    connect(this, &PrintPreview::zoomChanged, this, &PrintPreview::updateLayout);
    // A new page repaints and returns to the top. showPage sets the bar afterwards, so it can
    // still move the view to the bottom.
    connect(this, &PrintPreview::pageChanged, this, [this] {
        m_canvas->update();
        verticalScrollBar()->setValue(0);
    });
    // Sizes the canvas for the starting zoom before any signal arrives.
    updateLayout();
}

void PrintPreview::setPage(int page) {
    const int pages = m_document ? m_document->pageCount() : 0;
    // Kept within 1 to pageCount, and at 1 when there are no pages. For example, setPage(9) on a
    // 5-page document gives 5, and no signal is sent if page 5 is already on view.
    const int clamped = std::clamp(page, 1, std::max(1, pages));
    if (clamped == m_page)
        return;
    m_page = clamped;
    Q_EMIT pageChanged(clamped);
}

void PrintPreview::setZoom(int percent) {
    if (percent == m_zoom)
        return;
    m_zoom = std::clamp(percent, 10, 400);
    Q_EMIT zoomChanged();
}

void PrintPreview::setZoomMode(int mode) {
    if (mode == m_zoomMode)
        return;
    m_zoomMode = mode;
    Q_EMIT zoomChanged();
}

QWidget *PrintPreview::canvas() const {
    return m_canvas;
}

// Percentage mode scales the full size (logical dpi per 1440 twips) by m_zoom. The fit modes
// divide the viewport, less borders and shadow room, by the page size in twips. Page width uses
// only the width, and whole page takes the smaller of the two ratios. For example, 800 pixels of
// room for a page 12240 twips wide gives about 0.0654.
double PrintPreview::pixelsPerTwip() const {
    if (!m_document)
        return 0;
    const double atFullSize = logicalDpiX() / 1440.0;
    if (m_zoomMode == kZoomPercentage)
        return atFullSize * m_zoom / 100.0;
    // Before any page exists, the size comes from the document's page width and height.
    const QSize page = m_document->pageCount() > 0
                           ? m_document->documentPageSize()
                           : QSize(m_document->pageWidth(), m_document->pageHeight());
    const QSize room = viewport()->size() - QSize(2 * kBorder + 4, 2 * kBorder + 4);
    double fit = room.width() / double(page.width());
    if (m_zoomMode != kZoomPageWidth)
        fit = std::min(fit, room.height() / double(page.height()));
    // The floor of 0.01 keeps the scale positive when the viewport is tiny or hidden.
    return std::max(fit, 0.01);
}

// The percentage actually shown, whatever the mode, so zoomIn and zoomOut step from what the user
// sees. For example, a whole-page fit at 63% zooms in to 75 and out to 50.
int PrintPreview::shownPercentage() const {
    return static_cast<int>(std::lround(pixelsPerTwip() * 1440.0 / logicalDpiX() * 100.0));
}

void PrintPreview::zoomIn() {
    if (!m_document)
        return;
    const int shown = shownPercentage();
    // Takes the first usual step above the shown size; at 400 or more nothing changes. Setting the
    // mode as well turns a fit mode into a plain percentage.
    for (const int step : kZoomSteps) {
        if (step > shown) {
            setZoom(step);
            setZoomMode(kZoomPercentage);
            return;
        }
    }
}

void PrintPreview::zoomOut() {
    if (!m_document)
        return;
    const int shown = shownPercentage();
    // Scans from the largest step down; below 25 nothing changes.
    for (auto step = std::rbegin(kZoomSteps); step != std::rend(kZoomSteps); ++step) {
        if (*step < shown) {
            setZoom(*step);
            setZoomMode(kZoomPercentage);
            return;
        }
    }
}

void PrintPreview::showPage(int page, bool atBottom) {
    if (!m_document || m_document->pageCount() == 0)
        return;
    setPage(page);
    QScrollBar *bar = verticalScrollBar();
    // Runs after setPage has already reset the bar to the top, so previousPage can land on the
    // bottom of the new page.
    bar->setValue(atBottom ? bar->maximum() : bar->minimum());
}

void PrintPreview::nextPage() {
    if (m_document && m_page < m_document->pageCount())
        showPage(m_page + 1, false);
}

void PrintPreview::previousPage() {
    if (m_document && m_page > 1)
        showPage(m_page - 1, true);
}

// Returns true for the four handled keys even when the page cannot change, so keyPressEvent
// accepts them. Modifiers are not checked.
bool PrintPreview::navigate(int key) {
    if (!m_document)
        return false;
    QScrollBar *bar = verticalScrollBar();
    switch (key) {
    // Scrolls one screen within the page first, and turns to the next page only at the bottom.
    // PageUp mirrors this, landing on the bottom of the previous page.
    case Qt::Key_PageDown:
        if (bar->value() < bar->maximum())
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else
            nextPage();
        return true;
    case Qt::Key_PageUp:
        if (bar->value() > bar->minimum())
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        else
            previousPage();
        return true;
    case Qt::Key_Home:
        showPage(1, false);
        return true;
    case Qt::Key_End:
        showPage(m_document->pageCount(), false);
        return true;
    default:
        return false;
    }
}

void PrintPreview::keyPressEvent(QKeyEvent *event) {
    if (navigate(event->key()))
        event->accept();
    else
        QScrollArea::keyPressEvent(event);
}

void PrintPreview::wheelEvent(QWheelEvent *event) {
    const int delta = event->angleDelta().y();
    if (!m_document || delta == 0) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // A change of direction drops the leftover from the other direction, so half a notch up
    // followed by half a notch down does not add up to a turn.
    if ((m_wheelRest > 0) != (delta > 0))
        m_wheelRest = 0;
    if (event->modifiers() & Qt::ControlModifier) {
        // Every full 120 units collected makes one zoom step, and the remainder waits. For
        // example, deltas of 40, 40 and 40 zoom in once, on the third.
        for (m_wheelRest += delta; m_wheelRest >= kNotch; m_wheelRest -= kNotch)
            zoomIn();
        for (; m_wheelRest <= -kNotch; m_wheelRest += kNotch)
            zoomOut();
        event->accept();
        return;
    }
    const QScrollBar *bar = verticalScrollBar();
    // A negative delta (wheel down) scrolls while the bar is below its maximum; a positive delta
    // while it is above its minimum.
    const bool canScroll =
        delta < 0 ? bar->value() < bar->maximum() : bar->value() > bar->minimum();
    if (canScroll) {
        // Plain scrolling clears the remainder, so a later page turn needs a whole notch of its
        // own.
        m_wheelRest = 0;
        QScrollArea::wheelEvent(event);
        return;
    }
    // The whole page in view, or scrolled to its end: the wheel turns the page.
    for (m_wheelRest += delta; m_wheelRest >= kNotch; m_wheelRest -= kNotch)
        previousPage();
    // A positive remainder turns back and a negative one turns forward, one page per notch.
    // nextPage and previousPage do nothing at the document's ends.
    for (; m_wheelRest <= -kNotch; m_wheelRest += kNotch)
        nextPage();
    event->accept();
}

void PrintPreview::updateLayout() {
    if (!m_document)
        return;
    const double scale = pixelsPerTwip();
    const QSize page = m_document->pageCount() > 0
                           ? m_document->documentPageSize()
                           : QSize(m_document->pageWidth(), m_document->pageHeight());
    // The canvas is the scaled page plus a border on each side and 4 pixels for the shadow. The
    // page size is truncated to whole pixels.
    m_canvas->resize(static_cast<int>(page.width() * scale) + 2 * kBorder + 4,
                     static_cast<int>(page.height() * scale) + 2 * kBorder + 4);
    m_canvas->update();
}

void PrintPreview::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    // Percentage mode keeps its size on resize; the fit modes depend on the viewport and must be
    // laid out again.
    if (m_document && m_zoomMode != kZoomPercentage)
        updateLayout();
}

} // namespace krv
