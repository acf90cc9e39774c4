#include "platform/OutputFiles.h"

#include "platform/Leftovers.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>
#include <sys/stat.h>
#endif

namespace krv::platform {
namespace {
// "Device I/O error": a write or sync that failed (a full disk among others).
constexpr long long kDeviceError = 57;
// "User interrupt occurred": the outputs were given up.
constexpr long long kCancelled = 18;
// Bytes gathered before they go to the file: writers hand over many small pieces.
constexpr qsizetype kPiece = 64 * 1024;

QByteArray encoded(const QString &path) {
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

// What a failed call says, in the system's words; a full disk is also named as such.
QString failureText(int error) {
    const QString system = qt_error_string(error);
    bool full = error == ENOSPC;
#if defined(EDQUOT)
    full = full || error == EDQUOT;
#endif
    return full ? QStringLiteral("磁碟空間不足 (") + system + QLatin1Char(')') : system;
}

long long numberOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return errnum::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
        return errnum::kPermissionDenied;
    default:
        return kDeviceError;
    }
}

// Every byte to the descriptor, or the error of the call that failed.
bool writeAll(int fd, const char *data, qint64 length, int &error) {
    while (length > 0) {
#if defined(Q_OS_WIN)
        const auto written =
            ::_write(fd, data, static_cast<unsigned>(std::min<qint64>(length, 1 << 30)));
#else
        const auto written = ::write(fd, data, static_cast<size_t>(length));
#endif
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (written == 0) {
            error = ENOSPC;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

void closeDescriptor(int &fd) {
    if (fd < 0)
        return;
#if defined(Q_OS_WIN)
    ::_close(fd);
#else
    ::close(fd);
#endif
    fd = -1;
}

// The written bytes on the disk before the file is put in place: a later power cut must not
// leave an empty file under the target's name. A file system without the call is no failure.
bool syncToDisk(int fd, int &error) {
#if defined(Q_OS_WIN)
    if (::_commit(fd) == 0)
        return true;
#else
    if (::fsync(fd) == 0)
        return true;
    if (errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP)
        return true;
#endif
    error = errno;
    return false;
}

// Puts from in the place of to in one step, whatever was there.
bool replaceFile(const QString &from, const QString &to, int &error) {
#if defined(Q_OS_WIN)
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                      reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = EACCES;
    return false;
#else
    if (std::rename(encoded(from).constData(), encoded(to).constData()) == 0)
        return true;
    error = errno;
    return false;
#endif
}

#if defined(Q_OS_UNIX)
struct FileState {
    bool exists = false;
    struct stat st {};
};

FileState stateOf(const QString &path) {
    FileState state;
    state.exists = ::lstat(encoded(path).constData(), &state.st) == 0;
    return state;
}

// The umask, read without changing it where the system tells it (other threads may be
// creating files meanwhile).
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask);
            }
        }
    }
    static const mode_t once = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
    }();
    return once;
}

// The file a path names at the end of its chain of symbolic links, in the real folder (a link
// relative to its own folder read from there). Empty on a loop.
QString followLinks(const QString &path) {
    QString current = QFileInfo(path).absoluteFilePath();
    const auto inRealFolder = [](const QString &file) {
        const QFileInfo info(file);
        const QString folder = QDir(info.absolutePath()).canonicalPath();
        return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
    };
    for (int hop = 0; hop < 40; ++hop) {
        current = inRealFolder(current);
        struct stat st {};
        const QByteArray name = encoded(current);
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray to(4096, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(name.constData(), to.data(), static_cast<size_t>(to.size()));
        if (length <= 0)
            return current;
        const QString next = QFile::decodeName(to.left(length));
        current =
            QDir::isAbsolutePath(next)
                ? QDir::cleanPath(next)
                : QDir::cleanPath(QFileInfo(current).absolutePath() + QLatin1Char('/') + next);
    }
    return {};
}

// The descriptor a name stands for: "-", /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N.
std::optional<int> descriptorNamed(const QString &target) {
    if (target == u"-")
        return STDOUT_FILENO;
    static const QRegularExpression named(QStringLiteral(
        "^/(?:dev/(stdout|stderr|fd/([0-9]+))|proc/(?:self|thread-self)/fd/([0-9]+))$"));
    const QRegularExpressionMatch m = named.match(target);
    if (!m.hasMatch())
        return std::nullopt;
    if (m.captured(1) == u"stdout")
        return STDOUT_FILENO;
    if (m.captured(1) == u"stderr")
        return STDERR_FILENO;
    const QString number = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    return number.toInt();
}

// Opens a character device, a FIFO or a socket for writing in place. A FIFO must have a reader
// already: nothing waits for one.
int openInPlace(const QString &path, const struct stat &st, int &error) {
    const QByteArray name = encoded(path);
    if (S_ISSOCK(st.st_mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (static_cast<size_t>(name.size()) >= sizeof(address.sun_path)) {
            error = ENAMETOOLONG;
            return -1;
        }
        std::copy(name.begin(), name.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            error = errno;
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        return fd;
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Gives a nameless temporary file a name (never over an existing one).
bool nameNameless(int fd, const QString &path, int &error) {
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, encoded(path).constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        return true;
    error = errno;
    return false;
}

// A new private file in folder; nameless where the file system has such files.
int createTemporary(const QString &folder, bool &nameless, QString &name, int &error) {
#if defined(O_TMPFILE)
    const int anonymous =
        ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (anonymous >= 0) {
        nameless = true;
        return anonymous;
    }
#endif
    nameless = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QDir(folder).filePath(temporaryFileName(QStringLiteral("tmp")));
        const int fd =
            ::open(encoded(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    error = errno;
    name.clear();
    return -1;
}

// A replaced file keeps who owns it and who may read and write it, as far as the process may
// set that (a user who is not the owner cannot give a file away: it keeps the group then, where
// the user belongs to it); a new file gets the mode any new file gets. False when the owner or
// group could not be kept.
bool settleOwnerAndMode(int fd, const FileState &before) {
    if (!before.exists) {
        (void)::fchmod(fd, 0666 & ~currentUmask());
        return true;
    }
    if (::fchown(fd, before.st.st_uid, before.st.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), before.st.st_gid);
    (void)::fchmod(fd, before.st.st_mode & 07777);
    // A file system without owners (vfat, exFAT) shows one owner for all: nothing was lost.
    struct stat now {};
    return ::fstat(fd, &now) != 0 ||
           (now.st_uid == before.st.st_uid && now.st_gid == before.st.st_gid);
}

// A copy of a file (for the way back where the file system has no hard links).
bool copyFile(const QString &from, const QString &to, int &error) {
    int in = ::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = errno;
        return false;
    }
    int out = ::open(encoded(to).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    if (!ok)
        error = errno;
    QByteArray piece(kPiece, Qt::Uninitialized);
    while (ok) {
        const ssize_t read = ::read(in, piece.data(), static_cast<size_t>(piece.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            error = errno;
            ok = false;
        } else if (read == 0) {
            ok = syncToDisk(out, error);
            break;
        } else {
            ok = writeAll(out, piece.constData(), read, error);
        }
    }
    closeDescriptor(in);
    closeDescriptor(out);
    if (!ok)
        ::unlink(encoded(to).constData());
    return ok;
}

// The earlier file kept under backup for the way back: a second link where the file system
// has them, else a copy. The target keeps its name throughout.
bool keepAside(const QString &target, const QString &backup, int &error) {
    if (::link(encoded(target).constData(), encoded(backup).constData()) == 0)
        return true;
    return copyFile(target, backup, error);
}

// Puts a finished named temporary under `to` unless a file has that name (EEXIST then).
int placeNamedWithoutReplacing(const QString &from, const QString &to) {
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
#endif
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Neither step here: the name is looked at first, and a run that takes it in between
    // loses its file to this one.
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0)
        return EEXIST;
    return std::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// Copies what was spooled into where it goes. A reader that went away fails the write (it does
// not end the program).
bool sendSpool(QFile &spool, int to, int &error) {
    sigset_t pipe;
    sigset_t before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    bool ok = ::lseek(spool.handle(), 0, SEEK_SET) == 0;
    if (!ok)
        error = errno;
    QByteArray piece(kPiece, Qt::Uninitialized);
    while (ok) {
        const ssize_t read =
            ::read(spool.handle(), piece.data(), static_cast<size_t>(piece.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            error = errno;
            ok = false;
        } else if (read == 0) {
            break;
        } else {
            ok = writeAll(to, piece.constData(), read, error);
        }
    }
    if (!ok && error == EPIPE && !sigismember(&before, SIGPIPE)) {
        const timespec none{};
        sigtimedwait(&pipe, nullptr, &none); // the signal of that write, taken off
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}
#endif
} // namespace

// One output: the device a writer writes into, over the temporary file beside the target (or
// the spool of a target written in place).
class OutputFiles::Output : public QIODevice {
public:
    Output(OutputFiles &set, const QString &given) : given(given), m_set(set) {}
    ~Output() override {
        closeDescriptor(fd);
        closeDescriptor(streamFd);
    }

    bool failWith(int error) {
        m_failed = true;
        const QString text = failureText(error);
        setErrorString(text);
        return m_set.fail(numberOf(error), text, given);
    }

    // Every byte written and on the disk, the owner and mode settled.
    bool finish() {
        if (!isOpen() || m_failed || (fd < 0 && !spool))
            return m_set.fail(kDeviceError, QStringLiteral("The file was not written"), given);
        close();
        if (!drain())
            return false;
        if (spool)
            return true;
        int error = 0;
        if (!syncToDisk(fd, error))
            return failWith(error);
#if defined(Q_OS_UNIX)
        if (!settleOwnerAndMode(fd, before))
            qWarning().noquote() << QStringLiteral(
                                        "無法保留檔案的擁有者 (%1:%2), 新檔案屬於執行者: %3")
                                        .arg(before.st.st_uid)
                                        .arg(before.st.st_gid)
                                        .arg(QDir::toNativeSeparators(given));
#endif
        return true;
    }

    void removeTemporary() {
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        temporary.clear();
    }

    const QString given;  // the target as the caller named it: failures name it so
    QString target;       // the file replaced (links followed)
    bool inPlace = false; // a device, FIFO, socket or descriptor: written, never replaced
    bool newName = false; // placed without replacing, under a free name
    NextName nextName;
    int fd = -1;                  // the temporary file
    bool nameless = false;        // the temporary has no name yet
    QString temporary;            // the temporary's name, while it has one
    std::unique_ptr<QFile> spool; // the bytes of an in-place output until the commit
    int streamFd = -1;            // where they go
    QString backup;               // the earlier file, for the way back
    QString placedAs;
    bool placed = false;
#if defined(Q_OS_UNIX)
    FileState before;
#endif

protected:
    qint64 readData(char *, qint64) override {
        return -1;
    }
    qint64 writeData(const char *data, qint64 length) override {
        if (m_set.m_cancelled || m_failed)
            return -1;
        if (m_pending.size() + length >= kPiece) {
            if (!drain())
                return -1;
            // A large piece goes as it is, without a copy.
            int error = 0;
            if (length >= kPiece)
                return writeAll(destination(), data, length, error) || failWith(error) ? length
                                                                                       : -1;
        }
        m_pending.append(data, length);
        return length;
    }

private:
    int destination() const {
        return spool ? spool->handle() : fd;
    }
    bool drain() {
        if (m_failed)
            return false;
        int error = 0;
        const bool ok = writeAll(destination(), m_pending.constData(), m_pending.size(), error);
        m_pending.resize(0); // keeps its room for the next pieces
        return ok || failWith(error);
    }

    OutputFiles &m_set;
    QByteArray m_pending;
    bool m_failed = false;
};

OutputFiles::OutputFiles() = default;

OutputFiles::~OutputFiles() {
    if (!m_committed)
        discard();
}

bool OutputFiles::fail(long long number, const QString &why, const QString &target) {
    if (m_error.description.isEmpty()) {
        m_error = ErrInfo{number, target.isEmpty() ? why
                                                   : why + QStringLiteral(": ") +
                                                         QDir::toNativeSeparators(target)};
        m_failedTarget = target;
    }
    return false;
}

QIODevice *OutputFiles::open(const QString &target) {
    return start(target, false, {});
}

QIODevice *OutputFiles::openNew(const QString &target, NextName nextName) {
    return start(target, true, std::move(nextName));
}

QString OutputFiles::placedPath(const QString &target) const {
    for (const auto &output : m_outputs)
        if (output->given == target)
            return output->placedAs;
    return {};
}

QIODevice *OutputFiles::start(const QString &target, bool newName, NextName nextName) {
    if (m_cancelled || m_committed) {
        fail(kCancelled, QStringLiteral("The output was given up"), target);
        return nullptr;
    }
    if (target.isEmpty()) {
        fail(errnum::kPathNotFound, QStringLiteral("Path not found"), target);
        return nullptr;
    }
    auto output = std::make_unique<Output>(*this, target);
    output->newName = newName;
    output->nextName = std::move(nextName);
#if defined(Q_OS_UNIX)
    int error = 0;
    const std::optional<int> descriptor = newName ? std::nullopt : descriptorNamed(target);
    if (descriptor) {
        output->inPlace = true;
        output->target = target;
        output->streamFd = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 3);
        if (output->streamFd < 0) {
            fail(kDeviceError, failureText(errno), target);
            return nullptr;
        }
    } else if (newName) {
        // Only a free name is taken: whatever has the name now (a link included) is passed by.
        output->target = QFileInfo(target).absoluteFilePath();
        const QString folder = QFileInfo(output->target).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            fail(errnum::kPathNotFound, QStringLiteral("Path not found"), target);
            return nullptr;
        }
        removeLeftovers(folder);
        output->fd = createTemporary(folder, output->nameless, output->temporary, error);
        if (output->fd < 0) {
            fail(numberOf(error), failureText(error), target);
            return nullptr;
        }
    } else {
        output->target = followLinks(target);
        if (output->target.isEmpty()) {
            fail(errnum::kPathNotFound, failureText(ELOOP), target);
            return nullptr;
        }
        output->before = stateOf(output->target);
        const struct stat &st = output->before.st;
        const QString folder = QFileInfo(output->target).absolutePath();
        if (!output->before.exists) {
            if (!QFileInfo(folder).isDir()) {
                fail(errnum::kPathNotFound, QStringLiteral("Path not found"), target);
                return nullptr;
            }
        } else if (S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode)) {
            fail(errnum::kPermissionDenied,
                 S_ISDIR(st.st_mode) ? failureText(EISDIR)
                                     : QStringLiteral("不是一般檔案 (not a regular file)"),
                 target);
            return nullptr;
        } else if (!S_ISREG(st.st_mode)) {
            output->inPlace = true;
            output->streamFd = openInPlace(output->target, st, error);
            if (output->streamFd < 0) {
                fail(numberOf(error),
                     S_ISFIFO(st.st_mode) && error == ENXIO
                         ? QStringLiteral("沒有程式在讀取這個 FIFO (") + qt_error_string(error) +
                               QLatin1Char(')')
                         : failureText(error),
                     target);
                return nullptr;
            }
        } else if (st.st_nlink > 1) {
            fail(errnum::kPermissionDenied,
                 QStringLiteral("這個檔案另有 %1 個名稱 (硬連結), 覆寫會把它們拆開, 不予寫入")
                     .arg(st.st_nlink - 1),
                 target);
            return nullptr;
        } else if (::access(encoded(output->target).constData(), W_OK) != 0) {
            fail(numberOf(errno), failureText(errno), target);
            return nullptr;
        }
        for (const auto &other : m_outputs) {
            if (!other->inPlace && !output->inPlace && other->target == output->target) {
                fail(errnum::kPermissionDenied, QStringLiteral("The same file is written twice"),
                     target);
                return nullptr;
            }
        }
        if (!output->inPlace) {
            removeLeftovers(folder);
            output->fd = createTemporary(folder, output->nameless, output->temporary, error);
            if (output->fd < 0) {
                fail(numberOf(error), failureText(error), target);
                return nullptr;
            }
        }
    }
    if (output->inPlace) {
        QString why;
        output->spool = openNamelessFile(QDir::tempPath(), &why);
        if (!output->spool) {
            fail(kDeviceError,
                 QStringLiteral("Cannot make a temporary file in ") +
                     QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral(" (") + why +
                     QLatin1Char(')'),
                 target);
            return nullptr;
        }
    }
#else
    output->target = QFileInfo(target).absoluteFilePath();
    const QString folder = QFileInfo(output->target).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        fail(errnum::kPathNotFound, QStringLiteral("Path not found"), target);
        return nullptr;
    }
    if (QFileInfo(output->target).isDir() ||
        (QFileInfo::exists(output->target) && !QFileInfo(output->target).isWritable())) {
        fail(errnum::kPermissionDenied, QStringLiteral("Permission denied"), target);
        return nullptr;
    }
    for (const auto &other : m_outputs) {
        if (other->target == output->target) {
            fail(errnum::kPermissionDenied, QStringLiteral("The same file is written twice"),
                 target);
            return nullptr;
        }
    }
    removeLeftovers(folder);
    for (int attempt = 0; attempt < 100 && output->fd < 0; ++attempt) {
        output->temporary = QDir(folder).filePath(temporaryFileName(QStringLiteral("tmp")));
        output->fd = ::_wopen(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(output->temporary).utf16()),
            _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (output->fd < 0 && errno != EEXIST)
            break;
    }
    if (output->fd < 0) {
        output->temporary.clear();
        fail(numberOf(errno), failureText(errno), target);
        return nullptr;
    }
#endif
    if (!output->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return nullptr;
    m_outputs.push_back(std::move(output));
    return m_outputs.back().get();
}

bool OutputFiles::write(const QString &target, const QByteArray &bytes) {
    QIODevice *device = open(target);
    return device && device->write(bytes) == bytes.size();
}

bool OutputFiles::commit() {
    if (m_committed)
        return true;
    if (m_cancelled)
        fail(kCancelled, QStringLiteral("The output was given up"), QString());
    bool finished = m_error.description.isEmpty();
    for (const auto &output : m_outputs)
        finished = finished && output->finish();
    if (!finished || !putInPlace()) {
        discard();
        return false;
    }
    m_committed = true;
    return true;
}

bool OutputFiles::putInPlace() {
    // The regular files first, each by one rename over its target, the earlier file kept
    // aside (a second link, else a copy) until every output is in place, so that a later
    // failure puts everything back; then the bytes of the outputs written in place, which
    // cannot be taken back.
    const bool wayBack = m_outputs.size() > 1;
    for (const auto &output : m_outputs) {
        if (output->inPlace)
            continue;
        Output &o = *output;
        int error = 0;
        const QString folder = QFileInfo(o.target).absolutePath();
#if defined(Q_OS_UNIX)
        if (o.newName) {
            // A free name, taken by the step that puts the file there: a link of the nameless
            // file, or a rename that refuses to replace.
            QString name = o.target;
            for (;;) {
                error = 0;
                if (o.nameless) {
                    if (nameNameless(o.fd, name, error))
                        break;
                } else if ((error = placeNamedWithoutReplacing(o.temporary, name)) == 0) {
                    break;
                }
                const std::optional<QString> next =
                    error == EEXIST && o.nextName ? o.nextName() : std::nullopt;
                if (!next) {
                    fail(numberOf(error), failureText(error), o.given);
                    rollBack();
                    return false;
                }
                name = *next;
            }
            if (!o.nameless)
                o.temporary.clear();
            o.placedAs = name;
            o.placed = true;
            closeDescriptor(o.fd);
            continue;
        }
        if (o.nameless) {
            bool named = false;
            for (int attempt = 0; attempt < 100 && !named; ++attempt) {
                o.temporary = QDir(folder).filePath(temporaryFileName(QStringLiteral("tmp")));
                named = nameNameless(o.fd, o.temporary, error);
                if (!named && error != EEXIST)
                    break;
            }
            if (!named) {
                o.temporary.clear();
                fail(numberOf(error), failureText(error), o.given);
                rollBack();
                return false;
            }
            o.nameless = false;
        }
        closeDescriptor(o.fd);
        if (wayBack && stateOf(o.target).exists) {
            const QString backup = QDir(folder).filePath(temporaryFileName(QStringLiteral("old")));
            if (!keepAside(o.target, backup, error)) {
                fail(numberOf(error),
                     QStringLiteral("Cannot keep the earlier file aside (") + failureText(error) +
                         QLatin1Char(')'),
                     o.given);
                rollBack();
                return false;
            }
            o.backup = backup;
        }
#else
        closeDescriptor(o.fd);
        if (o.newName) {
            // A move without the replace flag never replaces a file.
            QString name = o.target;
            while (!::MoveFileExW(
                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(o.temporary).utf16()),
                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(name).utf16()),
                MOVEFILE_WRITE_THROUGH)) {
                const DWORD why = ::GetLastError();
                const std::optional<QString> next =
                    (why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS) && o.nextName
                        ? o.nextName()
                        : std::nullopt;
                if (!next) {
                    fail(errnum::kPermissionDenied, QStringLiteral("Cannot put the file in place"),
                         o.given);
                    rollBack();
                    return false;
                }
                name = *next;
            }
            o.temporary.clear();
            o.placedAs = name;
            o.placed = true;
            continue;
        }
        if (wayBack && QFileInfo::exists(o.target)) {
            const QString backup = QDir(folder).filePath(temporaryFileName(QStringLiteral("old")));
            if (!::CreateHardLinkW(
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(backup).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(o.target).utf16()),
                    nullptr) &&
                !QFile::copy(o.target, backup)) {
                fail(errnum::kPermissionDenied,
                     QStringLiteral("Cannot keep the earlier file aside"), o.given);
                rollBack();
                return false;
            }
            o.backup = backup;
        }
#endif
        if (!replaceFile(o.temporary, o.target, error)) {
            fail(numberOf(error),
                 QStringLiteral("Cannot put the file in place (") + failureText(error) +
                     QLatin1Char(')'),
                 o.given);
            rollBack();
            return false;
        }
        o.temporary.clear();
        o.placedAs = o.target;
        o.placed = true;
    }
#if defined(Q_OS_UNIX)
    for (const auto &output : m_outputs) {
        if (!output->inPlace)
            continue;
        int error = 0;
        if (!sendSpool(*output->spool, output->streamFd, error)) {
            output->failWith(error);
            rollBack();
            return false;
        }
        closeDescriptor(output->streamFd);
        output->placedAs = output->target;
        output->placed = true;
    }
#endif
    for (const auto &output : m_outputs)
        if (!output->backup.isEmpty())
            QFile::remove(output->backup);
    return true;
}

void OutputFiles::rollBack() {
    for (auto it = m_outputs.rbegin(); it != m_outputs.rend(); ++it) {
        Output &output = **it;
        if (output.inPlace || !output.placed) {
            output.removeTemporary();
            continue;
        }
        int error = 0;
        if (!output.backup.isEmpty()) {
            if (replaceFile(output.backup, output.target, error))
                output.backup.clear();
        } else {
            QFile::remove(output.placedAs); // a new file: the name is free again
        }
        output.placed = false;
    }
}

void OutputFiles::cancel() {
    if (m_committed)
        return;
    m_cancelled = true;
    discard();
}

void OutputFiles::discard() {
    // The devices stay until the set goes: a writer may still hold one. Nameless temporaries
    // go with their descriptors then.
    for (const auto &output : m_outputs)
        output->removeTemporary();
}

} // namespace krv::platform
