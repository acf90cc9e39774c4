#include "basBase/Secrets.h"

#include <QRegularExpression>

namespace krv {

QString maskPasswords(const QString &text) {
    // A key ends with "password" or is "pwd"; its value runs to the next ";" (or the end).
    // A value in double quotes may hold ";".
    static const QRegularExpression pattern(
        QStringLiteral(R"((\b(?:[A-Za-z ]*password|pwd)\s*=\s*)("[^"]*"|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(pattern, QStringLiteral("\\1****"));
    return masked;
}

} // namespace krv
