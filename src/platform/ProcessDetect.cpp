#include "platform/ProcessDetect.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace krv::platform {
namespace {
// Names of the processes as `ps` lists them where there is no process table folder.
QStringList runningProcessNames() {
    QProcess ps;
    ps.start(QStringLiteral("ps"),
             {QStringLiteral("-A"), QStringLiteral("-o"), QStringLiteral("comm=")});
    if (!ps.waitForFinished(5000))
        return {};
    QStringList names;
    for (const QString &line : QString::fromLocal8Bit(ps.readAllStandardOutput()).split(u'\n')) {
        const QString name = line.trimmed().section(u'/', -1);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}
} // namespace

bool processRunning(const QStringList &names, const QString &processTable) {
    const QDir table(processTable);
    if (!table.exists()) {
        const QStringList running = runningProcessNames();
        return std::any_of(names.begin(), names.end(),
                           [&](const QString &n) { return running.contains(n); });
    }
#ifdef Q_OS_WIN
    const QStringList entries = table.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile comm(table.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        if (names.contains(name))
            return true;
    }
    return false;
#else
    // The table read with the system's own calls: the check runs before every workbook, and
    // a file object per process cost more than the rest of the check. A numeric entry that is
    // no folder has no "comm" to open, and a "comm" that is a folder is no name.
    DIR *folder = ::opendir(QFile::encodeName(processTable).constData());
    if (!folder)
        return false;
    const QByteArray prefix = QFile::encodeName(processTable) + '/';
    bool found = false;
    while (!found) {
        const dirent *entry = ::readdir(folder);
        if (!entry)
            break;
        bool numeric = false;
        QFile::decodeName(entry->d_name).toLongLong(&numeric);
        if (!numeric)
            continue;
        const QByteArray path = prefix + entry->d_name + "/comm";
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        QByteArray bytes;
        if (::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode)) {
            char buffer[256];
            for (;;) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                bytes.append(buffer, got);
            }
            found = names.contains(QString::fromLocal8Bit(bytes).trimmed());
        }
        ::close(fd);
    }
    ::closedir(folder);
    return found;
#endif
}

bool spreadsheetApplicationRunning() {
#ifdef Q_OS_WIN
    return FindWindowW(L"XLMAIN", nullptr) != nullptr;
#else
    return processRunning({QStringLiteral("soffice.bin"), QStringLiteral("gnumeric")});
#endif
}

} // namespace krv::platform
