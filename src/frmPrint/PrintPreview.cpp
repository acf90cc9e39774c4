#include "frmPrint/PrintPreview.h"

#include "platform/PrintDocument.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace krv {
namespace {

// Grey space around the page.
constexpr int kBorder = 12;

} // namespace

class PrintPreview::Canvas : public QWidget {
public:
    Canvas(PrintPreview *owner) : QWidget(owner), m_owner(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        platform::PrintDocument *document = m_owner->m_document;
        if (!document || document->pageCount() == 0)
            return;
        const double scale = m_owner->pixelsPerTwip();
        const QSize page = document->documentPageSize();
        const QRectF paper(kBorder, kBorder, page.width() * scale, page.height() * scale);
        painter.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
        painter.fillRect(paper, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(paper);
        painter.translate(paper.topLeft());
        painter.scale(scale, scale);
        document->paintPage(painter, document->previewPage());
    }

private:
    PrintPreview *m_owner;
};

PrintPreview::PrintPreview(platform::PrintDocument *document, QWidget *parent)
    : QScrollArea(parent), m_document(document), m_canvas(new Canvas(this)) {
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    connect(document, &platform::PrintDocument::pagesChanged, this, &PrintPreview::updateLayout);
    connect(document, &platform::PrintDocument::zoomChanged, this, &PrintPreview::updateLayout);
    connect(document, &platform::PrintDocument::previewPageChanged, this, [this] {
        m_canvas->update();
        verticalScrollBar()->setValue(0);
    });
    updateLayout();
}

QWidget *PrintPreview::canvas() const {
    return m_canvas;
}

double PrintPreview::pixelsPerTwip() const {
    if (!m_document)
        return 0;
    const double atFullSize = logicalDpiX() / 1440.0;
    if (m_document->zoomMode() == 0)
        return atFullSize * m_document->zoom() / 100.0;
    const QSize page = m_document->pageCount() > 0
                           ? m_document->documentPageSize()
                           : QSize(m_document->pageWidth(), m_document->pageHeight());
    const QSize room = viewport()->size() - QSize(2 * kBorder + 4, 2 * kBorder + 4);
    const double fit =
        std::min(room.width() / double(page.width()), room.height() / double(page.height()));
    return std::max(fit, 0.01);
}

void PrintPreview::updateLayout() {
    if (!m_document)
        return;
    const double scale = pixelsPerTwip();
    const QSize page = m_document->pageCount() > 0
                           ? m_document->documentPageSize()
                           : QSize(m_document->pageWidth(), m_document->pageHeight());
    m_canvas->resize(static_cast<int>(page.width() * scale) + 2 * kBorder + 4,
                     static_cast<int>(page.height() * scale) + 2 * kBorder + 4);
    m_canvas->update();
}

void PrintPreview::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    if (m_document && m_document->zoomMode() != 0)
        updateLayout();
}

} // namespace krv
