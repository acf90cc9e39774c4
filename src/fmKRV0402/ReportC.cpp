#include "fmKRV0402/ReportC.h"

#include "basADODB/Connection.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "basBase/NumberFormat.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Colors.h"
#include "platform/Grid.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

namespace krv {
namespace {
const QString kTitle = QStringLiteral("部門銷售金額統計表");
const QString kAmountFormat = QStringLiteral("#,##0");

AdoConnection &mainConnection() {
    if (!gCn)
        raiseError(91, QStringLiteral("Object variable or With block variable not set"));
    return *gCn;
}

// Steps 5 to 12: the matrix of amounts in fgList.
void computeMatrix(const DeptReportInputs &inputs, const QString &dateB, const QString &dateE,
                   platform::Grid &fgList) {
    const int k = static_cast<int>(inputs.stores.size());
    fgList.setCols(k + 2);
    fgList.setFormatString(QStringLiteral("部門|") + inputs.stores.join(QLatin1Char('|')) +
                           QStringLiteral("|合計"));
    QStringList captions;
    for (int c = 1; c <= k; ++c)
        captions << fgList.cell(0, c);

    for (const Department &dept : chosenDepartments(inputs)) {
        fgList.setRows(fgList.rows() + 1);
        const int row = fgList.rows() - 1;
        fgList.setTextMatrix(row, 0, dept.name);
        SqlText sql;
        sql << "Select storeID , sum(Amt) as sumamt From Ordersum "
            << " where opdate >= " << QuotDate(dateB) << "   And opdate <= " << QuotDate(dateE)
            << "   And storeId in  ( " << quotedList(captions) << ")"
            << "   And KPType = " << quoted(dept.code) << " group by storeid ";
        Recordset rs = mainConnection().query(sql);
        for (; !rs.eof(); rs.moveNext()) {
            const double amount = rs.number(QStringLiteral("SumAmt"));
            const int col = fmKRV0402_FindFGCol(fgList, rs.text(QStringLiteral("StoreID")), 0);
            if (col >= 0)
                fgList.setTextMatrix(row, col, numberText(amount));
            ui().processEvents();
        }
    }
    if (fgList.rows() == 1)
        DispElaMsg(QStringLiteral("請選擇要統計的部門"));

    fgList.setRows(fgList.rows() + 1);
    const int total = fgList.rows() - 1;
    fgList.setTextMatrix(total, 0, QStringLiteral("總計"));
    for (int c = 1; c <= k; ++c) {
        double sum = 0;
        for (int r = 1; r < total; ++r)
            sum += leadingNumber(fgList.cell(r, c));
        fgList.setTextMatrix(total, c, numberText(sum));
    }
    for (int r = 1; r <= total; ++r) {
        double sum = 0;
        for (int c = 1; c <= k; ++c)
            sum += leadingNumber(fgList.cell(r, c));
        fgList.setTextMatrix(r, k + 1, numberText(sum));
    }
    fgList.autoSize(0, fgList.cols() - 1);
    DispElaMsg(QStringLiteral("開始列印..."));
}

// Steps 13 to 23 up to the end of the document.
void composeDocument(const DeptReportInputs &inputs, const platform::Grid &fgList,
                     ReportDocument &document) {
    const int cols = fgList.cols();
    const int k = cols - 2;
    document.ResetPage(cols);
    document.fvHeader = kTitle;
    document.AddFGLine(kTitle);
    document.fvProgID = platform::programNumber() + QStringLiteral("(C)");

    platform::PrintDocument &vsp = document.vsp();
    vsp.setFontName(QStringLiteral("新細明體"));
    vsp.setOrientation(cols > 10 ? 1 : 0);
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.startDoc();

    vsp.setFontSize(12);
    vsp.setTextAlign(6);
    const QString dateLine =
        QStringLiteral("統計日期：") + inputs.dateBText + QStringLiteral(" - ") + inputs.dateEText;
    vsp.paragraph(dateLine);
    document.AddFGLine(dateLine);
    const QString storeLine = QStringLiteral("分店別：") + storeHeaderList(inputs.stores);
    vsp.paragraph(storeLine);
    document.AddFGLine(storeLine);
    vsp.setCurrentY(vsp.currentY() + 200);

    QString layout = QStringLiteral("<1200");
    for (int c = 0; c < k; ++c)
        layout += QStringLiteral("|>900");
    layout += QStringLiteral("|>1100;");
    QStringList captions;
    for (int c = 0; c < cols; ++c)
        captions << fgList.cell(0, c);
    const QString captionLine = captions.join(QLatin1Char('|')) + QLatin1Char(';');
    const QColor yellow = platform::oleColor(0x0000FFFF);

    vsp.setFontSize(10);
    vsp.setTextAlign(7);
    vsp.addTable(layout, QString(), captionLine, QColor(), yellow, true);
    document.AddFGLine(captionLine);

    for (int r = 1; r < fgList.rows(); ++r) {
        QStringList cells{fgList.cell(r, 0)};
        for (int c = 1; c < cols; ++c)
            cells << formatCell(fgList.cell(r, c), kAmountFormat);
        const QString line = cells.join(QLatin1Char('|')) + QLatin1Char(';');
        vsp.addTable(layout, captionLine, line, yellow, QColor(), true);
        document.AddFGLine(line);
        ui().processEvents();
    }
    vsp.endDoc();
}
} // namespace

ReportOutcome runReportC(const DeptReportInputs &inputs, platform::Grid &fgList,
                         ReportDocument &document, const ReportHost &host) {
    QString dateB;
    QString dateE;
    if (!checkReportDates(inputs, dateB, dateE))
        return ReportOutcome::Stopped;
    ReportOutcome outcome = ReportOutcome::Failed;
    guarded(QStringLiteral("fmKRV0402_cmdPrintRptC_Click"), ErrWriter::Box, [&] {
        host.beginWork();
        fgList.setRows(0);
        fgList.setCols(1);
        fgList.setRows(1);
        fgList.setFixedRows(1);
        if (inputs.stores.isEmpty()) {
            DispElaMsg(QStringLiteral("請選擇要統計的分店"));
            outcome = ReportOutcome::Stopped;
            return;
        }
        computeMatrix(inputs, dateB, dateE, fgList);
        composeDocument(inputs, fgList, document);
        outcome = ReportOutcome::Composed;
    });
    return outcome;
}

} // namespace krv
