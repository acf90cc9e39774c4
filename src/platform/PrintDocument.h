#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include "platform/ColumnBands.h"
#include "platform/Feedback.h"
#include "platform/TextPool.h"

#include <functional>
#include <memory>
#include <vector>

namespace krv::platform {

// A4 in twips, portrait.
inline constexpr QSize kA4Twips{11906, 16838};

enum class HAlign : quint8 { Left, Center, Right };

// Text alignment codes of the document (the codes the suite's layouts are written in): 1 and 7
// centred, 2 and 8 right, 6 (and any other) left, across the space between the margins. The
// page stamp's heading lines use the "top" codes; they place text as the others do.
enum TextAlign : int {
    kAlignCenterTop = 1,
    kAlignRightTop = 2,
    kAlignLeft = 6,
    kAlignCenter = 7,
    kAlignRight = 8,
};
HAlign alignOfCode(int code);

// The paper's orientation codes.
enum Orientation : int { kPortrait = 0, kLandscape = 1 };

// One drawing operation of a laid-out page, in twips from the page's top-left corner.
struct DrawOp {
    enum class Kind : quint8 { Text, Fill, Frame, Line, Picture };
    Kind kind = Kind::Text;
    quint8 style = 0; // Frame: border style
    quint16 font = 0; // Text: index into the document's fonts
    qint32 x = 0;     // Text: start of the baseline; others: the rectangle
    qint32 y = 0;
    qint32 w = 0;
    qint32 h = 0;
    QRgb color = 0; // Text, Fill, Line
    qint32 ref = 0; // Frame: column layout; Picture: image; Line: pen width
    QString text;
};

struct PageContent {
    std::vector<DrawOp> ops;
    // Where the output drawn over the finished page (its overlays) begins; none when npos.
    size_t overlayFrom = static_cast<size_t>(-1);
};

// The paged document of the reports: composed once into pages of drawing operations (text
// runs, fills, frames, lines, pictures), which one renderer (PageRenderer.h) draws onto any
// paint device: the preview, a printer or a PDF file. Positions are twips, font sizes points.
//
// A table wider than the paper is printed in column bands, like a spreadsheet's print
// titles: the table's label columns (setTableLabelColumns) repeat at the left of every band,
// and the columns are spread over as few bands as hold them (ColumnBands.h). The rows a page
// holds are printed band after band: a band that leaves room on its page is followed there,
// below it, by the next band of the same rows; a band that does not fit goes on a new page,
// which repeats what the page holds besides tables (its heading lines) and starts the band
// where that page's tables start. Rows that go on past a page continue on the page after
// the last band of the rows before them (across, then down); what follows the table follows
// its last band. Every page is a page: it is counted, stamped and printed like any other.
// A table that fits between the margins is laid out as it is; one that is wider but still
// leaves kMinSideMargin of paper at either side stays whole too, reaching into the margins.
//
// A table part can have a heading of several rows (addTableHeading: a store line over a
// column line): it is printed with the part's first row, never alone at the foot of a page,
// and again at the top of every further page and every band the part reaches, so that each
// piece of the table names its columns.
//
// Composing needs a QGuiApplication (fonts are measured).
class PrintDocument : public QObject {
    Q_OBJECT
public:
    // Space between a table cell's border and its text.
    static constexpr int kCellPaddingX = 40;
    static constexpr int kCellPaddingY = 30;
    // The least paper a table that reaches into the margins leaves at either side: half an
    // inch, the narrow margins of word processors, within what printers reach.
    static constexpr int kMinSideMargin = 720;
    // Table lines and drawn lines: a quarter point.
    static constexpr int kLineWidth = 5;
    // Between two bands of the same rows placed one below the other.
    static constexpr int kBandGap = 200;

    explicit PrintDocument(QObject *parent = nullptr);
    ~PrintDocument() override;

    // Page set-up. Paper and orientation take effect at startDoc.
    QSize paperSize() const { return m_paper; }
    void setPaperSize(QSize portraitTwips);
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation); // Orientation
    int pageWidth() const;
    int pageHeight() const;
    int marginLeft() const { return m_marginLeft; }
    void setMarginLeft(int twips) { m_marginLeft = twips; }
    int marginRight() const { return m_marginRight; }
    void setMarginRight(int twips) { m_marginRight = twips; }
    int marginTop() const { return m_marginTop; }
    void setMarginTop(int twips) { m_marginTop = twips; }
    int marginBottom() const { return m_marginBottom; }
    void setMarginBottom(int twips) { m_marginBottom = twips; }
    // Column separator and row end of table strings ("#;" unless set).
    QString tableSeparators() const { return QString(m_colSeparator) + m_rowEnd; }
    void setTableSeparators(const QString &separators);
    QChar columnSeparator() const { return m_colSeparator; }
    QChar rowEnd() const { return m_rowEnd; }
    // 0 no lines, 4 a box around each row, 6 columns only, anything else every cell.
    int tableBorder() const { return m_tableBorder; }
    void setTableBorder(int style) { m_tableBorder = style; }

    // Font and alignment of the output that follows.
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double points);
    bool fontBold() const { return m_fontBold; }
    void setFontBold(bool bold);
    int textAlign() const { return m_textAlign; }
    void setTextAlign(int code) { m_textAlign = code; } // TextAlign
    QColor textColor() const { return QColor::fromRgb(m_textColor); }
    void setTextColor(const QColor &color) { m_textColor = color.rgb(); }

    // The label columns of the table rows that follow: when the table is too wide for the
    // paper they repeat on every band, and the other columns are banded in runs of `group`
    // kept together (a store's quantity and amount). None until set; startDoc clears them.
    void setTableLabelColumns(int columns, int group = 1);
    BandLabels tableLabelColumns() const { return m_bandLabels; }

    // Composing. startDoc discards the previous document.
    void startDoc();
    // Continues a finished document on a new page after its last. What overlays drew over
    // the pages is taken off them all, so that the end-of-document handler draws it anew
    // over the new page count when endDoc completes the pages again.
    void reopenDoc();
    bool isComposing() const { return m_open; }
    // The following output starts on a new page.
    void newPage();
    // A line (wrapped within the margins) at the current position; the position moves below.
    void paragraph(const QString &text);
    // Text at the current position, no new line; the position moves after it.
    void text(const QString &text);
    int currentX() const { return m_x; }
    void setCurrentX(int twips) { m_x = twips; }
    int currentY() const { return m_y; }
    void setCurrentY(int twips) { m_y = twips; }
    // Table rows from a layout string ("<1100|^900|>800;": alignment mark and width per
    // column). body holds rows ended by the row end, cells split at the column separator.
    // append continues the previous table; the header of a row repeats at the top of every
    // further page the table reaches (and opens a table that is not appended).
    void addTable(const QString &layout, const QString &header, const QString &body,
                  const QColor &headerColor = {}, const QColor &bodyColor = {},
                  bool append = false);
    // Heading rows of the table part whose rows follow (appended rows; rows ended by the row
    // end, cells split at the column separator): held until the part's first row and printed
    // with it, then again above the rows on every further page and band, above the header
    // that an appended row passes. Heading rows added after a part's rows start a new part of
    // the table; so do a paragraph, text and a table that is not appended.
    void addTableHeading(const QString &layout, const QString &rows, const QColor &shade = {});
    void drawPicture(const QImage &picture, int left, int top, int right, int bottom);
    void drawLine(int x1, int y1, int x2, int y2);
    // A rectangle filled with the colour, without a border.
    void fillRectangle(int left, int top, int right, int bottom, const QColor &color);
    // Completes the pages and raises endDocument.
    void endDoc();

    // Frees what a finished page holds: a document written out page by page while it is
    // composed keeps no more than its page count.
    void releasePage(int page);

    // Pages (counted from 1).
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // Output goes onto a finished page until endOverlay.
    void startOverlay(int page);
    void endOverlay();
    bool inOverlay() const { return m_overlayPage >= 0; }

    // Page size of the finished document (twips) and its orientation.
    QSize documentPageSize() const { return m_docPage; }

    // Laid-out content, what the renderer draws (PageRenderer.h), tests and tools read.
    const PageContent &page(int page) const;
    const QFont &font(int index) const;
    // The column widths of a frame's layout (DrawOp::ref) and a picture (DrawOp::ref).
    const std::vector<int> &columnWidths(int layout) const;
    const QImage &picture(int index) const;
    // Width in twips of a text in the current font.
    int textWidth(const QString &text);
    // Height in twips of a line of the current font.
    int lineHeight();

    // Called whenever composing completes a page (with its band pages), with the number of
    // pages completed so far: where long work reports progress, and from where it may stop
    // composing by throwing (the document stays incomplete until the next startDoc).
    std::function<void(int pages)> pageFinished;

Q_SIGNALS:
    void endDocument();
    // startDoc began a new document: what showed the previous one starts again at its top.
    void started();
    void pagesChanged();

private:
    struct FontEntry {
        QString name;
        double size = 0;
        bool bold = false;
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        std::vector<float> advances; // per UTF-16 unit, lazily measured; < 0 unknown
        double ascent = 0;
        double lineHeight = 0;
    };
    struct ColumnLayout {
        std::vector<int> widths;
        std::vector<HAlign> aligns;
        int total = 0;
    };
    // Where a table row goes on a page.
    struct RowPlace {
        int font = 0;
        int layoutRef = 0;
        int left = 0;
        int top = 0;
        int height = 0;
        int border = 0;
        QRgb color = 0;
    };
    // The bands of a layout as the table is placed now; a single band when it stays whole.
    struct PlacedBand {
        std::vector<int> columns;
        int layoutRef = 0; // the band's own columns
        int left = 0;
    };
    struct BandSet {
        int layoutRef = 0;
        BandLabels labels;
        HAlign align = HAlign::Left;
        int pageWidth = 0;
        int marginLeft = 0;
        int marginRight = 0;
        std::vector<PlacedBand> bands;
    };
    // A row of a banded table, kept until the rows of its page are complete and then printed
    // band after band.
    struct DeferredRow {
        int bandSet = 0;
        RowPlace place;
        QColor shade;
        QString text;
        QChar separator;
    };
    // A heading row of a table part, held to be printed above the part's rows.
    struct HeadingRow {
        int font = 0;
        int layoutRef = 0;
        int bandSet = -1;
        QString text;
        QChar separator;
        QColor shade;
        int height = 0;
    };

    int currentFont();
    FontEntry &entry(int font) { return *m_fonts[static_cast<size_t>(font)]; }
    double advance(FontEntry &font, QStringView text);
    std::vector<QStringView> wrapLines(FontEntry &font, QStringView text, double width);
    int layoutIndex(const QString &layout);
    void requireOutput() const;
    PageContent &target();
    void startPage();
    void finishPage();
    void breakPage();
    void settleBands();
    void drawBand(const std::vector<DeferredRow> &rows, size_t band, int shift);
    std::vector<DrawOp> sheetLines() const;
    void noteTableOps(size_t first, size_t end);
    void noteTableTop(int top);
    void endTablePart();
    int headingHeight() const;
    void putHeading();
    int pageBottom() const;
    bool breakNeeded(int height) const;
    void emitText(PageContent &page, QRgb color, int font, HAlign align, int left, int width,
                  int top, QStringView text);
    int rowHeight(int font, const ColumnLayout &layout, const std::vector<QStringView> &cells);
    void drawRow(PageContent &page, const RowPlace &place, const std::vector<QStringView> &cells,
                 const QColor &shade);
    void placeRow(int font, int layoutRef, const std::vector<QStringView> &cells,
                  const QColor &shade, int height);
    void deferRow(int font, int bandSet, QStringView row, QChar separator, const QColor &shade,
                  int height);
    int bandSetFor(int layoutRef);
    int tableLeft(int totalWidth) const;
    std::vector<QStringView> splitCells(QStringView row, QChar separator) const;

    std::vector<PageContent> m_pages;
    std::vector<std::unique_ptr<FontEntry>> m_fonts;
    std::vector<ColumnLayout> m_layouts;
    QHash<QString, int> m_layoutIndex;
    std::vector<QImage> m_images;
    QHash<qint64, int> m_imageIndex;
    TextPool m_texts;
    std::vector<BandSet> m_bandSets;
    int m_lastBandSet = -1;
    // The page being composed: the banded rows of the table part on it, the stretches of its
    // output that are table rows (a new page for a band does not repeat them) and where its
    // first table row is (-1: none yet).
    std::vector<DeferredRow> m_deferred;
    std::vector<std::pair<size_t, size_t>> m_tableOps;
    int m_sheetTableTop = -1;
    // The table part being composed: its heading, whether the heading waits for a row, and
    // whether the part has rows.
    std::vector<HeadingRow> m_heading;
    bool m_headingPending = false;
    bool m_partHasBody = false;
    BandLabels m_bandLabels;

    QSize m_paper = kA4Twips;
    QSize m_docPage = kA4Twips;
    int m_orientation = 0;
    int m_marginLeft = 1440;
    int m_marginRight = 1440;
    int m_marginTop = 1440;
    int m_marginBottom = 1440;
    QChar m_colSeparator = QLatin1Char('#');
    QChar m_rowEnd = QLatin1Char(';');
    int m_tableBorder = 7;
    QString m_fontName = QStringLiteral("新細明體");
    double m_fontSize = 10.0;
    bool m_fontBold = false;
    int m_fontIndex = -1;
    int m_textAlign = 6;
    QRgb m_textColor = 0xFF000000u;

    bool m_open = false;
    bool m_everStarted = false;
    int m_x = 0;
    int m_y = 0;
    int m_overlayPage = -1;
    int m_savedX = 0;
    int m_savedY = 0;
    bool m_inTable = false;
};

// Composing with progress: for as long as it lives, every page the document completes is
// counted in the feedback's note ("已排 12 頁") and a cancel stops the composing there with
// Canceled. The document's earlier page hook is back afterwards.
class ComposingFeedback {
public:
    ComposingFeedback(PrintDocument &document, Feedback &feedback);
    ~ComposingFeedback();
    ComposingFeedback(const ComposingFeedback &) = delete;
    ComposingFeedback &operator=(const ComposingFeedback &) = delete;

    // The note for a number of pages laid out.
    static QString pagesNote(int pages);

private:
    PrintDocument &m_document;
    std::function<void(int pages)> m_previous;
};

} // namespace krv::platform
