#pragma once

#include <QByteArray>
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

} // namespace krv
