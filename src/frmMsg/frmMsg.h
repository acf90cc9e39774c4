#pragma once

#include "basADODB/Session.h"

#include <QDialog>

class QFrame;
class QPlainTextEdit;
class QTimer;

namespace krv {

// The timed message popup: shows a text, beeps once a second while it is up and closes by
// itself after the given seconds, or at once on a character key or a click on the text.
class frmMsg : public QDialog {
    Q_OBJECT
public:
    // Modal: returns when the popup has closed. Each call builds a fresh popup, headed by the
    // letterhead's customer name and logo; its failures (and the beeps) go to the sink given.
    static void SHOWMSG(UserInterface &ui, const QString &pvMsg, int pvSeconds = 3,
                        const Letterhead &letterhead = {});

    // Length of one tick: one second in the program; tests shorten it.
    static void setTickInterval(int milliseconds);
    static int tickInterval();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmMsg(UserInterface &ui, const Letterhead &letterhead, QWidget *parent = nullptr);
    void Form_Load();
    void showMsg(const QString &pvMsg, int pvSeconds);
    void Timer1_Timer();
    void unload();
    int tw(double twips) const;

    UserInterface &m_ui;
    Letterhead m_letterhead;
    QFrame *m_frame1 = nullptr;
    QPlainTextEdit *m_txtMsg = nullptr;
    QTimer *m_timer1 = nullptr;
    qint16 m_seconds = 0;
    qint16 m_ticks = 0;
};

} // namespace krv
