#include "fmKRV0402/WorkbookName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace krv {
namespace {
// A drawn number whose name is taken is drawn again, but not for ever: a folder full of
// another sequence's files is walked past by the free suffix instead.
constexpr int kDrawAttempts = 1000;

// A name is taken by any entry, a dangling link included.
bool taken(const QString &path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

NumberedWorkbookNames::NumberedWorkbookNames(QString folder, QString baseName, QString extension,
                                             NumberDraw draw)
    : m_folder(std::move(folder)), m_baseName(std::move(baseName)),
      m_extension(std::move(extension)), m_draw(std::move(draw)) {}

QString NumberedWorkbookNames::numbered(long long number) const {
    return m_folder + m_baseName + QLatin1Char('_') +
           QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) + m_extension;
}

// The suffix after the highest numbered name of the base name in the folder; 0 when none.
long long NumberedWorkbookNames::nextFreeSuffix() const {
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(m_baseName) +
                                     QStringLiteral("_(\\d+)") +
                                     QRegularExpression::escape(m_extension) + QLatin1Char('$'));
    long long highest = -1;
    for (const QString &name :
         QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).toLongLong());
    }
    return highest + 1;
}

QString NumberedWorkbookNames::firstFree() {
    const QString plain = m_folder + m_baseName + m_extension;
    // A folder that cannot be read (a missing "Report") fails when the workbook is put there.
    if (!taken(plain) || !QFileInfo(m_folder).isDir())
        return plain;
    for (;;) {
        const QString name = *next();
        if (!taken(name))
            return name;
    }
}

std::optional<QString> NumberedWorkbookNames::next() {
    if (m_drawing && m_draws < kDrawAttempts) {
        ++m_draws;
        if (const std::optional<long long> number = m_draw ? m_draw() : std::nullopt)
            return numbered(*number);
    }
    if (m_drawing) {
        m_drawing = false;
        m_suffix = nextFreeSuffix();
    }
    return numbered(m_suffix++);
}

} // namespace krv
