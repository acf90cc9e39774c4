#pragma once

#include "fmKRV0402/Comparison.h"
#include "fmKRV0402/ComparisonPeriods.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace krv {

class UserInterface;

// "compare": the period item comparison and its workbook without windows.
struct CompareRequest {
    QStringList items; // as given; taken in the menu item picker's list order
    QStringList stores;
    QString baseFrom;
    QString baseTo;
    QString cmpFrom;
    QString cmpTo;
    // --cmp: the comparison period follows from the base period (no --cmp-from, --cmp-to).
    std::optional<PeriodRule> cmpRule;
    bool byQuantity = false;
    bool oneFile = false;
    bool open = false;
    std::optional<WorkbookFormat> format; // --format; else the setting WorkbookFormat
};

// Reads the command's arguments; false with the reason when the command line is wrong.
bool parseCompareArguments(const QStringList &arguments, CompareRequest &request, QString &error);

// Runs the command: start-up, the checks of the windows, the comparison, the workbook, whose
// full path goes to standard output. Returns the exit status.
int runCompareCommand(const QStringList &arguments, UserInterface &ui);

QString compareUsage();

} // namespace krv
