/*
 * Finds one key's value in an initialisation file. The whole file is decoded, split into lines and
 * scanned, tracking whether the current line lies inside the wanted section. The first key match
 * returns its value.
 */
#include "basBase/IniFile.h"

#include "platform/Codepage.h"

#include <QFile>
#include <QStringList>

namespace krv {
namespace {
constexpr int kMaxValueLength = 255;

QString decodeIni(const QByteArray &bytes) {
    // Without stripping the byte-order mark, it would become U+FEFF at the start of the first
    // line, and that line would no longer be recognised as a section header.
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        return QString::fromUtf8(bytes.mid(bom.size()));
    return platform::fromAnsi(bytes);
}

QString unquote(const QString &value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        // Only a matching pair is removed: "'abc'" gives "abc", while "'abc\"" stays as it is.
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}
} // namespace

QString readIniValue(const QString &path, const QString &section, const QString &key) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString text = decodeIni(file.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without "]" takes the rest of the line as its name, so "[Db" names the
            // section "Db".
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Any later header clears or sets the flag again, so a repeated section is searched
            // too.
            inSection = name.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines that begin with "=", since they have no key.
        if (eq <= 0)
            continue;
        if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        QString value = unquote(line.mid(eq + 1).trimmed());
        // The value ends at the first NUL character.
        const qsizetype nul = value.indexOf(QChar(0));
        if (nul >= 0)
            value.truncate(nul);
        return value.left(kMaxValueLength);
    }
    return {};
}

} // namespace krv
