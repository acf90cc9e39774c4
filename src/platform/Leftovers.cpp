#include "platform/Leftovers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace krv::platform {
namespace {

QByteArray readSmallFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// The process's start time in clock ticks after boot (the 22nd field of its stat line; the
// name in parentheses before it may hold spaces). Empty when unknown.
QByteArray startTimeOf(const QString &pid) {
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray(); // field 3 is the first here
}

// The first eight hex digits of this boot's id; zeros where the system has none.
QString bootMark() {
    QString id =
        QString::fromLatin1(readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")))
            .remove(QLatin1Char('-'))
            .trimmed()
            .toLower();
    return id.size() >= 8 ? id.left(8) : QStringLiteral("00000000");
}

// The first eight hex digits of the machine's id: a folder on a network share is written by
// many machines, and only this machine's processes can be looked at.
QString machineMark() {
    const QString id = QString::fromLatin1(QSysInfo::machineUniqueId()).toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{8}"));
    if (hex.match(id).hasMatch())
        return id.left(8);
    const QString host = QSysInfo::machineHostName();
    return QString::fromLatin1(
        QCryptographicHash::hash(host.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

struct Mark {
    QString machine;
    QString boot;
    QString pid;
    QString start;
};

const Mark &thisRun() {
    static const Mark mark = [] {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QByteArray start = startTimeOf(QStringLiteral("self"));
        return Mark{machineMark(), bootMark(), pid,
                    start.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(start)};
    }();
    return mark;
}

QString randomPart(int length) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]);
    return text;
}

const QString kMarkPattern = QStringLiteral("([0-9a-f]{8}-[0-9a-f]{8}-[0-9]+-[0-9]+)");

bool processExists(const QString &pid) {
#if defined(Q_OS_UNIX)
    bool ok = false;
    const long long number = pid.toLongLong(&ok);
    if (!ok || number <= 0)
        return true;
    return ::kill(static_cast<pid_t>(number), 0) == 0 || errno != ESRCH;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

// Each folder is looked at once in a process: a run writes many files into few folders.
bool firstLookAt(const QString &folder) {
    static QMutex mutex;
    static QSet<QString> seen;
    const QMutexLocker lock(&mutex);
    if (seen.contains(folder))
        return false;
    seen.insert(folder);
    return true;
}
} // namespace

QString runMark() {
    const Mark &mark = thisRun();
    return mark.machine + QLatin1Char('-') + mark.boot + QLatin1Char('-') + mark.pid +
           QLatin1Char('-') + mark.start;
}

QString temporaryFileName(const QString &suffix) {
    return QStringLiteral(".krv-") + runMark() + QLatin1Char('-') + randomPart(6) +
           QLatin1Char('.') + suffix;
}

bool markedRunAlive(const QString &mark) {
    const QStringList parts = mark.split(QLatin1Char('-'));
    if (parts.size() != 4)
        return true;
    const Mark &self = thisRun();
    if (parts.at(0) != self.machine)
        return true; // another machine's run (a shared folder): nothing to go by
    if (parts.at(1) != self.boot)
        return self.boot == u"00000000"; // made before this boot: gone
    if (parts.at(2) == self.pid)
        return parts.at(3) == self.start; // this process, or one before it with its number
    if (self.start == u"0") // no process table to read: only whether the number is in use
        return processExists(parts.at(2));
    const QByteArray start = startTimeOf(parts.at(2));
    if (start.isEmpty())
        return QFile::exists(QStringLiteral("/proc/") + parts.at(2)); // gone, or not readable
    return QString::fromLatin1(start) == parts.at(3);
}

int removeLeftovers(const QString &folder) {
    const QString absolute = QDir(folder).absolutePath();
    if (!firstLookAt(absolute))
        return 0;
    static const QRegularExpression temporary(QStringLiteral("^\\.krv-") + kMarkPattern +
                                              QStringLiteral("-[0-9a-z]{6}\\.(tmp|old)$"));
    static const QRegularExpression scratch(QStringLiteral("^krv-[a-z]+-") + kMarkPattern +
                                            QStringLiteral("-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDir dir(absolute);
    const auto entries = dir.entryInfoList({QStringLiteral(".krv-*"), QStringLiteral("krv-*")},
                                           QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.isSymLink())
            continue; // only what a run made itself
        if (const auto m = temporary.match(name); m.hasMatch() && entry.isFile()) {
            if (!markedRunAlive(m.captured(1)) && QFile::remove(entry.absoluteFilePath()))
                ++removed;
        } else if (const auto s = scratch.match(name); s.hasMatch() && entry.isDir()) {
            if (!markedRunAlive(s.captured(1)) &&
                QDir(entry.absoluteFilePath()).removeRecursively())
                ++removed;
        }
    }
    return removed;
}

QString scratchFolderTemplate(const QString &kind) {
    removeLeftovers(QDir::tempPath());
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("krv-") + kind + QLatin1Char('-') + runMark() +
                  QStringLiteral("-XXXXXX"));
}

std::unique_ptr<QFile> openNamelessFile(const QString &folder, QString *error) {
#if defined(Q_OS_UNIX)
    const QByteArray where = QFile::encodeName(folder);
    int fd = -1;
#if defined(O_TMPFILE)
    fd = ::open(where.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    // Without nameless files here: a private name, gone again at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const QByteArray name =
            QFile::encodeName(QDir(folder).filePath(temporaryFileName(QStringLiteral("tmp"))));
        fd = ::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::unlink(name.constData());
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = qt_error_string(errno);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file->errorString();
        return nullptr;
    }
    return file;
#else
    auto file =
        std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("krv-XXXXXX")));
    if (!file->open()) {
        if (error)
            *error = file->errorString();
        return nullptr;
    }
    return file;
#endif
}

} // namespace krv::platform
