/*
 * Answers questions about the login user, the host and the network, and on POSIX prepares a
 * runtime folder before Qt starts.
 */
#include "platform/SystemInfo.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QThread>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace krv::platform {

QString loginUserName() {
#ifdef Q_OS_WIN
    QString name = qEnvironmentVariable("USERNAME");
#else
    // Tries USER, then LOGNAME, then the password entry of the effective uid; when all fail the
    // name is empty.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty()) {
        if (const passwd *entry = getpwuid(geteuid()))
            name = QString::fromLocal8Bit(entry->pw_name);
    }
#endif
    return name;
}

QString computerName() {
    return QHostInfo::localHostName();
}

bool networkAlive() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const auto flags = nic.flags();
        // Loopback is skipped, so a machine with only lo counts as offline.
        if (flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning))
            return true;
    }
    return false;
}

void ensureRuntimeFolder() {
#ifndef Q_OS_WIN
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray tmp =
        qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    const QByteArray folder = tmp + "/krv-runtime-" + QByteArray::number(geteuid());
    struct stat info {};
    // The folder is used when it is newly made with mode 0700, or when it already exists, belongs
    // to this user and grants group and others nothing; for example, an existing folder with mode
    // 0755 gives 0755 & 077 = 055, so the variable is left unset.
    if (mkdir(folder.constData(), 0700) != 0 &&
        (stat(folder.constData(), &info) != 0 || info.st_uid != geteuid() ||
         (info.st_mode & 077) != 0))
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
#endif
}

void sleepMilliseconds(int milliseconds) {
    // Zero or a negative count returns at once.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

} // namespace krv::platform
