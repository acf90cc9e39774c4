#pragma once

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>

namespace krv::platform {

// Work that goes line by line reports and looks for a cancel every so many lines: often enough
// to answer Cancel at once, seldom enough to cost nothing.
inline constexpr int kLinesPerCheck = 512;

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
        QString unit;        // what done and total count ("家分店", "列", "頁"), may be empty
        QString note;        // a further count beside them ("已排 12 頁"), may be empty
        // The whole progress as one line: "讀取分店資料：3/10 家分店，已排 12 頁".
        QString text() const;
    };
    // Called with the progress on the thread that reports it, at most every interval (and at
    // every new stage); a window's listener may let pending events run there.
    using Listener = std::function<void(const Progress &)>;

    explicit Feedback(Listener listener = {}, int intervalMs = 100);
    Feedback(const Feedback &) = delete;
    Feedback &operator=(const Feedback &) = delete;

    void setListener(Listener listener) { m_listener = std::move(listener); }

    // A new stage starts counting from 0 (its note cleared); total 0 means unknown.
    void setStage(const QString &stage, long long total = 0, const QString &unit = {});
    void setDone(long long done);
    // As setDone, but heard at once rather than after the interval: a step the user waits to
    // see counted (the second of three stores read), however quickly the next one follows.
    void setDoneNow(long long done);
    void advance(long long by = 1) { setDone(m_progress.done + by); }
    // A count that runs beside the stage's own (the pages laid out while stores are read).
    void setNote(const QString &note);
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

// What the user reads once work was cancelled, in the window's status line and on the command
// line alike.
QString canceledMessage();

} // namespace krv::platform
