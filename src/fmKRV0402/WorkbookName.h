#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace krv {

// The running number of a workbook, or none when the database could not hand one out.
using NumberDraw = std::function<std::optional<long long>()>;

// The names a numbered workbook may take, in the order they are tried: folder + base name +
// extension; then base name + "_" + a drawn number (at least two digits), drawn again while the
// name is taken; when no number can be drawn (or a thousand draws found only taken names), the
// suffixes after the highest one in the folder ("_00" when there is none).
//
// Nothing is created here: the finished workbook takes its name when it is put in place, by a
// step that never replaces a file (OutputFiles::openNew), so that no empty file ever shows
// under the name and no other run (another window, a scheduled command) loses its workbook.
// A name taken meanwhile by such a run is passed over with next().
class NumberedWorkbookNames {
public:
    NumberedWorkbookNames(QString folder, QString baseName, QString extension, NumberDraw draw);

    // The first name of the sequence that no file has now: the name the workbook will get
    // unless another run takes it first.
    QString firstFree();
    // The name after the last one given; every call gives another.
    std::optional<QString> next();

private:
    QString numbered(long long number) const;
    long long nextFreeSuffix() const;

    QString m_folder;
    QString m_baseName;
    QString m_extension;
    NumberDraw m_draw;
    int m_draws = 0;
    bool m_drawing = true;
    long long m_suffix = -1;
};

} // namespace krv
