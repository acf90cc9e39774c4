#pragma once

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>

namespace krv::platform {

// Raised by long work that saw the user's cancel. It unwinds like a failure but is none: the
// error handler lets it pass (it is not a std::exception), nothing is recorded as an error, and
// whoever started the work says that it was cancelled.
struct Canceled {};

// How far long work has come, and whether the user wants it stopped. The work reports its
// stage and counts; a window shows them as a progress bar with a Cancel button, the command
// line as one updating line on a terminal. One object serves one run of work.
class Feedback {
public:
    struct Progress {
        QString stage; // what is being done, in the user's words ("讀取分店資料")
        long long done = 0;
        long long total = 0; // 0 when the total is not known
    };
    // Called with the progress on the thread that reports it, at most every interval (and at
    // every new stage); a window's listener may let pending events run there.
    using Listener = std::function<void(const Progress &)>;

    explicit Feedback(Listener listener = {}, int intervalMs = 100);
    Feedback(const Feedback &) = delete;
    Feedback &operator=(const Feedback &) = delete;

    void setListener(Listener listener) { m_listener = std::move(listener); }

    // A new stage starts counting from 0; total 0 means unknown.
    void setStage(const QString &stage, long long total = 0);
    void setDone(long long done);
    void advance(long long by = 1) { setDone(m_progress.done + by); }
    const Progress &progress() const { return m_progress; }

    // May be called from any thread (a Cancel button, a signal handler's relay).
    void cancel() { m_canceled.store(true, std::memory_order_relaxed); }
    bool isCanceled() const { return m_canceled.load(std::memory_order_relaxed); }
    // Raises Canceled when the user asked to stop.
    void throwIfCanceled() const;

private:
    void notify(bool force);

    Listener m_listener;
    int m_intervalMs;
    Progress m_progress;
    QElapsedTimer m_sinceNotice;
    std::atomic_bool m_canceled{false};
};

// For work run without anyone watching: reports nowhere and is never cancelled.
Feedback &noFeedback();

} // namespace krv::platform
