/*
 * Builds the program's command-line commands: "report", which prints on the installed printer, and
 * "compare".
 */
#include "bmKRV0402/Commands.h"

#include "bmKRV0402/Cli.h"
#include "bmKRV0402/CompareCommand.h"
#include "bmKRV0402/ReportCommand.h"
#include "frmPrint/Printing.h"
#include "frmPrint/ReportDocument.h"

#include <QPrinter>

namespace krv {

namespace {
// Without an installed printer this fails with the no-printer message. Otherwise it prints every
// page, 1 to pageCount, with the document's header.
Outcome printOnTheDefaultPrinter(const ReportDocument &document, platform::Feedback &feedback) {
    const std::unique_ptr<QPrinter> printer = installedPrinter();
    if (!printer)
        return Outcome::failure(noPrinterMessage());
    return printDocument(document.vsp(), *printer, 1, document.vsp().pageCount(), document.fvHeader,
                         feedback);
}
} // namespace

CliCommands programCommands() {
    return {
        {QStringLiteral("report"), reportUsage(),
         [](const QStringList &arguments, UserInterface &ui) {
             return runReportCommand(arguments, ui, &printOnTheDefaultPrinter);
         }},
        {QStringLiteral("compare"), compareUsage(), &runCompareCommand},
    };
}

} // namespace krv
