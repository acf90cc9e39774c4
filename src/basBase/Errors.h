#pragma once

#include "platform/Errors.h"

#include <QString>

#include <exception>
#include <utility>

namespace krv {

// "End the program at once": unwinds to the top of start-up or of the command, which leaves
// with the status. It is not a failure, so no error handler takes it.
struct ProgramEnd {
    int status = 0;
};

class UserInterface;

// Writes the error record of a failure and, when the user is to see it, beeps and shows the
// record in a warning box on the sink of the work that failed.
void WriteErrLog(UserInterface &ui, const QString &tag, const ErrInfo &error);
// Writes the error record only.
void WriteErrLogSilent(const QString &tag, const ErrInfo &error);

// How the error handler tells of a failure: the record only, or the record and the box on the
// given sink. A small value: it names the sink, it does not own it.
class ErrWriter {
public:
    static ErrWriter silent() { return ErrWriter(nullptr); }
    static ErrWriter box(UserInterface &ui) { return ErrWriter(&ui); }
    void write(const QString &tag, const ErrInfo &error) const {
        if (m_box)
            WriteErrLog(*m_box, tag, error);
        else
            WriteErrLogSilent(tag, error);
    }

private:
    explicit ErrWriter(UserInterface *box) : m_box(box) {}
    UserInterface *m_box;
};

// Turns whatever was thrown into the record of the failure.
ErrInfo errorOf(const std::exception &e);

// The one error handler of the program: runs the body; a failure is written with the tag by
// the chosen writer and the body ends there. Returns true when the body ran to its end.
template <class Body> bool guarded(const QString &tag, ErrWriter writer, Body &&body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception &e) {
        writer.write(tag, errorOf(e));
    }
    return false;
}

// Runs a body whose own failures do not matter (placement, size checks, quoting).
template <class Body> void ignoringErrors(Body &&body) {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception &) {
    }
}

} // namespace krv
