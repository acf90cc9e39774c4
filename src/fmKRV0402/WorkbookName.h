#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace krv {

// A file name this run has taken: the file was created, empty, so that no other run (another
// window, a scheduled command) can take the name or write over the file meanwhile. Unless
// kept, the empty file goes again with the claim, so that a refused or failed export leaves
// nothing behind.
class ClaimedFile {
public:
    ClaimedFile() = default;
    ~ClaimedFile();
    ClaimedFile(ClaimedFile &&other) noexcept;
    ClaimedFile &operator=(ClaimedFile &&other) noexcept;
    ClaimedFile(const ClaimedFile &) = delete;
    ClaimedFile &operator=(const ClaimedFile &) = delete;

    // Creates the file when no file of that name exists. Without a claim, error() says why:
    // empty when the name was taken, the system's reason otherwise (a missing folder).
    static ClaimedFile claim(const QString &path);

    bool isValid() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }
    const QString &error() const { return m_error; }
    // The workbook was written under the name: it stays.
    void keep() { m_keep = true; }

private:
    void release();
    QString m_path;
    QString m_error;
    bool m_keep = false;
};

// The running number of a workbook, or none when the database could not hand one out.
using NumberDraw = std::function<std::optional<long long>()>;

// The name of a numbered workbook, claimed: folder + base name + extension while that is free;
// else base name + "_" + the drawn number (at least two digits), drawn again while the name is
// taken; when no number can be drawn, the suffix after the highest one in the folder ("_00"
// when there is none). Invalid, with the reason, when the folder cannot take a file.
ClaimedFile claimNumberedWorkbook(const QString &folder, const QString &baseName,
                                  const QString &extension, const NumberDraw &drawNumber);

} // namespace krv
