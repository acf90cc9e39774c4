#pragma once

#include <QPointer>
#include <QScrollArea>

namespace krv::platform {
class PrintDocument;
}

namespace krv {

// Shows the page on view of a print document: zoom mode 3 fits the whole page into the
// window, mode 0 shows it at the document's zoom percentage (scrolling when larger).
class PrintPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit PrintPreview(platform::PrintDocument *document, QWidget *parent = nullptr);

    // Screen pixels per twip of the page as shown now.
    double pixelsPerTwip() const;
    // Where the page lies inside the canvas widget.
    QWidget *canvas() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateLayout();

    QPointer<platform::PrintDocument> m_document;
    class Canvas;
    Canvas *m_canvas = nullptr;
};

} // namespace krv
