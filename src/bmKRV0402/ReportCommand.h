#pragma once

#include "platform/CsvText.h"
#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace krv {

struct Session;
class UserInterface;

namespace platform {
class Feedback;
}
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
    // The CSV's encoding; unless given, the setting CsvEncoding's.
    std::optional<platform::CsvEncoding> csvEncoding;
    bool print = false;
    bool chart = false; // chart pages after the report (B, C and D), in the PDF and the print
};

// Reads the command's arguments; false with the reason when the command line is wrong. The
// output paths come back absolute (start-up makes the program folder current).
bool parseReportArguments(const QStringList &arguments, ReportRequest &request, QString &error);

// Printing on the default printer, as "列印" does; the windowed layer provides it (it needs
// the printing library). A failure with the reason; without one, --print fails as having no
// printer.
// It counts the pages printed in the feedback and stops with Canceled when cancelled (the job
// thrown away).
using ReportPrinter =
    std::function<Outcome(const ReportDocument &document, platform::Feedback &feedback)>;

// Runs the command: start-up, the checks of the windows, the report, the files. Returns the
// exit status. Its progress shows on standard error when that is a terminal; Ctrl+C cancels.
int runReportCommand(const QStringList &arguments, UserInterface &ui, const ReportPrinter &print);

// The command after start-up (into the session): the checks of the windows, the report and the
// files, reporting to the feedback. A cancel (the feedback cancelled) is told and answers 1,
// with no file written and every earlier file as it was.
int runReportRequest(const Session &session, ReportRequest request, platform::Feedback &feedback,
                     const ReportPrinter &print = {});

QString reportUsage();

} // namespace krv
