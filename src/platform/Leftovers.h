#pragma once

#include <QString>

#include <memory>

class QFile;

namespace krv::platform {

// Files a run keeps only while it runs (temporaries beside a target, scratch folders) carry a
// mark of the process that made them: the machine, the boot, the process number and its start
// time. A run killed on the way leaves them behind; the next run on the same machine that
// writes into the same folder sees from the mark that their process is gone and removes them.
// A file of a run that still runs is never touched, nor one of another machine (a folder on a
// share), nor anything without the mark.

// "<machine>-<boot>-<pid>-<start>" of this process.
QString runMark();

// A short name for a temporary file of this run: ".krv-<mark>-<random>.<suffix>". Its length
// does not depend on the target's, so any target name the folder takes can be written.
QString temporaryFileName(const QString &suffix);

// Whether the process that made a file or folder with this mark still runs (true when that
// cannot be known: nothing is removed on a guess).
bool markedRunAlive(const QString &mark);

// Removes the temporary files that runs whose process is gone left in folder (once per folder
// in a process). Returns how many went.
int removeLeftovers(const QString &folder);

// The template (for QTemporaryDir) of a scratch folder of this run in the system's temporary
// folder, named "krv-<kind>-<mark>-XXXXXX"; the scratch folders of runs that are gone are
// removed on the way.
QString scratchFolderTemplate(const QString &kind);

// A private file (mode 0600) in folder that has no name: it goes with its last handle, also
// when the process is killed. Null when none can be made; error then says why.
std::unique_ptr<QFile> openNamelessFile(const QString &folder, QString *error = nullptr);

} // namespace krv::platform
