#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace krv {

class ReportDocument;

// "report B|C|D|E": a department report written to files without windows.
struct ReportRequest {
    QString letter;
    QString from;
    QString to;
    QStringList stores;
    bool allDepartments = true;
    QStringList departments;
    bool byAmount = true;
    bool zeroItems = false;
    QString pdf;
    QString csv;
    QString xls;
    QString xlsx;
    bool print = false;
    bool chart = false; // chart pages after the report (B, C and D), in the PDF and the print
};

// Reads the command's arguments; false with the reason when the command line is wrong. The
// output paths come back absolute (start-up makes the program folder current).
bool parseReportArguments(const QStringList &arguments, ReportRequest &request, QString &error);

// Runs the command: start-up, the checks of the windows, the report, the files. Returns the
// exit status.
int runReportCommand(const QStringList &arguments);

// Printing on the default printer, as "列印" does; the executable provides it (it needs the
// printing library). False with the reason.
using ReportPrinter = std::function<bool(const ReportDocument &document, QString &message)>;
void setReportPrinter(ReportPrinter printer);

QString reportUsage();

} // namespace krv
