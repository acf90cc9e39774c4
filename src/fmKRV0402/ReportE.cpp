#include "fmKRV0402/ReportE.h"

#include "basADODB/Connection.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Globals.h"
#include "basBase/Log.h"
#include "fdKRV/fdKRV.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Feedback.h"
#include "platform/PrintDocument.h"
#include "platform/ProgramInfo.h"

#include <optional>
#include <vector>

namespace krv {
namespace {
const QString kTitle = QStringLiteral("單品明細表");
const QString kHeading =
    QStringLiteral("店別|帳單號碼|交易方式|交易時間|菜色類別|菜色名稱|數量|單價|總金額;");
const QString kLayout = QStringLiteral("<1100|<1100|^900|^900|<900|<2200|>800|>800|>1000;");
constexpr int kColumns = 9;

struct CheckRow {
    QString checkNo;
    QString shiftId;
};

// "交易方式": 2 delivery, 3 take-away, 1 anything else (dine-in, empty, unknown).
QString serviceCode(const QString &servType) {
    const QString kind = servType.trimmed();
    if (kind == u"外送")
        return QStringLiteral("2");
    if (kind == u"外帶")
        return QStringLiteral("3");
    return QStringLiteral("1");
}

// Steps 4 to 8: title, program identification, heading lines and the column headings.
void startDocument(const DeptReportInputs &inputs, const QString &storeText,
                   ReportDocument &document) {
    document.ResetPage(kColumns);
    document.fvHeader = kTitle;
    document.AddFGLine(kTitle);
    document.fvProgID = platform::programNumber() + QStringLiteral("(E)");

    platform::PrintDocument &vsp = document.vsp();
    vsp.setOrientation(0);
    vsp.setFontName(QStringLiteral("新細明體"));
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.startDoc();
    vsp.setFontSize(12);
    vsp.setTextAlign(6);
    const QString dateLine =
        QStringLiteral("統計日期：") + inputs.dateBText + QStringLiteral(" - ") + inputs.dateEText;
    vsp.paragraph(dateLine);
    document.AddFGLine(dateLine);
    const QString storeLine = QStringLiteral("分店別：") + storeText;
    vsp.paragraph(storeLine);
    document.AddFGLine(storeLine);
    vsp.setCurrentY(vsp.currentY() + 200);
    vsp.setFontSize(10);
    // Store and check number name every order line.
    vsp.setTableLabelColumns(2);
    vsp.addTable(kLayout, QString(), kHeading, QColor(), QColor(), true);
    document.AddFGLine(kHeading);
}

// The checks of the range on the store connection, read to the end before any order line is
// asked for: a connection serves one open result at a time.
std::vector<CheckRow> readChecks(AdoConnection &store, const QString &dateB, const QString &dateE) {
    SqlText sql;
    // A check without a delete mark (NULL) is a live check like one marked "".
    sql << "Select checkno , shiftID ,CheckAmt from ocheck "
        << " where (delmark <> 'X' or delmark is null) "
        << "   and opdate >=" << QuotDate(dateB) << "   and opdate <=" << QuotDate(dateE)
        << " order by checkno ";
    std::vector<CheckRow> checks;
    Recordset rs = store.query(sql);
    for (; !rs.eof(); rs.moveNext())
        checks.push_back({rs.text(QStringLiteral("CheckNo")), rs.text(QStringLiteral("ShiftID"))});
    rs.close();
    return checks;
}

SqlText orderLinesQuery(const QString &checkNo) {
    SqlText sql;
    sql << "select * from orderi where refcheckno = " << quoted(checkNo) << " order by rno ";
    return sql;
}

// Step 9 for one store: its order lines appended as table rows and export lines.
void appendStore(const QString &storeId, const QString &dateB, const QString &dateE,
                 ReportDocument &document) {
    if (!fdKRV_ConnetStoreDB(storeId, g.gMsg))
        return;
    AdoConnection &store = *gStoreCn;
    platform::PrintDocument &vsp = document.vsp();
    const QString prefix = storeId + QLatin1Char('|');
    // One statement for the order lines, prepared once and run again for every check.
    std::optional<Recordset> lines;
    for (const CheckRow &check : readChecks(store, dateB, dateE)) {
        const SqlText sql = orderLinesQuery(check.checkNo);
        if (lines)
            lines->requery(sql);
        else
            lines.emplace(store.query(sql));
        for (; !lines->eof(); lines->moveNext()) {
            const QString line =
                prefix + check.checkNo + QLatin1Char('|') +
                serviceCode(lines->text(QStringLiteral("ServType"))) + QLatin1Char('|') +
                check.shiftId + QLatin1Char('|') + lines->text(QStringLiteral("TypeNo")) +
                QLatin1Char('|') + lines->text(QStringLiteral("ItemName")) + QLatin1Char('|') +
                numberText(lines->number(QStringLiteral("Qty"))) + QLatin1Char('|') +
                numberText(lines->number(QStringLiteral("price"))) + QLatin1Char('|') +
                numberText(lines->number(QStringLiteral("Amt"))) + QLatin1Char(';');
            vsp.addTable(kLayout, kHeading, line, QColor(), QColor(), true);
            document.AddFGLine(line);
        }
    }
    if (lines)
        lines->close();
}
} // namespace

ReportOutcome runReportE(const DeptReportInputs &inputs, ReportDocument &document,
                         platform::Feedback &feedback, const ReportHost &host) {
    QString dateB;
    QString dateE;
    if (!checkReportDates(inputs, dateB, dateE))
        return ReportOutcome::Stopped;
    // The header names the stores as chosen, unquoted.
    const QString storeText = inputs.stores.join(QLatin1Char(','));
    if (storeText.isEmpty()) {
        DispElaMsg(QStringLiteral("請選擇要統計的分店"));
        return ReportOutcome::Stopped;
    }
    ReportOutcome outcome = ReportOutcome::Failed;
    guarded(QStringLiteral("fmKRV0402_cmdPrintRptE_Click"), ErrWriter::Box, [&] {
        host.beginWork();
        DispElaMsg(QStringLiteral("開始列印..."));
        startDocument(inputs, storeText, document);
        // No pending window events run from here to the preview: the window stays as it was.
        const platform::ComposingFeedback composing(document.vsp(), feedback);
        feedback.setStage(QStringLiteral("讀取分店資料"), inputs.stores.size(),
                          QStringLiteral("家分店"));
        for (const QString &storeId : inputs.stores) {
            feedback.throwIfCanceled();
            appendStore(storeId, dateB, dateE, document);
            feedback.advance();
        }
        document.vsp().endDoc();
        outcome = ReportOutcome::Composed;
    });
    return outcome;
}

} // namespace krv
