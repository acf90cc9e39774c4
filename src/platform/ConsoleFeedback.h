#pragma once

#include "platform/Feedback.h"

namespace krv::platform {

// Long work on the command line. On a terminal its progress is one line on standard error,
// "KRV0402: <stage and counts>", drawn again in place as it changes and ended with a newline
// when the work is done; anywhere else (a file, a pipe, a scheduler's log) nothing is shown.
// For as long as it lives, Ctrl+C (SIGINT) and SIGTERM cancel the work: the signal handler
// only sets the feedback's cancel flag, and the work stops at its next check. A second signal
// ends the program at once, as it would without us.
class ConsoleFeedback {
public:
    // showProgress: whether the progress line is drawn (by default: standard error is a
    // terminal).
    explicit ConsoleFeedback(bool showProgress = stderrIsTerminal());
    ~ConsoleFeedback();
    ConsoleFeedback(const ConsoleFeedback &) = delete;
    ConsoleFeedback &operator=(const ConsoleFeedback &) = delete;

    Feedback &feedback() { return m_feedback; }
    // Ends the progress line (a newline after its last state); the destructor does it too.
    void finish();

    static bool stderrIsTerminal();

private:
    void draw(const Feedback::Progress &progress);

    Feedback m_feedback;
    bool m_drawn = false;
};

} // namespace krv::platform
