#pragma once

#include "platform/Feedback.h"
#include "platform/Outcome.h"

#include <QString>

#include <memory>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

namespace krv::platform {

class PrintDocument;

// Drawing a composed document's pages onto a paint device: the preview's canvas, a printer or
// a PDF file. Every page looks the same on all of them.

// Draws page (from 1) with the painter in twips (the caller scales).
void paintPage(const PrintDocument &document, QPainter &painter, int page);

// Sets up a paged device page by page and draws pages from..to onto it, counting the pages
// drawn in the feedback; a failure with the reason when it cannot. A cancel stops it between
// pages with Canceled (the painter ended: what the device holds then is the caller's to throw
// away).
Outcome renderPages(const PrintDocument &document, QPagedPaintDevice &device, int from, int to,
                    Feedback &feedback = noFeedback());

// The whole document as a PDF into the device; a failure with the reason when the painter
// refused it (the device's own write errors are the device's to tell).
Outcome writePdf(const PrintDocument &document, QIODevice &device, const QString &title = {},
                 Feedback &feedback = noFeedback());

// The whole document as a PDF file, put in place only when written in full; a failure with the
// reason when it cannot be written (an earlier file of that name then stays). A cancel raises
// Canceled and leaves the earlier file too.
Outcome savePdf(const PrintDocument &document, const QString &fileName, const QString &title = {},
                Feedback &feedback = noFeedback());

// A PDF written a page at a time while its document is composed: a page is drawn as soon as it
// is complete and may then be dropped (PrintDocument::releasePage), so that a document of any
// length is written in little memory. The pages look as writePdf draws them.
class PdfPageWriter {
public:
    PdfPageWriter(const PrintDocument &document, QIODevice &device, const QString &title = {});
    ~PdfPageWriter();
    PdfPageWriter(const PdfPageWriter &) = delete;
    PdfPageWriter &operator=(const PdfPageWriter &) = delete;

    // Draws the document's page (from 1) as the next page of the file; false once the output
    // refused.
    bool add(int page);
    // Completes the file; a failure with the reason when it could not be completed or no page
    // was added.
    Outcome finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace krv::platform
