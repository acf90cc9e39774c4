#pragma once

#include <QByteArray>
#include <QString>

namespace krv::xls::cfb {

// The workbook stream of a classic .xls file held in memory. Raises a KrvError when the bytes
// are no compound file or hold no BIFF8 workbook stream.
QByteArray readWorkbookStream(const QByteArray &file);

// A compound file holding the workbook stream. With a source file, every other stream and
// storage of the source (summary information, macros, ...) is copied over unchanged and its
// root class id is kept.
QByteArray buildCompoundFile(const QByteArray &workbookStream, const QByteArray *source = nullptr);

} // namespace krv::xls::cfb
