#pragma once

#include "platform/Feedback.h"

#include <QElapsedTimer>

#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace krv::platform {

// One run of long work in the windowed program. Its feedback's listener is where pending
// window events run (the program is single-threaded: the work lets the screen repaint there).
// Once the work has taken about half a second, a small window "處理中" comes up over the
// program's windows: the step with its counts (stores done of those chosen, lines or pages so
// far), a bar, and "取消", which cancels the work. Until then no input reaches the windows, so
// that a click cannot start other work inside this one; afterwards the progress window is
// modal and the only one that takes input. It goes when the run ends.
class WindowProgress {
public:
    // over: the window the progress window is centred on (the active window when none).
    explicit WindowProgress(QWidget *over = nullptr);
    ~WindowProgress();
    WindowProgress(const WindowProgress &) = delete;
    WindowProgress &operator=(const WindowProgress &) = delete;

    Feedback &feedback() { return m_feedback; }
    // The work starts now (a dialog it waited for has closed): the delay counts from here.
    void restart() { m_running.start(); }
    // The progress window; nullptr until it is shown.
    QDialog *window() const { return m_window; }

    // How long work runs before the progress window shows (tests shorten it).
    static int showDelay();
    static void setShowDelay(int milliseconds);

private:
    void heard(const Feedback::Progress &progress);
    void build();
    void show(const Feedback::Progress &progress);

    Feedback m_feedback;
    QWidget *m_over = nullptr;
    QElapsedTimer m_running;
    QDialog *m_window = nullptr; // owned here; deleted with the run
    QLabel *m_step = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace krv::platform
