#pragma once

// A libxlsxwriter workbook owned the C++ way, shared by the .xlsx writers of this folder.
// libxlsxwriter builds the whole file in memory or temporary files and creates the target only
// when the workbook is closed, so a workbook that is dropped without close() writes nothing.

#include "basMS_Excel/XlsFile.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

#include <xlsxwriter.h>

class QIODevice;

namespace krv::xls {

// Sheet limits of the .xlsx format.
inline constexpr int kXlsxMaxRows = LXW_ROW_MAX;
inline constexpr int kXlsxMaxColumns = LXW_COL_MAX;

class XlsxBook {
public:
    // In constant-memory mode every row goes to a temporary file as soon as the next row
    // starts, so rows must come in order. isOpen() is false when the library could not set
    // up the workbook (no temporary file, no memory).
    XlsxBook(const QString &path, bool constantMemory);
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    bool isOpen() const { return m_book != nullptr; }
    lxw_workbook *get() const { return m_book; }
    const QString &path() const { return m_path; }

    // A new sheet, or nullptr (and the failure) when the library refuses it.
    lxw_worksheet *addSheet(const QString &name, XlsResult &failure);

    // Writes the file. Every error of the library is a failure: the target cannot be created
    // (CannotOpen), or writing it failed (Failed; a file this workbook created is removed
    // again). The workbook is gone afterwards, whatever the outcome.
    XlsResult close();

private:
    QString m_path;
    QByteArray m_tmpdir;
    bool m_targetExisted = false;
    lxw_workbook *m_book = nullptr;
};

// A private file in the temporary folder for the library to write a workbook into before it
// joins a set of outputs: the library writes only to a file it names itself, the set hands out
// devices. The file goes with the scratch; a scratch folder that a killed run left behind goes
// with the next scratch made.
class XlsxScratch {
public:
    XlsxScratch();
    bool isValid() const { return m_dir.isValid(); }
    // Where the library writes the workbook.
    QString path() const;
    // Copies the finished workbook into device, a piece at a time. Failed when the workbook
    // cannot be read back or the device refuses a piece.
    XlsResult copyInto(QIODevice &device) const;

private:
    QTemporaryDir m_dir;
};

// The refusal for a target that cannot be written, checked before any work is done: its folder
// is missing, or it names a folder or a read-only file.
std::optional<XlsResult> xlsxTargetRefusal(const QString &path);

// A failure the library reported while the workbook was built.
XlsResult xlsxLibraryFailure(lxw_error error, const QString &what);

// "F3" and the like for messages: one-based.
QString xlsxCellName(int row, int column);

} // namespace krv::xls
