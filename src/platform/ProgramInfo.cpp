#include "platform/ProgramInfo.h"

#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace krv::platform {
namespace {
QString &folderOverride() {
    static QString value;
    return value;
}
QString &numberOverride() {
    static QString value;
    return value;
}
// The folder the process started in, taken before start-up makes the program folder current:
// a relative KRV_PROGRAM_DIR means a folder below it, however often it is asked for.
const QString startingFolder = QDir::currentPath();
} // namespace

void setProgramIdentity(const QString &folder, const QString &number) {
    folderOverride() = folder;
    numberOverride() = number;
}

QString programFilePath() {
    if (QCoreApplication::instance())
        return toNativeSeparators(QCoreApplication::applicationFilePath());
    return {};
}

QString programFolder() {
    QString folder = folderOverride();
    if (folder.isEmpty() && !qEnvironmentVariableIsEmpty("KRV_PROGRAM_DIR"))
        folder = QDir(startingFolder).absoluteFilePath(qEnvironmentVariable("KRV_PROGRAM_DIR"));
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty())
        folder = QDir::currentPath();
    folder = toNativeSeparators(QDir(folder).absolutePath());
    return folder;
}

QString reportFolder() {
    return joinPath(programFolder(), QStringLiteral("\\..\\Report\\"));
}

QString programNumber() {
    if (!numberOverride().isEmpty())
        return numberOverride();
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("KRV0402");
}

QString versionText() {
    return QString::fromLatin1(kVersionText);
}

QString toNativeSeparators(const QString &path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(p);
}

QString joinPath(const QString &folder, const QString &relative) {
    // Paths are joined as plain text, as the suite does: a trailing separator already in
    // the folder stays, and the relative part brings its own leading separator.
    return toNativeSeparators(folder + relative);
}

} // namespace krv::platform
