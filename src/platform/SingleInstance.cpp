/*
 * Holds a lock file in the temporary folder, named by program number and user, for as long as the
 * object lives; destroying the QLockFile releases it.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QRegularExpression>

namespace krv::platform {

SingleInstance::SingleInstance(const QString &programNumber, const QString &userName) {
    QString safeUser = userName;
    // Each character outside letters, digits, "_", "." and "-" becomes "_", so "a b/c" gives
    // "a_b_c" and the name stays one file.
    safeUser.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    m_lock = std::make_unique<QLockFile>(QDir::tempPath() + QLatin1Char('/') + programNumber +
                                         QLatin1Char('-') + safeUser + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    // A wait of 0 returns at once, taken or not.
    m_first = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

} // namespace krv::platform
