#pragma once

#include "platform/Errors.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace krv::platform {

// The output files of one piece of work, put in place together or not at all.
//
// Each output is written to a private temporary file (mode 0600) beside its target, with no
// name while it is written where the file system allows. commit() first finishes every one of
// them (each write and the sync checked) and only then puts them all in place, each regular
// target by one rename over it, so that its name always shows a whole file, the earlier or the
// new one; when anything failed, no target has changed and no temporary file is left. A set
// that is destroyed without a successful commit (a failure, an early return, cancel()) removes
// its temporary files and leaves every target as it was, so the error paths need no clean-up.
// A run killed on the way may leave a temporary file; the next set that writes into the same
// folder removes it (see Leftovers.h).
//
// Targets:
// - a regular file is replaced and keeps its owner, group and mode (as far as the process may
//   set them); a new file gets the usual mode (0666 less the umask);
// - a symbolic link is followed to the end of its chain: the file it names is written, the
//   links stay;
// - a file with other hard links is refused: replacing it would part it from its other names;
// - a character device, a FIFO or a socket, "-" (standard output) and /dev/stdout, /dev/fd/N:
//   written in place, never replaced; their bytes go out at the commit, once every output of
//   the set is complete.
//
// Writers stream into the device open() hands out. A failed write is remembered by the set:
// a writer that does not look at every result (a painter's PDF engine) still fails the commit.
// cancel() may be called while writers are still writing; their further writes fail.
class OutputFiles {
public:
    OutputFiles();
    ~OutputFiles();
    OutputFiles(const OutputFiles &) = delete;
    OutputFiles &operator=(const OutputFiles &) = delete;

    // Starts the output for target and returns the device to write it into (owned by the
    // set); nullptr when it cannot be written: the folder is missing or read-only, the target
    // is read-only or a folder, the set already has that target, or the set was cancelled.
    QIODevice *open(const QString &target);
    // Names to try, in turn, for an output that must not replace a file; none when there is
    // no further name.
    using NextName = std::function<std::optional<QString>()>;
    // An output that takes a free name and never replaces a file: at the commit it is put in
    // place under target when no file has that name, else under the first free name nextName
    // gives (a name taken meanwhile by another run included). No empty file shows under the
    // name before. placedPath() tells where it went.
    QIODevice *openNew(const QString &target, NextName nextName = {});
    // An output written at once: open() and one write of the bytes.
    bool write(const QString &target, const QByteArray &bytes);

    // Finishes every output and puts them all in place. False when any of them failed (then
    // every target is as it was and error() says what happened); true with no output at all.
    bool commit();
    // Gives up every output: temporary files removed at once, targets untouched, further
    // writes into the devices fail (a writer may still be at work; a later commit fails).
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // True once an output failed (the commit will fail).
    bool failed() const { return !m_error.description.isEmpty(); }
    // The first failure: its number (path not found, permission denied, device error) and a
    // description that ends with the path of the target.
    const ErrInfo &error() const { return m_error; }
    // The target of the first failure.
    const QString &failedTarget() const { return m_failedTarget; }
    // Where the output opened for target went at the commit (the full path); empty before.
    QString placedPath(const QString &target) const;

    class Output;

private:
    QIODevice *start(const QString &target, bool newName, NextName nextName);
    bool fail(long long number, const QString &why, const QString &target);
    bool putInPlace();
    void rollBack();
    void discard();

    std::vector<std::unique_ptr<Output>> m_outputs;
    ErrInfo m_error;
    QString m_failedTarget;
    bool m_cancelled = false;
    bool m_committed = false;
};

} // namespace krv::platform
