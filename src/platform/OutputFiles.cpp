#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#if defined(Q_OS_UNIX)
#include <cstdio>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace krv::platform {
namespace {
// "Device I/O error": a write, flush or close that failed (a full disk among others).
constexpr long long kDeviceError = 57;
// "User interrupt occurred": the outputs were given up.
constexpr long long kCancelled = 18;

// A name in the target's folder that nothing else uses: the target's name, a mark of this
// program and a random part, so that a left-over file (a power cut) says where it came from.
QString besideTarget(const QString &target, const char *kind) {
    const QString random = QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16)
                               .rightJustified(6, u'0');
    return target + QStringLiteral(".krv-") + random + QLatin1Char('.') + QLatin1String(kind);
}

// The written bytes on the disk before the file is put in place: a later power cut must not
// leave an empty file under the target's name. A file system without the call is no failure.
bool syncToDisk(QFile &file) {
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0 || errno == EINVAL || errno == ENOTSUP;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

// Replaces target by temporary in one step, the earlier file kept as backup (a second link to
// it) for the way back: the target's name is never free, so that nobody else (a parallel run
// claiming the name for a workbook of its own) can take it meanwhile. False, with nothing
// changed, where the file system has no hard links or the system has no such step.
bool replaceLinkingBackup(const QString &temporary, const QString &target, const QString &backup) {
#if defined(Q_OS_UNIX)
    const QByteArray to = QFile::encodeName(target);
    const QByteArray aside = QFile::encodeName(backup);
    if (::link(to.constData(), aside.constData()) != 0)
        return false;
    if (std::rename(QFile::encodeName(temporary).constData(), to.constData()) != 0) {
        ::unlink(aside.constData());
        return false;
    }
    return true;
#else
    Q_UNUSED(temporary);
    Q_UNUSED(target);
    Q_UNUSED(backup);
    return false;
#endif
}

// Puts the backup back over the target in one step; false where that cannot be done.
bool restoreLinkedBackup(const QString &backup, const QString &target) {
#if defined(Q_OS_UNIX)
    return std::rename(QFile::encodeName(backup).constData(),
                       QFile::encodeName(target).constData()) == 0;
#else
    Q_UNUSED(backup);
    Q_UNUSED(target);
    return false;
#endif
}
} // namespace

// One output: the device a writer writes into, over the temporary file beside the target.
class OutputFiles::Output : public QIODevice {
public:
    Output(OutputFiles &set, const QString &given, const QFileInfo &target)
        : given(given), target(target.absoluteFilePath()), existed(target.exists()),
          permissions(target.permissions()), m_set(set) {}
    ~Output() override { file.close(); }

    // Creates the temporary file (never one that exists) and opens the device over it.
    bool start() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = besideTarget(target, "tmp");
            file.setFileName(name);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                temporary = name;
                return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            }
            if (!QFileInfo::exists(name))
                break;
        }
        return m_set.fail(errnum::kPermissionDenied, file.errorString(), given);
    }

    // Every byte written, flushed, on the disk and the file closed without an error.
    bool finish() {
        if (!isOpen() || !file.isOpen())
            return m_set.fail(kDeviceError, QStringLiteral("The file was not written"), given);
        close();
        if (!file.flush())
            return m_set.fail(kDeviceError, file.errorString(), given);
        if (!syncToDisk(file))
            return m_set.fail(kDeviceError, qt_error_string(errno), given);
        file.close();
        if (file.error() != QFileDevice::NoError)
            return m_set.fail(kDeviceError, file.errorString(), given);
        // A replaced file keeps who may read and write it.
        if (existed)
            file.setPermissions(permissions);
        return true;
    }

    void removeTemporary() {
        file.close();
        if (!temporary.isEmpty() && !placed)
            QFile::remove(temporary);
        temporary.clear();
    }

    const QString given;  // the target as the caller named it: failures name it so
    const QString target; // the file replaced (a link followed)
    const bool existed;
    const QFileDevice::Permissions permissions;
    QString temporary;
    QString backup;
    bool linkedBackup = false; // the backup is a second link, the target was replaced in place
    bool placed = false;
    QFile file;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override {
        if (m_set.m_cancelled || m_failed)
            return -1;
        const qint64 written = file.write(data, length);
        if (written != length) {
            m_failed = true;
            setErrorString(file.errorString());
            m_set.fail(kDeviceError, file.errorString(), given);
            return -1;
        }
        return written;
    }

private:
    OutputFiles &m_set;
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
    if (m_cancelled || m_committed) {
        fail(kCancelled, QStringLiteral("The output was given up"), target);
        return nullptr;
    }
    QFileInfo info(target);
    // A link is followed: the file it points to is replaced and the link stays a link.
    if (info.isSymLink() && info.exists())
        info = QFileInfo(info.symLinkTarget());
    if (target.isEmpty() || !info.absoluteDir().exists()) {
        fail(errnum::kPathNotFound, QStringLiteral("Path not found"), target);
        return nullptr;
    }
    if (info.exists() && (info.isDir() || !info.isWritable())) {
        fail(errnum::kPermissionDenied, QStringLiteral("Permission denied"), target);
        return nullptr;
    }
    for (const auto &output : m_outputs) {
        if (output->target == info.absoluteFilePath()) {
            fail(errnum::kPermissionDenied, QStringLiteral("The same file is written twice"),
                 target);
            return nullptr;
        }
    }
    auto output = std::make_unique<Output>(*this, target, info);
    if (!output->start())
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
    // An earlier file is kept aside, not deleted, until every output is in place: a rename
    // that fails half-way (a target held open by another program) puts everything back. Where
    // the system allows, it is kept as a second link and the target replaced in one step, so
    // that its name stays taken throughout.
    for (const auto &output : m_outputs) {
        if (QFileInfo::exists(output->target)) {
            const QString backup = besideTarget(output->target, "old");
            if (replaceLinkingBackup(output->temporary, output->target, backup)) {
                output->backup = backup;
                output->linkedBackup = true;
                output->placed = true;
                continue;
            }
            if (!QFile::rename(output->target, backup)) {
                fail(errnum::kPermissionDenied, QStringLiteral("Cannot replace the file"),
                     output->given);
                rollBack();
                return false;
            }
            output->backup = backup;
        }
        if (!QFile::rename(output->temporary, output->target)) {
            fail(errnum::kPermissionDenied, QStringLiteral("Cannot put the file in place"),
                 output->given);
            rollBack();
            return false;
        }
        output->placed = true;
    }
    for (const auto &output : m_outputs)
        if (!output->backup.isEmpty())
            QFile::remove(output->backup);
    return true;
}

void OutputFiles::rollBack() {
    for (auto it = m_outputs.rbegin(); it != m_outputs.rend(); ++it) {
        Output &output = **it;
        if (output.placed && output.linkedBackup) {
            if (restoreLinkedBackup(output.backup, output.target))
                output.backup.clear();
            output.placed = false;
            continue;
        }
        if (output.placed) {
            QFile::remove(output.target);
            output.placed = false;
        }
        if (!output.backup.isEmpty() && QFile::rename(output.backup, output.target))
            output.backup.clear();
    }
}

void OutputFiles::cancel() {
    if (m_committed)
        return;
    m_cancelled = true;
    discard();
}

void OutputFiles::discard() {
    // The devices stay until the set goes: a writer may still hold one.
    for (const auto &output : m_outputs)
        output->removeTemporary();
}

} // namespace krv::platform
