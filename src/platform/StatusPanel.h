#pragma once

#include <QFrame>

class QTextLayout;

namespace krv::platform {

class Announcer;

// A panel with a caption and a flood (progress) bar drawn behind it, as the suite's status
// lines and toolbars have; a click on it raises clicked(). A caption is shown whole: one that
// does not fit on a line goes on over more lines (a long path is broken anywhere, never cut),
// and the panel asks its layout for the height they take. Screen readers find it as a status
// bar named by its caption, and hear every new caption at once.
class StatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    int floodPercent() const { return m_flood; }
    void setFloodPercent(int percent);
    void setFloodColor(const QColor &color);

    // The lines the caption takes at the panel's width.
    int captionLines() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect textRect() const;
    // The caption laid out in lines of the width; returns the height they take.
    int layOut(QTextLayout &layout, int width) const;
    void fitHeightToCaption();

    QString m_caption;
    int m_flood = 0;
    QColor m_floodColor{0, 0, 192};
    Announcer *m_announcer = nullptr;
};

} // namespace krv::platform
