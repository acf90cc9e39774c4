/*
 * Wraps a libxlsxwriter workbook for saving .xlsx files and turns its failures into XlsResult
 * values. XlsxBook creates the workbook in its constructor, using the system temporary folder,
 * hands out sheets through addSheet and finishes them in close. Before closing, close checks the
 * constant-memory temporary files, and it removes a newly created file when the library fails
 * after creating it. XlsxScratch gives a file path inside a scratch folder and streams that file
 * into a device in pieces. The free functions check a target path before writing, describe library
 * errors and name cells from zero-based coordinates.
 */
#include "basMS_Excel/XlsxBook.h"

#include "basMS_Excel/CellAddress.h"
#include "platform/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <utility>

namespace krv::xls {
namespace {
QByteArray nativeBytes(const QString &path) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8(); // the library opens UTF-8 names on Windows
#else
    // On other systems the path goes through QFile::encodeName, the local file-name encoding.
    return QFile::encodeName(path);
#endif
}

// Builds a CannotOpen result whose description is the reason followed by the path.
XlsResult cannotOpen(const QString &path, long long number, const QString &why) {
    return {XlsResult::Status::CannotOpen, cannotOpenMessage(path),
            ErrInfo{number, why + QStringLiteral(": ") + path}};
}
} // namespace

// m_targetExisted is taken before the workbook is created, so close can tell a file it made from
// one that was already there.
XlsxBook::XlsxBook(const QString &path, bool constantMemory)
    : m_path(path), m_tmpdir(nativeBytes(QDir::tempPath())),
      m_targetExisted(QFileInfo::exists(path)) {
    // The library's default temporary folder ignores TMPDIR; constant-memory rows go there.
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    // options.tmpdir points into m_tmpdir's buffer, so m_tmpdir must stay unchanged while the
    // workbook lives; an empty temporary path passes null instead.
    options.tmpdir = m_tmpdir.isEmpty() ? nullptr : m_tmpdir.data();
    options.use_zip64 = LXW_FALSE;
    m_book = workbook_new_opt(nativeBytes(path).constData(), &options);
}

XlsxBook::~XlsxBook() {
    // close clears m_book, so the destructor frees only a workbook that was never closed.
    if (m_book)
        lxw_workbook_free(m_book);
}

// A null sheet sets failure and is still returned. On success failure is left untouched, so
// callers must test the pointer.
lxw_worksheet *XlsxBook::addSheet(const QString &name, XlsResult &failure) {
    lxw_worksheet *sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
    if (!sheet)
        failure = {
            XlsResult::Status::Failed, QStringLiteral("無法建立工作表 ") + name,
            ErrInfo{errnum::kGeneral, QStringLiteral("Cannot add the sheet %1 (name refused or no "
                                                     "temporary file in %2)")
                                          .arg(name, QDir::tempPath())}};
    return sheet;
}

XlsResult XlsxBook::close() {
    // m_book is cleared first so the destructor cannot free the workbook a second time. close
    // needs a live workbook, since book is dereferenced below.
    lxw_workbook *book = std::exchange(m_book, nullptr);
    // Rows of constant-memory sheets went to temporary files whose write errors the library
    // does not check; a full temporary folder would give a truncated sheet.
    lxw_worksheet *sheet = nullptr;
    bool tmpfileFailed = false;
    STAILQ_FOREACH(sheet, book->worksheets, list_pointers) {
        if (sheet->optimize_tmpfile && std::ferror(sheet->optimize_tmpfile))
            tmpfileFailed = true;
    }
    if (tmpfileFailed) {
        // lxw_workbook_free releases the workbook without calling workbook_close, so no workbook
        // file is assembled.
        lxw_workbook_free(book);
        return {XlsResult::Status::Failed, QStringLiteral("暫存檔寫入失敗, 無法存檔: ") + m_path,
                ErrInfo{errnum::kGeneral,
                        QStringLiteral("Cannot write the temporary rows in ") + QDir::tempPath()}};
    }

    const lxw_error error = workbook_close(book); // frees the workbook in every case
    if (error == LXW_NO_ERROR)
        return {};
    const QString why = QString::fromUtf8(lxw_strerror(error));
    // A failure to create the file maps to path-not-found when its folder is missing, and to
    // permission denied otherwise.
    if (error == LXW_ERROR_CREATING_XLSX_FILE) {
        const bool folderMissing = !QFileInfo(m_path).absoluteDir().exists();
        return cannotOpen(m_path, folderMissing ? errnum::kPathNotFound : errnum::kPermissionDenied,
                          why);
    }
    // Anything else broke off a file that was already created: leave no half workbook
    // behind where there was none.
    if (!m_targetExisted && QFileInfo(m_path).isFile())
        QFile::remove(m_path);
    return {XlsResult::Status::Failed, QStringLiteral("寫入檔案失敗: ") + m_path,
            ErrInfo{errnum::kGeneral, why + QStringLiteral(": ") + m_path}};
}

XlsxScratch::XlsxScratch() : m_dir(platform::scratchFolderTemplate(QStringLiteral("xlsx"))) {}

QString XlsxScratch::path() const {
    return m_dir.filePath(QStringLiteral("book.xlsx"));
}

// Returns an empty result at end of file. A failed open or read, or a short write to device,
// returns Failed.
XlsResult XlsxScratch::copyInto(QIODevice &device) const {
    QFile file(path());
    const auto failed = [&](const QString &why) {
        const QString description = why + QStringLiteral(": ") + path();
        return XlsResult{XlsResult::Status::Failed, QStringLiteral("暫存檔讀取失敗, 無法存檔"),
                         ErrInfo{errnum::kGeneral, description}};
    };
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    // Pieces, not the whole file: a workbook of a million rows stays out of memory.
    constexpr qint64 kPiece = 1 << 16;
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        // Each read takes at most 64 KiB; a negative count is a read error and zero is the end.
        const qint64 read = file.read(piece.data(), kPiece);
        if (read < 0)
            return failed(file.errorString());
        if (read == 0)
            return {};
        if (device.write(piece.constData(), read) != read) {
            const QString why =
                QStringLiteral("Cannot write the workbook: ") + device.errorString();
            return {XlsResult::Status::Failed, why, ErrInfo{errnum::kGeneral, why}};
        }
    }
}

// The checks run in order: an empty path or a missing folder is path-not-found, and an existing
// directory or an unwritable file is permission denied. Otherwise nullopt lets the save go ahead.
std::optional<XlsResult> xlsxTargetRefusal(const QString &path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.absoluteDir().exists())
        return cannotOpen(path, errnum::kPathNotFound, QStringLiteral("Path not found"));
    if (info.isDir() || (info.isFile() && !info.isWritable()))
        return cannotOpen(path, errnum::kPermissionDenied, QStringLiteral("Permission denied"));
    return std::nullopt;
}

// Both the message and the ErrInfo description are what followed by the library's error text.
XlsResult xlsxLibraryFailure(lxw_error error, const QString &what) {
    const QString description =
        what + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(error));
    return {XlsResult::Status::Failed, description, ErrInfo{errnum::kGeneral, description}};
}

// Turns the zero-based row and column into the one-based values cellAddress takes, widened to long
// long, so (0, 0) becomes cellAddress(1, 1).
QString xlsxCellName(int row, int column) {
    return cellAddress(row + 1LL, column + 1LL);
}

} // namespace krv::xls
