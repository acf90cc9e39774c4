#include "frmPrint/ReportExport.h"

#include "basBase/Config.h"
#include "basMS_Excel/XlsxExport.h"
#include "platform/Grid.h"
#include "platform/OutputFiles.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

#include <QDir>

namespace krv {

ExportRows exportRowsOf(const platform::Grid &exportGrid, platform::Feedback &feedback) {
    ExportRows lines;
    lines.columnCount = exportGrid.cols();
    lines.rows.reserve(exportGrid.rows());
    for (int r = 0; r < exportGrid.rows(); ++r) {
        if (r % platform::kLinesPerCheck == 0) {
            feedback.setDone(r);
            feedback.throwIfCanceled();
        }
        QStringList cells;
        cells.reserve(exportGrid.cols());
        for (int c = 0; c < exportGrid.cols(); ++c)
            cells << exportGrid.cell(r, c);
        lines.rows << cells;
    }
    feedback.setDone(exportGrid.rows());
    feedback.throwIfCanceled();
    return lines;
}

xls::XlsResult reportWorkbook(const platform::Grid &exportGrid, const QString &fileName,
                              QByteArray &bytes, platform::Feedback &feedback) {
    const QString templatePath =
        platform::joinPath(platform::programFolder(), QStringLiteral("\\Report.xls"));
    const ExportRows lines = exportRowsOf(exportGrid, feedback);
    const xls::XlsResult result = IsFileExist(templatePath)
                                      ? templateReportWorkbook(lines, templatePath, fileName, bytes)
                                      : newReportWorkbook(lines, bytes);
    feedback.throwIfCanceled();
    return result;
}

xls::XlsResult saveReportXls(const platform::Grid &exportGrid, const QString &fileName,
                             platform::Feedback &feedback) {
    ui().processEvents();
    // The template is read and the target written in one step, so a refused export leaves an
    // earlier file of that name as it was; so does a cancel, which comes before the writing.
    QByteArray bytes;
    xls::XlsResult result = reportWorkbook(exportGrid, fileName, bytes, feedback);
    if (result.ok())
        result = xls::writeFileReplacing(fileName, bytes);
    reportXlsFailure(result);
    QDir::setCurrent(platform::programFolder());
    return result;
}

xls::XlsResult writeReportXlsx(const platform::Grid &exportGrid, platform::OutputFiles &outputs,
                               const QString &fileName, platform::Feedback &feedback) {
    XlsxReportOutput output(outputs, fileName);
    xls::XlsResult result = output.begin(exportGrid.cols(), exportGrid.rows());
    // One line at a time: the grid is not copied.
    QStringList cells;
    for (int r = 0; result.ok() && r < exportGrid.rows(); ++r) {
        if (r % platform::kLinesPerCheck == 0) {
            feedback.setDone(r);
            feedback.throwIfCanceled();
        }
        cells.clear();
        for (int c = 0; c < exportGrid.cols(); ++c)
            cells.append(exportGrid.cell(r, c));
        result = output.addRow(cells);
    }
    if (!result.ok())
        return result;
    feedback.setDone(exportGrid.rows());
    feedback.throwIfCanceled();
    return output.finish();
}

xls::XlsResult saveReportXlsx(const platform::Grid &exportGrid, const QString &fileName,
                              platform::Feedback &feedback) {
    ui().processEvents();
    platform::OutputFiles outputs;
    xls::XlsResult result = writeReportXlsx(exportGrid, outputs, fileName, feedback);
    if (result.ok() && !outputs.commit())
        result = xls::outputFailure(outputs);
    reportXlsFailure(result);
    return result;
}

} // namespace krv
