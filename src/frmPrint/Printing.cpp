/*
 * Connects print documents to the system's printers. It finds a printer, copies the default
 * printer's paper size into a document before composing, and sends a range of finished pages to a
 * QPrinter through platform::renderPages. A Canceled exception thrown during rendering aborts the
 * printer job and is then passed on to the caller.
 */
#include "frmPrint/Printing.h"

#include "basBase/Errors.h"
#include "platform/PageRenderer.h"
#include "platform/PrintDocument.h"
#include "platform/Twips.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace krv {

std::unique_ptr<QPrinter> installedPrinter() {
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return nullptr;
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        info = QPrinterInfo::availablePrinters().constFirst();
    // HighResolution makes the printer use its device resolution rather than the screen's.
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

Outcome printDocument(const platform::PrintDocument &document, QPrinter &printer, int from, int to,
                      const QString &docName, platform::Feedback &feedback) {
    // Full-page mode puts the origin at the paper's corner instead of the printable area, so the
    // document's margins alone place the content.
    printer.setFullPage(true);
    printer.setDocName(docName);
    try {
        return platform::renderPages(document, printer, from, to, feedback);
    } catch (const platform::Canceled &) {
        // The pages sent so far do not make a printout: the spooler drops the job.
        printer.abort();
        // Rethrown so the caller still sees the cancel after the job has been dropped.
        throw;
    }
}

void usePrinterPaper(platform::PrintDocument &document) {
    // Any error while querying the printer is swallowed. Like a missing printer or an invalid page
    // size, it leaves the document's paper as it was.
    ignoringErrors([&] {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (printer.isNull())
            return;
        const QPageSize size = printer.defaultPageSize();
        if (!size.isValid())
            return;
        const QSizeF points = size.size(QPageSize::Point);
        // Point sizes are converted to twips and truncated to whole twips.
        document.setPaperSize(QSize(static_cast<int>(points.width() * platform::kTwipsPerPoint),
                                    static_cast<int>(points.height() * platform::kTwipsPerPoint)));
    });
}

QString noPrinterMessage() {
    return QStringLiteral("找不到印表機,無法列印。請先安裝印表機,或用「存檔PDF」存成檔案。");
}

} // namespace krv
