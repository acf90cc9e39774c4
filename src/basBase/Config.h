#pragma once

#include <QString>

namespace krv {

struct Session;

// Fixes the file paths, checks the log sizes and reads the configuration into the session.
// fileName defaults to "YGPARAM.INI"; without a folder the file lies in "\..\DAT\" beside the
// program folder, the log and error files in "\..\LOG\".
void InitGlobal(Session &session, const QString &fileName = {}, const QString &folder = {});

QString ReadINI(const QString &iniFile, const QString &section, const QString &key);
// The directory part of a path; a path without separator is reported and gives "".
QString GetPath(const QString &path);
// True for an existing file; false for a folder or anything that cannot be asked.
bool IsFileExist(const QString &path);
QString GetWinUserName();
QString GetWinComputerName();
// Delete the log (error) file when it is larger than limit × 1024 bytes (default 100).
void ChkLogSize(int limit = 100);
void ChkErrSize(int limit = 100);
// Development mode: only in builds configured for it, and there only when KRV_DEV_ENV is set.
bool ChkDevEnv();

namespace testing {
// Lets tests walk the development-mode paths in any build; nothing else calls it.
void forceDevEnv(bool on);
} // namespace testing

} // namespace krv
