#include "platform/Feedback.h"

namespace krv::platform {

Feedback::Feedback(Listener listener, int intervalMs)
    : m_listener(std::move(listener)), m_intervalMs(intervalMs) {}

void Feedback::setStage(const QString &stage, long long total) {
    m_progress = Progress{stage, 0, total};
    notify(true);
}

void Feedback::setDone(long long done) {
    m_progress.done = done;
    notify(false);
}

void Feedback::throwIfCanceled() const {
    if (isCanceled())
        throw Canceled{};
}

void Feedback::notify(bool force) {
    if (!m_listener)
        return;
    // Counting is cheap, showing is not: a listener hears of a count at most every interval.
    if (!force && m_sinceNotice.isValid() && m_sinceNotice.elapsed() < m_intervalMs)
        return;
    m_sinceNotice.start();
    m_listener(m_progress);
}

Feedback &noFeedback() {
    // Without a listener and never cancelled; one per thread, so that counting races with nothing.
    thread_local Feedback none;
    return none;
}

} // namespace krv::platform
