#pragma once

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

// Prints pages from..to of a finished document on the printer, whole pages from the paper's
// corner; false with the reason in message.
bool printDocument(const platform::PrintDocument &document, QPrinter &printer, int from, int to,
                   const QString &docName, QString &message);

// The text the user reads when printing finds no printer.
QString noPrinterMessage();

} // namespace krv
