#pragma once

#include <QString>

namespace krv {

// The file a name chosen in a save dialog stands for: the name itself when it ends in an
// extension of its own ("月報.txt", "r.CSV"), else the name with the type's extension added
// ("部門單品統計表" and "報表2024.05" become "部門單品統計表.csv", "報表2024.05.csv"). An
// extension is one to five letters and digits after the last dot, at least one of them a
// letter; extension is given with its dot (".csv").
QString withFileExtension(const QString &path, const QString &extension);

// The name a save dialog offers first: the report's name with the type's extension, in the
// folder saved into last when it is still there, else in the site's report folder when there is
// one, else bare (the dialog's own folder).
QString offeredSaveName(const QString &baseName, const QString &extension,
                        const QString &lastFolder, const QString &reportFolder);

} // namespace krv
