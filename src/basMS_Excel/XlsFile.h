#pragma once

#include "basBase/Errors.h"
#include "platform/OutputFiles.h"

#include <QByteArray>
#include <QString>

namespace krv::xls {

class Workbook;

// The outcome of writing a workbook file.
struct XlsResult {
    enum class Status {
        Ok,
        CannotOpen,  // the file cannot be read, written or replaced: nothing was changed
        TooManyRows, // the rows do not fit a sheet: nothing was written
        Failed       // anything else (no sheet REPORT in the template, damaged template, ...)
    };
    Status status = Status::Ok;
    QString message; // what the user is told
    ErrInfo error;   // the record of the failure for the error log
    bool ok() const { return status == Status::Ok; }
};

// Saves the workbook as a classic .xls file. The file is written in full to a temporary file in
// the target's folder and put in place at the end, so a failure leaves no partial file and keeps
// any earlier file of that name.
XlsResult saveWorkbook(const Workbook &book, const QString &path);
// The bytes of the workbook as a classic .xls file; raises a KrvError when it cannot be built.
QByteArray workbookFile(const Workbook &book);

// Writes bytes to the path by way of a temporary file in the same folder: CannotOpen when the
// folder is missing or not writable or an existing file is read-only, Failed when writing
// failed (a full disk); an earlier file of that name then stays as it was.
XlsResult writeFileReplacing(const QString &path, const QByteArray &bytes);
// What the user is told when a set of outputs holding a workbook failed.
XlsResult outputFailure(const platform::OutputFiles &outputs);

// "無法開啟輸出檔:" followed by the path.
QString cannotOpenMessage(const QString &path);

} // namespace krv::xls
