#include "platform/Codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace krv::platform {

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

namespace {
bool isSystem(const QString &name) {
    return name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0;
}
} // namespace

QByteArray toAnsi(const QString &text) {
    const QString name = ansiCodepageName();
    QStringEncoder encoder = isSystem(name) ? QStringEncoder(QStringConverter::System)
                                            : QStringEncoder(name.toLatin1().constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::Utf8);
    return encoder.encode(text);
}

QString fromAnsi(const QByteArray &bytes) {
    const QString name = ansiCodepageName();
    QStringDecoder decoder = isSystem(name) ? QStringDecoder(QStringConverter::System)
                                            : QStringDecoder(name.toLatin1().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder.decode(bytes);
}

} // namespace krv::platform
