#include "platform/ConsoleFeedback.h"

#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace krv::platform {
namespace {

// The feedback the signals cancel. A lock-free atomic: reading it and setting the flag it
// points to are all a signal handler may do.
std::atomic<Feedback *> signalled{nullptr};
static_assert(std::atomic<Feedback *>::is_always_lock_free);
// A signal that came while no work was there to cancel; taken by the next feedback.
std::atomic<bool> pendingSignal{false};
std::atomic<bool> caughtEarly{false};
std::atomic<bool> workBegun{false};

extern "C" void cancelOnSignal(int) {
    if (Feedback *feedback = signalled.load())
        feedback->cancel();
    else
        pendingSignal.store(true);
}

#ifdef Q_OS_WIN
void installHandlers() {
    std::signal(SIGINT, &cancelOnSignal);
    std::signal(SIGTERM, &cancelOnSignal);
}
void restoreHandlers() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}
#else
struct sigaction previousInt;
struct sigaction previousTerm;

void installHandlers() {
    struct sigaction action {};
    action.sa_handler = &cancelOnSignal;
    sigemptyset(&action.sa_mask);
    // Once: a second Ctrl+C finds the default action again and ends the program.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}
void restoreHandlers() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}
#endif

} // namespace

void ConsoleFeedback::catchSignalsEarly() {
    if (caughtEarly.exchange(true))
        return;
    installHandlers();
}

bool ConsoleFeedback::signalUnclaimed() {
    return pendingSignal.load() && !workBegun.load();
}

ConsoleFeedback::ConsoleFeedback(bool showProgress) {
    static_assert(std::atomic_bool::is_always_lock_free);
    if (showProgress)
        m_feedback.setListener([this](const Feedback::Progress &progress) { draw(progress); });
    workBegun.store(true);
    signalled.store(&m_feedback);
    if (!caughtEarly.load())
        installHandlers();
    // A signal during start-up: the work is cancelled before it begins.
    if (pendingSignal.exchange(false))
        m_feedback.cancel();
}

ConsoleFeedback::~ConsoleFeedback() {
    if (!caughtEarly.load())
        restoreHandlers();
    signalled.store(nullptr);
    finish();
}

bool ConsoleFeedback::stderrIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

void ConsoleFeedback::draw(const Feedback::Progress &progress) {
    // Back to the line's start, the line anew, the rest of the old one erased.
    const QByteArray line =
        "\r" +
        (programNumber() + QStringLiteral(": ") + ConsoleUserInterface::oneLine(progress.text()))
            .toUtf8() +
        "\x1b[K";
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    m_drawn = true;
    // A message written meanwhile starts on a line of its own (and the line is drawn below it).
    ConsoleUserInterface::setOpenLine([this] {
        std::fputs("\r\x1b[K", stderr);
        m_drawn = false;
    });
}

void ConsoleFeedback::finish() {
    if (!m_drawn)
        return;
    draw(m_feedback.progress());
    std::fputs("\n", stderr);
    std::fflush(stderr);
    m_drawn = false;
    ConsoleUserInterface::setOpenLine({});
}

} // namespace krv::platform
