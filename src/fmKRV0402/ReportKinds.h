#pragma once

#include "fmKRV0402/DeptReports.h"
#include "fmKRV0402/ReportE.h"

#include <QChar>
#include <QString>

#include <span>
#include <vector>

namespace krv {

// What a department report fills: the main window's work grids and the report document. Report
// E fills the document only, and names the stores it had to pass over.
struct ReportTargets {
    platform::Grid &fgList;
    platform::Grid &fgSum;
    ReportDocument &document;
    std::vector<PassedOverStore> passedOver;
};

// When a report refuses to run without a chosen store: before the window turns busy, or as the
// first step of its work (which empties its work grid first, so that no old figures stay).
enum class StoreCheck { BeforeWork, InWork };

// One kind of department report, as the window's button, the command line's letter and the
// tests know it.
struct ReportKind {
    QChar letter;       // "report B" on the command line; "KRV0402(B)" on the pages
    QString buttonName; // the main window's button ...
    QString caption;    // ... and its caption
    QString title;      // the pages' heading and the first export line
    QString failureTag; // the tag a failure is reported with
    StoreCheck storeCheck;
    // Pages turn to landscape when the report has more export columns than this.
    int portraitColumns;
    ReportOutcome (*run)(const DeptReportInputs &inputs, ReportTargets &targets,
                         platform::Feedback &feedback, const ReportHost &host);

    // Whether a report of that many export columns is printed across the paper.
    bool landscape(int exportColumns) const { return exportColumns > portraitColumns; }
};

// Reports B, C, D and E, in the order of the window's buttons.
std::span<const ReportKind> reportKinds();
// The kind of the letter (either case); nullptr when there is none.
const ReportKind *findReportKind(QChar letter);

} // namespace krv
