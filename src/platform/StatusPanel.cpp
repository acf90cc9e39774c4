#include "platform/StatusPanel.h"

#include "platform/Accessibility.h"

#include <QMouseEvent>
#include <QPainter>

namespace krv::platform {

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

void StatusPanel::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inner = contentsRect().adjusted(2, 1, -2, -1);
    if (m_flood > 0) {
        QRect bar = inner;
        bar.setWidth(inner.width() * m_flood / 100);
        painter.fillRect(bar, m_floodColor);
    }
    painter.setPen(m_flood >= 50 ? Qt::white : palette().color(QPalette::WindowText));
    painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_caption, Qt::ElideRight, inner.width()));
}

void StatusPanel::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace krv::platform
