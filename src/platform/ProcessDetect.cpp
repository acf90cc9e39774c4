#include "platform/ProcessDetect.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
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
}

bool spreadsheetApplicationRunning() {
#ifdef Q_OS_WIN
    return FindWindowW(L"XLMAIN", nullptr) != nullptr;
#else
    return processRunning({QStringLiteral("soffice.bin"), QStringLiteral("gnumeric")});
#endif
}

} // namespace krv::platform
