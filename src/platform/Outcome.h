#pragma once

#include <QString>

#include <utility>

namespace krv {

// What an operation that either succeeds or fails with a message returns: one shape for all of
// them, in place of a bool beside a message filled on the way.
class [[nodiscard]] Outcome {
public:
    static Outcome success() { return Outcome(); }
    static Outcome failure(QString message) { return Outcome(std::move(message)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // Why it failed, as the user is told; empty on success.
    const QString &message() const { return m_message; }

private:
    Outcome() = default;
    explicit Outcome(QString message) : m_failed(true), m_message(std::move(message)) {}

    bool m_failed = false;
    QString m_message;
};

} // namespace krv
