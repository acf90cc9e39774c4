#pragma once

#include "platform/Feedback.h"
#include "platform/Outcome.h"

#include <QString>

#include <memory>

class QPrinter;

namespace krv {
namespace platform {
class PrintDocument;
}

// The default printer of the system (the first one when none is marked default); nullptr
// when no printer is installed.
std::unique_ptr<QPrinter> installedPrinter();

// The paper of the default printer for the document to be composed; A4 stays when there is no
// printer or it names no paper.
void usePrinterPaper(platform::PrintDocument &document);

// Prints pages from..to of a finished document on the printer, whole pages from the paper's
// corner; a failure with the reason. The pages sent are counted in the feedback; a cancel
// throws the job away and raises Canceled.
Outcome printDocument(const platform::PrintDocument &document, QPrinter &printer, int from, int to,
                      const QString &docName,
                      platform::Feedback &feedback = platform::noFeedback());

// The text the user reads when printing finds no printer.
QString noPrinterMessage();

} // namespace krv
