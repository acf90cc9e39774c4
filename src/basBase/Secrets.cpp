#include "basBase/Secrets.h"

#include "basBase/ConnectionText.h"

#include <QRegularExpression>

namespace krv {

QString maskPasswords(const QString &text) {
    // A key ends with "password" or is "pwd"; its value is skipped whole by the connection
    // string rules, quoted, in braces or plain.
    static const QRegularExpression key(QStringLiteral(R"(\b(?:[A-Za-z ]*password|pwd)\s*=\s*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString masked;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = key.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < copied)
            continue; // inside a value already masked
        const qsizetype valueStart = m.capturedEnd();
        const qsizetype valueEnd = readConnectionValue(text, valueStart).end;
        masked += QStringView(text).mid(copied, valueStart - copied);
        masked += QStringLiteral("****");
        copied = valueEnd;
    }
    masked += QStringView(text).mid(copied);
    return masked;
}

} // namespace krv
