#include "fmKRV0402/WorkbookName.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <utility>

namespace krv {
namespace {
// A drawn number whose name is taken is drawn again, but not for ever: a folder full of
// another sequence's files is walked past by the free suffix instead.
constexpr int kDrawAttempts = 1000;

QString numberedName(const QString &folder, const QString &baseName, long long number,
                     const QString &extension) {
    return folder + baseName + QLatin1Char('_') +
           QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) + extension;
}

// The suffix after the highest numbered name of the base name in the folder; 0 when none.
long long nextFreeSuffix(const QString &folder, const QString &baseName, const QString &extension) {
    const QRegularExpression numbered(QLatin1Char('^') + QRegularExpression::escape(baseName) +
                                      QStringLiteral("_(\\d+)") +
                                      QRegularExpression::escape(extension) + QLatin1Char('$'));
    long long highest = -1;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = numbered.match(name);
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).toLongLong());
    }
    return highest + 1;
}
} // namespace

ClaimedFile::~ClaimedFile() {
    release();
}

ClaimedFile::ClaimedFile(ClaimedFile &&other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_error(std::move(other.m_error)),
      m_keep(other.m_keep) {}

ClaimedFile &ClaimedFile::operator=(ClaimedFile &&other) noexcept {
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, {});
        m_error = std::move(other.m_error);
        m_keep = other.m_keep;
    }
    return *this;
}

void ClaimedFile::release() {
    // Only the empty file of the claim goes: whatever was written into it is kept.
    if (!m_path.isEmpty() && !m_keep && QFile(m_path).size() == 0)
        QFile::remove(m_path);
    m_path.clear();
}

ClaimedFile ClaimedFile::claim(const QString &path) {
    ClaimedFile claimed;
    QFile file(path);
    // Created here or not at all: the system decides between two runs asking at once.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        file.close();
        claimed.m_path = path;
    } else if (!QFile::exists(path)) {
        claimed.m_error = file.errorString();
    }
    return claimed;
}

ClaimedFile claimNumberedWorkbook(const QString &folder, const QString &baseName,
                                  const QString &extension, const NumberDraw &drawNumber) {
    ClaimedFile claimed = ClaimedFile::claim(folder + baseName + extension);
    if (claimed.isValid() || !claimed.error().isEmpty())
        return claimed;
    for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
        const std::optional<long long> number = drawNumber();
        if (!number)
            break;
        claimed = ClaimedFile::claim(numberedName(folder, baseName, *number, extension));
        if (claimed.isValid() || !claimed.error().isEmpty())
            return claimed;
    }
    for (long long suffix = nextFreeSuffix(folder, baseName, extension);; ++suffix) {
        claimed = ClaimedFile::claim(numberedName(folder, baseName, suffix, extension));
        if (claimed.isValid() || !claimed.error().isEmpty())
            return claimed;
    }
}

} // namespace krv
