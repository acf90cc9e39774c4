#pragma once

#include "platform/Errors.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace krv::platform {

// The output files of one piece of work, put in place together or not at all.
//
// Each output is written to a temporary file beside its target. commit() first finishes every
// one of them (each write, the flush and the close checked) and only then puts them all in
// place; when anything failed, no target has changed and no temporary file is left. A set that
// is destroyed without a successful commit (a failure, an early return, cancel()) removes its
// temporary files and leaves every target as it was, so the error paths need no clean-up.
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

    class Output;

private:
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
