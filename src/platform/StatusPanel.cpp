#include "platform/StatusPanel.h"

#include "platform/Accessibility.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace krv::platform {
namespace {
constexpr int kTextMarginX = 2;
constexpr int kTextMarginY = 1;
} // namespace

StatusPanel::StatusPanel(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMinimumHeight(fontMetrics().height() + 6);
    setAccessibleRole(this, QAccessible::StatusBar);
    m_announcer = new Announcer(this);
}

void StatusPanel::setCaption(const QString &caption) {
    m_caption = caption;
    setToolTip(caption);
    setAccessibleName(caption);
    fitHeightToCaption();
    // A message is news even when it repeats the last one (the same action failing again).
    if (!caption.isEmpty())
        m_announcer->announce(caption);
    update();
}

void StatusPanel::setFloodPercent(int percent) {
    m_flood = std::clamp(percent, 0, 100);
    repaint();
}

void StatusPanel::setFloodColor(const QColor &color) {
    m_floodColor = color;
    update();
}

QRect StatusPanel::textRect() const {
    return contentsRect().adjusted(kTextMarginX, kTextMarginY, -kTextMarginX, -kTextMarginY);
}

int StatusPanel::layOut(QTextLayout &layout, int width) const {
    QTextOption option(Qt::AlignLeft);
    // Words stay whole where they can; a file path longer than the line breaks anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setText(m_caption);
    layout.setFont(font());
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

int StatusPanel::captionLines() const {
    QTextLayout layout;
    layOut(layout, textRect().width());
    return layout.lineCount();
}

// The panel is at least as tall as its caption's lines at its width; the window's layout
// gives it that room.
void StatusPanel::fitHeightToCaption() {
    const int oneLine = fontMetrics().height() + 6;
    // Not laid out yet: the width it will have is not known, and one line is a fair guess.
    const int width = textRect().width();
    if (width < fontMetrics().averageCharWidth() * 10) {
        setMinimumHeight(oneLine);
        return;
    }
    QTextLayout layout;
    const int textHeight = layOut(layout, width);
    const int chrome = height() - textRect().height();
    const int needed = std::max(oneLine, textHeight + chrome);
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

void StatusPanel::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    fitHeightToCaption();
}

void StatusPanel::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inner = textRect();
    if (m_flood > 0) {
        QRect bar =
            contentsRect().adjusted(kTextMarginX, kTextMarginY, -kTextMarginX, -kTextMarginY);
        bar.setWidth(bar.width() * m_flood / 100);
        painter.fillRect(bar, m_floodColor);
    }
    painter.setPen(m_flood >= 50 ? Qt::white : palette().color(QPalette::WindowText));
    QTextLayout layout;
    const int textHeight = layOut(layout, inner.width());
    // One line sits in the middle as before; more lines start at the top.
    const int top = inner.top() + std::max(0, (inner.height() - textHeight) / 2);
    layout.draw(&painter, QPointF(inner.left(), top));
}

void StatusPanel::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace krv::platform
