#pragma once

#include <QPointer>
#include <QScrollArea>

namespace krv::platform {
class PrintDocument;
}

namespace krv {

// Shows the page on view of a print document: zoom mode 3 fits the whole page into the
// window, mode 1 fits the page's width, mode 0 shows it at the zoom percentage (scrolling when
// larger). Only the page on view is drawn, however long the document. The page on view and
// the zoom are the preview's own: the document only composes, whoever shows it.
//
// Paging: PageDown and PageUp turn the page (when the page is larger than the window they
// first scroll through it), Home and End go to the first and the last page. The mouse wheel
// turns the page while the whole page is in view and scrolls otherwise, turning the page at
// either end; with Ctrl held it zooms.
class PrintPreview : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kZoomPercentage = 0;
    static constexpr int kZoomPageWidth = 1;
    static constexpr int kZoomWholePage = 3;

    explicit PrintPreview(platform::PrintDocument *document, QWidget *parent = nullptr);

    // The page on view (from 1), kept within the document's pages; a new document starts at 1.
    int page() const { return m_page; }
    void setPage(int page);
    // Mode 0 shows pages at the percentage (10 to 400), mode 3 a whole page in the window.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    int zoomMode() const { return m_zoomMode; }
    void setZoomMode(int mode);

    // Screen pixels per twip of the page as shown now.
    double pixelsPerTwip() const;
    // Where the page lies inside the canvas widget.
    QWidget *canvas() const;

    // The page after or before the one on view; the previous page shows its bottom.
    void nextPage();
    void previousPage();
    // PageDown, PageUp, Home and End (Ctrl or not); false for any other key.
    bool navigate(int key);
    // The next larger or smaller of the usual percentages, from the size shown now.
    void zoomIn();
    void zoomOut();

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void updateLayout();
    void showPage(int page, bool atBottom);
    int shownPercentage() const;

    QPointer<platform::PrintDocument> m_document;
    class Canvas;
    Canvas *m_canvas = nullptr;
    // Wheel turns not yet a whole notch (high-resolution wheels and touch pads).
    int m_wheelRest = 0;
    int m_page = 1;
    int m_zoom = 100;
    int m_zoomMode = kZoomPercentage;
};

} // namespace krv
