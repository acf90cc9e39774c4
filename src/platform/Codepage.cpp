#include "platform/Codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace krv::platform {
namespace {
// ICU's name of Windows' own code page 950 table.
const QString kWindows950 = QStringLiteral("windows-950-2000");

bool isSystem(const QString &name) {
    return name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0;
}

// The names people give code page 950, compared without case, "-", "_" or spaces.
bool namesCodepage950(const QString &name) {
    QString key = name.toLower();
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char('_'));
    key.remove(QLatin1Char(' '));
    static const QStringList aliases = {
        QStringLiteral("950"),
        QStringLiteral("cp950"),
        QStringLiteral("ms950"),
        QStringLiteral("windows950"),
        QStringLiteral("xwindows950"),
        QStringLiteral("big5"),
        QStringLiteral("xbig5"),
        QStringLiteral("csbig5"),
        QStringLiteral("windows9502000"),
    };
    return aliases.contains(key);
}

// The converter name for the configured code page; "System" stands for the system's own.
QString converterName() {
    const QString name = ansiCodepageName();
    return namesCodepage950(name) ? kWindows950 : name;
}
} // namespace

QString ansiCodepageName() {
    const QString configured = qEnvironmentVariable("KRV_CODEPAGE");
    if (!configured.isEmpty())
        return configured;
#ifdef Q_OS_WIN
    return QStringLiteral("System");
#else
    return QStringLiteral("windows-950");
#endif
}

QByteArray toAnsi(const QString &text) {
    const QString name = converterName();
    QStringEncoder encoder = isSystem(name) ? QStringEncoder(QStringConverter::System)
                                            : QStringEncoder(name.toLatin1().constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::Utf8);
    return encoder.encode(text);
}

QString fromAnsi(const QByteArray &bytes) {
    const QString name = converterName();
    QStringDecoder decoder = isSystem(name) ? QStringDecoder(QStringConverter::System)
                                            : QStringDecoder(name.toLatin1().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder.decode(bytes);
}

} // namespace krv::platform
