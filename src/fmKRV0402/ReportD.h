#pragma once

#include "fmKRV0402/DeptReports.h"

namespace krv {

// Report D, "部門統計分析表": a department summary (amount and share per store and overall)
// computed into fgSum, and an item table (quantity and amount per store and overall, largest
// first by amount or quantity) computed into fgList; both composed into one document.
ReportOutcome runReportD(const DeptReportInputs &inputs, platform::Grid &fgList,
                         platform::Grid &fgSum, ReportDocument &document,
                         platform::Feedback &feedback, const ReportHost &host = {});

// The fixed table strings of the document for the chosen stores: layouts (alignment and width
// per column, ";" at the end) and the lines that are not figures.
struct ReportDTables {
    QString summaryLayout;      // F1: name column, then amount and share per store and total
    QString summaryHeader;      // H1: "部門別|金額|比例|...", passed with every summary row
    QString summaryStoreLayout; // the name column, then one column over each pair
    QString summaryStoreLine;   // "|A01|B02|合計;"
    QString itemLayout;         // F2: department, item, then quantity and amount per pair
    QString itemStoreLayout;
    QString itemStoreLine;  // "部門|品項|A01|B02|合計;"
    QString itemColumnLine; // "||數量|金額|...;"
};
ReportDTables reportDTables(const QStringList &stores);

// A department's share of a column total: rounded half up to hundredths of a percent and
// shown with one decimal ("33.3%"), "0%" when it rounds to 0, "" when the total is 0.
QString shareText(double amount, double total);

} // namespace krv
