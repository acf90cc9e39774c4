/*
 * Paints a print document's pages, each a list of draw operations in twips, onto Qt paged devices
 * and PDF files. paintPage() draws one page; renderPages() sets the paper, starts a painter and
 * paints a page range with progress and cancel checks; writePdf() and savePdf() run it through a
 * PDF writer, savePdf() into an OutputFiles set so that the target changes only on a successful
 * commit. PdfPageWriter does the same one page at a time: add() once per page, then finish() to
 * close the file.
 */
#include "platform/PageRenderer.h"

#include "platform/OutputFiles.h"
#include "platform/PrintDocument.h"
#include "platform/Twips.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QVarLengthArray>

#include <algorithm>

namespace krv::platform {
namespace {

// The document's paper in the orientation of its finished pages, printed to the edges.
QPageLayout pageLayoutOf(const PrintDocument &document) {
    const QSize paperTwips = document.paperSize();
    const QPageSize paper(
        QSizeF(paperTwips.width() / kTwipsPerPoint, paperTwips.height() / kTwipsPerPoint),
        QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    // A wider than tall finished page, for example 16838 by 11906, turns the paper to landscape.
    const QSize docPage = document.documentPageSize();
    const bool landscape = docPage.width() > docPage.height();
    return QPageLayout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void setUpPdfWriter(QPdfWriter &writer, const QString &title) {
    // One device unit is one twip: the pages need no scaling at all.
    writer.setResolution(1440);
    writer.setCreator(QStringLiteral("KRV0402"));
    if (!title.isEmpty())
        writer.setTitle(title);
}

} // namespace

void paintPage(const PrintDocument &document, QPainter &painter, int pageNumber) {
    const PageContent &content = document.page(pageNumber);
    painter.save();
    const QPen framePen(Qt::black, PrintDocument::kLineWidth, Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin);
    // The value -1 makes the first text operation set the font, unless its font number is also -1;
    // textPen false likewise forces the first text pen, whatever colour it has.
    int currentFont = -1;
    QRgb currentColor = 0;
    bool textPen = false;
    QVarLengthArray<QLine, 32> lines;
    for (const DrawOp &op : content.ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text:
            if (op.font != currentFont) {
                currentFont = op.font;
                painter.setFont(document.font(op.font));
            }
            if (!textPen || op.color != currentColor) {
                painter.setPen(QColor::fromRgba(op.color));
                currentColor = op.color;
                textPen = true;
            }
            painter.drawText(QPoint(op.x, op.y), op.text);
            break;
        case DrawOp::Kind::Fill:
            painter.fillRect(QRect(op.x, op.y, op.w, op.h), QColor::fromRgba(op.color));
            break;
        case DrawOp::Kind::Frame: {
            painter.setPen(framePen);
            // Frames and lines replace the pen, so the next text must set its colour again even
            // when it is unchanged.
            textPen = false;
            lines.clear();
            const int right = op.x + op.w;
            const int bottom = op.y + op.h;
            lines.append(QLine(op.x, op.y, right, op.y));
            lines.append(QLine(op.x, bottom, right, bottom));
            lines.append(QLine(op.x, op.y, op.x, bottom));
            lines.append(QLine(right, op.y, right, bottom));
            // Every style but 4 also gets a divider at each column boundary: with x 100 and widths
            // {500, 300, 200}, dividers at 600 and 900; the last width ends at the right edge,
            // which is already drawn.
            if (op.style != 4) {
                const std::vector<int> &widths = document.columnWidths(op.ref);
                int x = op.x;
                for (size_t c = 0; c + 1 < widths.size(); ++c) {
                    x += widths[c];
                    lines.append(QLine(x, op.y, x, bottom));
                }
            }
            painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
            break;
        }
        case DrawOp::Kind::Line:
            painter.setPen(QPen(QColor::fromRgba(op.color), op.ref));
            textPen = false;
            painter.drawLine(op.x, op.y, op.x + op.w, op.y + op.h);
            break;
        case DrawOp::Kind::Picture:
            painter.drawImage(QRect(op.x, op.y, op.w, op.h), document.picture(op.ref));
            break;
        }
    }
    // Restores the caller's pen, font and transform.
    painter.restore();
}

Outcome renderPages(const PrintDocument &document, QPagedPaintDevice &device, int from, int to,
                    Feedback &feedback) {
    const auto fail = &Outcome::failure;
    if (document.pageCount() == 0)
        return fail(QStringLiteral("The document has no pages"));
    // The range is clamped to the document: 0 to 99 on a 12-page document paints pages 1 to 12; a
    // range that still has from above to, such as 5 to 3, fails.
    from = std::max(1, from);
    to = std::min(document.pageCount(), to);
    if (from > to)
        return fail(QStringLiteral("No page between %1 and %2").arg(from).arg(to));
    // The layout must be set before begin(); the painter takes the page size from it.
    device.setPageLayout(pageLayoutOf(document));
    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("The output cannot be opened"));
    // Maps twips to device units: at 600 dpi a factor of 600/1440, so 1440 twips become one inch;
    // for a PDF writer set up above the factor is 1.
    const double scaleX = device.logicalDpiX() / 1440.0;
    const double scaleY = device.logicalDpiY() / 1440.0;
    for (int p = from; p <= to; ++p) {
        feedback.setDone(p - from);
        // Unwinding ends the painter: the device is complete, if short, and its owner drops it.
        feedback.throwIfCanceled();
        // The first page exists once begin() succeeds; only later pages need newPage().
        if (p > from && !device.newPage()) {
            painter.end();
            return fail(QStringLiteral("The output refused page %1").arg(p));
        }
        // Saving and restoring around the scale keeps it from compounding from page to page.
        painter.save();
        painter.scale(scaleX, scaleY);
        paintPage(document, painter, p);
        painter.restore();
    }
    // Reports every page of the range as done.
    feedback.setDone(to - from + 1);
    if (!painter.end())
        return fail(QStringLiteral("The output could not be completed"));
    return Outcome::success();
}

Outcome writePdf(const PrintDocument &document, QIODevice &device, const QString &title,
                 Feedback &feedback) {
    QPdfWriter writer(&device);
    setUpPdfWriter(writer, title);
    return renderPages(document, writer, 1, document.pageCount(), feedback);
}

Outcome savePdf(const PrintDocument &document, const QString &fileName, const QString &title,
                Feedback &feedback) {
    OutputFiles output;
    Outcome written = Outcome::success();
    // With no device nothing is rendered and the commit alone decides the outcome.
    QIODevice *device = output.open(fileName);
    // The painter's end writes the file's tail; whether every byte reached the disk only the
    // commit knows.
    try {
        if (device) {
            written = writePdf(document, *device, title, feedback);
            if (!written)
                output.cancel();
        }
    } catch (const Canceled &) {
        // Drops the temporary file before the cancellation goes on to the caller.
        output.cancel();
        throw;
    }
    if (output.commit())
        return Outcome::success();
    // A render error names its own message plus the file; otherwise the set's error, which already
    // ends with the target's path.
    return Outcome::failure(written ? output.error().description
                                    : written.message() + QStringLiteral(": ") + fileName);
}

// The painter is declared after the writer, so it is destroyed before the device it paints on.
struct PdfPageWriter::State {
    State(const PrintDocument &doc, QIODevice &device) : document(doc), writer(&device) {}
    const PrintDocument &document;
    QPdfWriter writer;
    QPainter painter;
    int pages = 0;
    QString failure;
};

PdfPageWriter::PdfPageWriter(const PrintDocument &document, QIODevice &device, const QString &title)
    : m_state(std::make_unique<State>(document, device)) {
    setUpPdfWriter(m_state->writer, title);
}

// Ends a painter that finish() did not end.
PdfPageWriter::~PdfPageWriter() {
    if (m_state->painter.isActive())
        m_state->painter.end();
}

bool PdfPageWriter::add(int page) {
    State &s = *m_state;
    // The first failure is kept; every later add() fails at once.
    if (!s.failure.isEmpty())
        return false;
    if (s.pages == 0) {
        // The paper is the document's, known once composing has started.
        s.writer.setPageLayout(pageLayoutOf(s.document));
        if (!s.painter.begin(&s.writer)) {
            s.failure = QStringLiteral("The output cannot be opened");
            return false;
        }
    } else if (!s.writer.newPage()) {
        s.failure = QStringLiteral("The output refused page %1").arg(page);
        return false;
    }
    paintPage(s.document, s.painter, page);
    ++s.pages;
    return true;
}

Outcome PdfPageWriter::finish() {
    State &s = *m_state;
    // A writer that got no page is a failure, and an earlier failure keeps its own message over a
    // later end() error.
    if (s.failure.isEmpty() && s.pages == 0)
        s.failure = QStringLiteral("The document has no pages");
    if (s.painter.isActive() && !s.painter.end() && s.failure.isEmpty())
        s.failure = QStringLiteral("The output could not be completed");
    return s.failure.isEmpty() ? Outcome::success() : Outcome::failure(s.failure);
}

} // namespace krv::platform
