#pragma once

#include "platform/Feedback.h"

namespace krv::platform {

// Long work on the command line. On a terminal its progress is one line on standard error,
// "KRV0402: <stage and counts>", drawn again in place as it changes and ended with a newline
// when the work is done; anywhere else (a file, a pipe, a scheduler's log) nothing is shown.
// For as long as it lives, Ctrl+C (SIGINT) and SIGTERM cancel the work: the signal handler
// only sets the feedback's cancel flag, and the work stops at its next check. A second signal
// ends the program at once, as it would without us.
//
// A command-line run catches the signals from its first moment (catchSignalsEarly()): a signal
// that comes before the work has its feedback (during start-up) is kept, and the feedback made
// afterwards starts cancelled, so that the run ends as any cancelled run (exit 1, nothing
// written) instead of being killed half-way through its start.
class ConsoleFeedback {
public:
    // Catches Ctrl+C and SIGTERM from now on, for the whole run. Once, first thing.
    static void catchSignalsEarly();
    // A signal came that no work took (a command without long work: doctor, --help).
    static bool signalUnclaimed();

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
