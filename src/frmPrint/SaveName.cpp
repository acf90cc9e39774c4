/*
 * Turns the name chosen in a save dialog into the name of the file to write, and picks the name
 * the dialog offers first. A name already ending in an extension is kept; otherwise the type's
 * extension is added. Folders are tried in order: the last one saved into, then the report folder.
 */
#include "frmPrint/SaveName.h"

#include <QDir>
#include <QFileInfo>

namespace krv {
namespace {

constexpr qsizetype kLongestExtension = 5;

// Accepts one to five ASCII letters or digits with at least one letter among them: "csv" passes,
// while "05", "" and "csvxyz" fail.
bool isExtension(QStringView suffix) {
    if (suffix.isEmpty() || suffix.size() > kLongestExtension)
        return false;
    bool letter = false;
    for (const QChar c : suffix) {
        if (c.unicode() > 0x7F || !c.isLetterOrNumber())
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

bool isFolder(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString withFileExtension(const QString &path, const QString &extension) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 stops a leading dot, as in ".profile", from counting as an extension, so that name
    // gets the type's extension appended.
    if (dot > 0 && isExtension(QStringView(name).mid(dot + 1)))
        return path;
    return path + extension;
}

QString offeredSaveName(const QString &baseName, const QString &extension,
                        const QString &lastFolder, const QString &reportFolder) {
    const QString name = baseName + extension;
    for (const QString &given : {lastFolder, reportFolder}) {
        const QString folder = given.isEmpty() ? given : QDir::cleanPath(given);
        if (isFolder(folder))
            return QDir::toNativeSeparators(QDir(folder).filePath(name));
    }
    return name;
}

} // namespace krv
