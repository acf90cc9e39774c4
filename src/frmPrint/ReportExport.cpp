#include "frmPrint/ReportExport.h"

#include "basBase/Config.h"
#include "platform/Grid.h"
#include "platform/ProgramInfo.h"

#include <QDir>

namespace krv {

ExportRows exportRowsOf(const platform::Grid &exportGrid) {
    ExportRows lines;
    lines.columnCount = exportGrid.cols();
    lines.rows.reserve(exportGrid.rows());
    for (int r = 0; r < exportGrid.rows(); ++r) {
        QStringList cells;
        cells.reserve(exportGrid.cols());
        for (int c = 0; c < exportGrid.cols(); ++c)
            cells << exportGrid.cell(r, c);
        lines.rows << cells;
    }
    return lines;
}

xls::XlsResult saveReportXls(const platform::Grid &exportGrid, const QString &fileName) {
    const QString programFolder = platform::programFolder();
    const QString templatePath = platform::joinPath(programFolder, QStringLiteral("\\Report.xls"));
    const ExportRows lines = exportRowsOf(exportGrid);
    // The template is read and the target written in one step, so a refused export leaves an
    // earlier file of that name as it was.
    const xls::XlsResult result = IsFileExist(templatePath)
                                      ? appendToTemplate(lines, templatePath, fileName)
                                      : Save2XLS(lines, fileName);
    reportXlsFailure(result);
    QDir::setCurrent(programFolder);
    return result;
}

} // namespace krv
