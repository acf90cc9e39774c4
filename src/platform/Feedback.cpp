#include "platform/Feedback.h"

#include <QStringList>

namespace krv::platform {

Feedback::Feedback(Listener listener, int intervalMs)
    : m_listener(std::move(listener)), m_intervalMs(intervalMs) {}

QString Feedback::Progress::text() const {
    QString line = stage;
    QStringList counts;
    if (done > 0 || total > 0) {
        QString count = QString::number(done);
        if (total > 0)
            count += QLatin1Char('/') + QString::number(total);
        if (!unit.isEmpty())
            count += QLatin1Char(' ') + unit;
        counts << count;
    }
    if (!note.isEmpty())
        counts << note;
    if (!counts.isEmpty())
        line += QStringLiteral("：") + counts.join(QStringLiteral("，"));
    return line;
}

void Feedback::setStage(const QString &stage, long long total, const QString &unit) {
    m_progress = Progress{stage, 0, total, unit, {}};
    notify(true);
}

void Feedback::setNote(const QString &note) {
    m_progress.note = note;
    notify(false);
}

void Feedback::setDone(long long done) {
    m_progress.done = done;
    notify(false);
}

void Feedback::setDoneNow(long long done) {
    m_progress.done = done;
    notify(true);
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

QString canceledMessage() {
    return QStringLiteral("作業已取消");
}

} // namespace krv::platform
