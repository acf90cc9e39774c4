#pragma once

#include "basMS_Excel/XlsExport.h"
#include "platform/Feedback.h"

namespace krv {

namespace platform {
class Grid;
class OutputFiles;
} // namespace platform

// The lines of a report's export grid as the workbook writer takes them, counted in the
// feedback; a cancel stops it with Canceled.
ExportRows exportRowsOf(const platform::Grid &exportGrid,
                        platform::Feedback &feedback = platform::noFeedback());

// The workbook "存檔XLS" writes for fileName, not yet written: the refusals (too many rows, a
// template that cannot be read) come back before anything is written, untold.
xls::XlsResult reportWorkbook(const platform::Grid &exportGrid, const QString &fileName,
                              QByteArray &bytes,
                              platform::Feedback &feedback = platform::noFeedback());

// "存檔XLS" of a report: a new workbook, or, when the template "Report.xls" stands in the
// program folder, a copy of it with the lines appended. A failure is told to the user; the
// working directory is the program folder again afterwards. A cancel (Canceled) writes nothing.
xls::XlsResult saveReportXls(const platform::Grid &exportGrid, const QString &fileName,
                             platform::Feedback &feedback = platform::noFeedback());

// The same sheet REPORT as .xlsx (no template applies), streamed line by line from the export
// grid into the output for fileName of a set of outputs; in place when the set is committed.
// Untold; after a failure the set's commit fails. Lines written are counted in the feedback; a
// cancel stops it with Canceled (the set, left uncommitted, writes nothing).
xls::XlsResult writeReportXlsx(const platform::Grid &exportGrid, platform::OutputFiles &outputs,
                               const QString &fileName,
                               platform::Feedback &feedback = platform::noFeedback());

// "存檔XLSX" of a report: the workbook above in a set of its own. A failure is told to the user
// as "存檔XLS" tells it.
xls::XlsResult saveReportXlsx(const platform::Grid &exportGrid, const QString &fileName,
                              platform::Feedback &feedback = platform::noFeedback());

} // namespace krv
