#pragma once

#include <QString>

namespace krv::platform {

// The folder that holds the executable (or KRV_PROGRAM_DIR, a relative one taken from the
// folder the process started in), with native separators and without a trailing separator
// unless it is a root folder.
QString programFolder();
// The executable's file name without extension: the program number ("KRV0402").
QString programNumber();
// Full path of the running executable as the file system knows it.
QString programFilePath();
// The site's report folder, "Report" beside the program's folder ("\..\Report\" joined to
// it), where the comparison writes its workbooks and the preview's save dialogs first open.
QString reportFolder();
// Overrides folder and number for an embedding process (tests run inside test executables).
void setProgramIdentity(const QString &folder, const QString &number);

// "1.0.0": major.minor.revision of this build.
QString versionText();

// Joins a folder and a relative part that starts with a separator, as plain text, and returns
// the result with the platform's separators (folder + "\..\DAT\" becomes folder/../DAT/).
QString joinPath(const QString &folder, const QString &relative);
QString toNativeSeparators(const QString &path);

} // namespace krv::platform
