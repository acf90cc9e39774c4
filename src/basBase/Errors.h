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

enum class ErrWriter { Box, Silent };

void WriteErrLog(const QString &tag, const ErrInfo &error);
void WriteErrLogSilent(const QString &tag, const ErrInfo &error);

// Turns whatever was thrown into the record of the failure.
ErrInfo errorOf(const std::exception &e);

// The one error handler of the program: runs the body; a failure is written with the tag by
// the chosen writer and the body ends there. Returns true when the body ran to its end.
template <class Body> bool guarded(const QString &tag, ErrWriter writer, Body &&body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception &e) {
        const ErrInfo error = errorOf(e);
        if (writer == ErrWriter::Box)
            WriteErrLog(tag, error);
        else
            WriteErrLogSilent(tag, error);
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
