#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace krv {

// The failure being reported: its number and its description, as an error record shows them.
struct ErrInfo {
    long long number = 0;
    QString description;
};

// Error numbers the program raises itself (the values the suite's runtime and providers use).
namespace errnum {
inline constexpr long long kGeneral = 5; // invalid procedure call
inline constexpr long long kFileNotFound = 53;
inline constexpr long long kPathNotFound = 76;
inline constexpr long long kPermissionDenied = 70;
inline constexpr long long kProviderFailure = -2147467259;  // E_FAIL of the data provider
inline constexpr long long kStatementFailure = -2147217900; // statement refused by the server
} // namespace errnum

class KrvError : public std::exception {
public:
    KrvError(long long number, QString description)
        : m_info{number, std::move(description)}, m_what(m_info.description.toUtf8()) {}
    const ErrInfo &info() const { return m_info; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    ErrInfo m_info;
    QByteArray m_what;
};

[[noreturn]] inline void raiseError(long long number, const QString &description) {
    throw KrvError(number, description);
}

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
