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
} // namespace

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

namespace {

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

QByteArray toCodepage950(QStringView text, qsizetype &unmappable) {
    QStringEncoder encoder(kWindows950.toLatin1().constData());
    QByteArray bytes = encoder.encode(text);
    unmappable = -1;
    if (!encoder.hasError())
        return bytes;
    // The first character without a code: the shortest start of the text that fails ends
    // with it (a start cut between the halves of a pair fails at the pair).
    qsizetype good = 0;
    qsizetype bad = text.size();
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        QStringEncoder probe(kWindows950.toLatin1().constData());
        const QByteArray start = probe.encode(text.left(middle)); // encoding happens here
        Q_UNUSED(start);
        if (probe.hasError())
            bad = middle;
        else
            good = middle;
    }
    unmappable = text.at(bad - 1).isLowSurrogate() && bad >= 2 ? bad - 2 : bad - 1;
    return bytes;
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
