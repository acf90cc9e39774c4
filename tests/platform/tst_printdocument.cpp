/*
 * Tests a document that composes report pages as lists of draw operations (text, frame, fill) and
 * checks them by reading those operations back instead of rendering them. Each test sets up the
 * document with reportSetup and composes between startDoc and endDoc using paragraph, text and
 * addTable. It then inspects page(n).ops through the ops, textOp and firstRowTexts helpers,
 * checking positions in twips, page breaks, repeated captions and column bands. Other tests cover
 * endDocument overlays that stamp page numbers, reopenDoc, the pageFinished hook, Feedback
 * cancellation, and savePdf output checked with pdfinfo and extracted text. Composing calls
 * outside an open document throw KrvError.
 */
#include "basBase/Errors.h"
#include "common/TestSupport.h"
#include "platform/Fonts.h"
#include "platform/PageRenderer.h"
#include "platform/PrintDocument.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using krv::platform::DrawOp;
using krv::platform::PrintDocument;

namespace {

// Nine columns, each an alignment character (< left, ^ centred, > right, as tablePlacement checks)
// followed by a width in twips, with ';' ending the row; the widths add up to
// 1100+1100+900+900+900+2200+800+800+1000 = 9700, wider than the 9026 twips between 1440 margins
// on A4 portrait.
const QString kLayoutE = QStringLiteral("<1100|<1100|^900|^900|<900|<2200|>800|>800|>1000;");
// Nine cells to match kLayoutE; longTableRepeatsItsCaption drops the trailing ';' and splits on
// '|' to get the texts each page's first row must show.
const QString kCaptionE =
    QStringLiteral("店別|帳單號碼|交易方式|交易時間|菜色類別|菜色名稱|數量|單價|總金額;");

// One body row for kLayoutE whose second cell is C plus i padded to five digits, so i = 7 gives
// C00007 and i = 99 gives C00099; tests pick rows out by that leading C and check their order.
QString rowE(int i) {
    return QStringLiteral("A01|C%1|1|2|10|雞腿便當|1|85|85;").arg(i, 5, 10, QLatin1Char('0'));
}

// A document set up as the reports set it up: margins 1200/1000, "|;" separators.
void reportSetup(PrintDocument &doc, int orientation = 0) {
    doc.setMarginTop(1200);
    doc.setMarginBottom(1000);
    // 0 is portrait and 1 landscape, as orientationAndPaper shows; it is set before startDoc
    // because a change made during a document only takes effect for the next one.
    doc.setOrientation(orientation);
    doc.setFontName(QStringLiteral("新細明體"));
    doc.setFontSize(10);
    // '|' separates cells and ';' ends a row in every layout and row string these tests pass.
    doc.setTableSeparators(QStringLiteral("|;"));
}

// Collects the ops of one kind in the order they were drawn; pages are numbered from 1 in every
// call.
std::vector<const DrawOp *> ops(const PrintDocument &doc, int page, DrawOp::Kind kind) {
    std::vector<const DrawOp *> found;
    for (const DrawOp &op : doc.page(page).ops)
        if (op.kind == kind)
            found.push_back(&op);
    return found;
}

// Returns the first text op with exactly this text, or nullptr; tests that expect repeated or
// wrapped text count ops instead of using this.
const DrawOp *textOp(const PrintDocument &doc, int page, const QString &text) {
    for (const DrawOp *op : ops(doc, page, DrawOp::Kind::Text))
        if (op->text == text)
            return op;
    return nullptr;
}

// The texts of the topmost table row of a page, left to right.
QStringList firstRowTexts(const PrintDocument &doc, int page) {
    const auto frames = ops(doc, page, DrawOp::Kind::Frame);
    if (frames.empty())
        return {};
    const DrawOp *top = frames.front();
    QStringList texts;
    for (const DrawOp *op : ops(doc, page, DrawOp::Kind::Text))
        if (op->y > top->y && op->y < top->y + top->h)
            texts.append(op->text);
    return texts;
}

} // namespace

// Each private slot is a test function; a slot ending in _data supplies the rows for the test of
// the same name, which reads them with QFETCH.
class TestPrintDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so every measured text width below uses the fonts in place
    // after this call.
    void initTestCase() { krv::platform::installFontSubstitutions(); }
    void alignmentCodes_data();
    void alignmentCodes();
    void tablePlacement_data();
    void tablePlacement();
    void longTableRepeatsItsCaption_data();
    void longTableRepeatsItsCaption();
    void appendedRowChangesLayout();
    void freshTableOpensWithItsHeader();
    void longCellTextWraps();
    void paragraphMovesToNextPage();
    void textStaysOnItsLine();
    void orientationAndPaper_data();
    void orientationAndPaper();
    void overlayDrawsOnFinishedPage();
    void reopenedDocumentGoesOnAfterItsLastPage();
    void startDocDiscardsPreviousDocument();
    void composingNeedsStartedDocument();
    void pdfReadBack();
    void pdfFailsOnMissingFolder();
    void tableWiderThanTheMargins_data();
    void tableWiderThanTheMargins();
    void wideTablePrintsInBands();
    void shortTableBandsShareAPage();
    void tableHeadingRepeatsOnEveryPageAndBand();
    void pagesAreReportedAsTheyComplete();
    void cancelStopsComposingAtAPage();
    void cancelledPdfLeavesTheEarlierFile();
};

// Codes 1 and 7 centre, 2 and 8 right, 0 and 6 left; alignmentCodes turns the named placement into
// an expected x.
void TestPrintDocument::alignmentCodes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("where");
    QTest::newRow("1 centred") << 1 << "centre";
    QTest::newRow("7 centred") << 7 << "centre";
    QTest::newRow("2 right") << 2 << "right";
    QTest::newRow("8 right") << 8 << "right";
    QTest::newRow("6 left") << 6 << "left";
    QTest::newRow("0 left") << 0 << "left";
}

// The margins differ (1000 left, 2000 right), so centring between the margins and centring on the
// page give different x. On A4 portrait (11906 wide), a 1500-wide text would go to 1000 when
// left-aligned, 1000 + (8906 - 1500) / 2 = 4703 when centred, and 8406 when right-aligned.
void TestPrintDocument::alignmentCodes() {
    QFETCH(int, code);
    QFETCH(QString, where);
    PrintDocument doc;
    reportSetup(doc);
    doc.setMarginLeft(1000);
    doc.setMarginRight(2000);
    doc.startDoc();
    doc.setTextAlign(code);
    doc.paragraph(QStringLiteral("統計日期ABC"));
    const DrawOp *op = textOp(doc, 1, QStringLiteral("統計日期ABC"));
    QVERIFY(op);
    // Makes sure the text was measured with a real width, so the centre and right formulas cannot
    // be met by a zero-width op.
    QVERIFY(op->w > 1000);
    const int left = 1000;
    const int right = doc.pageWidth() - 2000;
    int expected = left;
    if (where == u"centre")
        expected = left + (right - left - op->w) / 2;
    else if (where == u"right")
        expected = right - op->w;
    QVERIFY2(qAbs(op->x - expected) <= 2,
             qPrintable(QStringLiteral("x %1, expected %2").arg(op->x).arg(expected)));
    // Nothing was printed before, so the paragraph starts at the top margin and moves currentY
    // down by exactly its height.
    QCOMPARE(doc.currentY(), 1200 + op->h);
}

void TestPrintDocument::tablePlacement_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expectedLeft");
    // A4 portrait, margins 1440: 9026 twips between them; the table is 3000 wide.
    QTest::newRow("left") << 6 << 1440;
    // (9026 - 3000) / 2 = 3013, so the centred table starts at 4453; the right-aligned one starts
    // at 11906 - 1440 - 3000 = 7466.
    QTest::newRow("centred") << 7 << 1440 + (9026 - 3000) / 2;
    QTest::newRow("right") << 8 << 11906 - 1440 - 3000;
}

// The alignment code places the whole 3000-wide table between the margins, while each column's own
// prefix places its text within that column.
void TestPrintDocument::tablePlacement() {
    QFETCH(int, code);
    QFETCH(int, expectedLeft);
    PrintDocument doc;
    reportSetup(doc);
    doc.startDoc();
    doc.setTextAlign(code);
    doc.addTable(QStringLiteral("<1000|^1000|>1000;"), {}, QStringLiteral("甲|乙|丙;"));
    const auto frames = ops(doc, 1, DrawOp::Kind::Frame);
    QCOMPARE(frames.size(), size_t(1));
    QCOMPARE(frames[0]->x, expectedLeft);
    QCOMPARE(frames[0]->w, 3000);
    // Each cell's text keeps to its column: left, centred, right.
    const DrawOp *a = textOp(doc, 1, QStringLiteral("甲"));
    const DrawOp *b = textOp(doc, 1, QStringLiteral("乙"));
    const DrawOp *c = textOp(doc, 1, QStringLiteral("丙"));
    QVERIFY(a && b && c);
    // The left column's text starts kCellPaddingX inside the table's left edge.
    QCOMPARE(a->x, expectedLeft + PrintDocument::kCellPaddingX);
    // The middle column spans 1000..2000 of the table, so its centred text has its middle at 1500
    // from the table's left.
    QVERIFY(qAbs(b->x + b->w / 2 - (expectedLeft + 1500)) <= 2);
    // The right column's text ends kCellPaddingX before the table's right edge at 3000.
    QVERIFY(qAbs(c->x + c->w - (expectedLeft + 3000 - PrintDocument::kCellPaddingX)) <= 2);
}

void TestPrintDocument::longTableRepeatsItsCaption_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("rows");
    QTest::newRow("portrait") << 0 << 150;
    QTest::newRow("landscape") << 1 << 150;
    // A single row must fit on one page, so this row checks that no second page is opened.
    QTest::newRow("exactly one page") << 0 << 1;
}

void TestPrintDocument::longTableRepeatsItsCaption() {
    QFETCH(int, orientation);
    QFETCH(int, rows);
    PrintDocument doc;
    reportSetup(doc, orientation);
    doc.startDoc();
    doc.setFontSize(12);
    doc.paragraph(QStringLiteral("統計日期：2024/01/01 - 2024/01/31"));
    doc.setCurrentY(doc.currentY() + 200);
    doc.setFontSize(10);
    // The caption row printed once as a body row, then every line appended with it as header.
    doc.addTable(kLayoutE, {}, kCaptionE, {}, QColor(Qt::yellow), true);
    for (int i = 0; i < rows; ++i)
        doc.addTable(kLayoutE, kCaptionE, rowE(i), QColor(Qt::yellow), {}, true);
    doc.endDoc();

    const QStringList caption = kCaptionE.chopped(1).split(QLatin1Char('|'));
    QStringList seen;
    int pageRows = 0;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        // Every page opens its table part with the caption row, shaded like the header.
        QCOMPARE(firstRowTexts(doc, p), caption);
        // The caption row's fill is the first fill on every page, including those where it is
        // reprinted as a header.
        const auto fills = ops(doc, p, DrawOp::Kind::Fill);
        QVERIFY(!fills.empty());
        QCOMPARE(fills.front()->color, QColor(Qt::yellow).rgba());
        for (const DrawOp *frame : ops(doc, p, DrawOp::Kind::Frame)) {
            // Every row frame stays between the top and bottom margins, so no row is cut by a page
            // break.
            QVERIFY(frame->y >= doc.marginTop());
            QVERIFY(frame->y + frame->h <= doc.pageHeight() - doc.marginBottom());
        }
        for (const DrawOp *op : ops(doc, p, DrawOp::Kind::Text))
            if (op->text.startsWith(u'C'))
                seen.append(op->text);
        // Counts the C rows that landed on page 1, the number a full page holds for this
        // orientation.
        if (p == 1)
            pageRows = static_cast<int>(seen.size());
    }
    // Each row exactly once, in order.
    QCOMPARE(seen.size(), rows);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(seen[i], QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')));
    // Pages are used to their bottom, not cut early.
    if (doc.pageCount() > 1) {
        const auto frames = ops(doc, 1, DrawOp::Kind::Frame);
        const DrawOp *last = frames.back();
        // The last row on page 1 ends less than one row height above the bottom margin, so the
        // break came only when another row no longer fit.
        QVERIFY(last->y + 2 * last->h > doc.pageHeight() - doc.marginBottom());
        QVERIFY(pageRows > 10);
    }
    // With 150 rows the table must run onto more pages; with a single row it must stay on one.
    QCOMPARE(doc.pageCount() > 1, rows > 1);
    // A landscape page holds fewer rows than a portrait one.
    if (orientation == 1)
        QVERIFY(pageRows < 40);
    else if (rows > 1)
        QVERIFY(pageRows > 40);
}

// A continued table may change its layout: the 1200+1500+1500 store line and the
// 1200+800+700+800+700 line below it are both 4200 wide, so their frames line up edge to edge.
void TestPrintDocument::appendedRowChangesLayout() {
    PrintDocument doc;
    reportSetup(doc);
    doc.startDoc();
    doc.setTextAlign(7);
    // The store line of a summary: one wide column per store over two narrow ones.
    doc.addTable(QStringLiteral("<1200|^1500|^1500;"), {}, QStringLiteral("|A01|合計;"), {}, {},
                 true);
    doc.addTable(QStringLiteral("<1200|>800|>700|>800|>700;"),
                 QStringLiteral("部門別|金額|比例|金額|比例;"),
                 QStringLiteral("飲料|1,000|50.0%|2,000|100.0%;"), {}, {}, true);
    const auto frames = ops(doc, 1, DrawOp::Kind::Frame);
    QCOMPARE(frames.size(), size_t(2)); // the header is not printed when continuing
    QCOMPARE(frames[0]->w, 4200);
    QCOMPARE(frames[1]->w, 4200);
    QCOMPARE(frames[1]->x, frames[0]->x);
    QCOMPARE(frames[1]->y, frames[0]->y + frames[0]->h);
    const DrawOp *store = textOp(doc, 1, QStringLiteral("A01"));
    const DrawOp *share = textOp(doc, 1, QStringLiteral("50.0%"));
    QVERIFY(store && share);
    // A01 centred over 1200..2700; 50.0% right-aligned in 2000..2700.
    QVERIFY(qAbs(store->x + store->w / 2 - (frames[0]->x + 1950)) <= 2);
    // 50.0% sits in the third column, 2000..2700, right-aligned kCellPaddingX inside its right
    // edge.
    QVERIFY(qAbs(share->x + share->w - (frames[0]->x + 2700 - PrintDocument::kCellPaddingX)) <= 2);
    // The header passed with a continued table stays unprinted while the rows keep to the same
    // page.
    QVERIFY(!textOp(doc, 1, QStringLiteral("部門別")));
}

// Without continuation, the table prints its header first and then each body row: three frames and
// three fills, the header fill yellow and both body fills cyan.
void TestPrintDocument::freshTableOpensWithItsHeader() {
    PrintDocument doc;
    reportSetup(doc);
    doc.startDoc();
    doc.addTable(QStringLiteral("<1000|>1000;"), QStringLiteral("名稱|金額;"),
                 QStringLiteral("甲|1;乙|2;"), QColor(Qt::yellow), QColor(Qt::cyan), false);
    QCOMPARE(ops(doc, 1, DrawOp::Kind::Frame).size(), size_t(3));
    const auto fills = ops(doc, 1, DrawOp::Kind::Fill);
    QCOMPARE(fills.size(), size_t(3));
    QCOMPARE(fills[0]->color, QColor(Qt::yellow).rgba());
    QCOMPARE(fills[1]->color, QColor(Qt::cyan).rgba());
    // Header above the first row, and the first row above the second: rows are stacked top to
    // bottom in the given order.
    QVERIFY(textOp(doc, 1, QStringLiteral("名稱"))->y < textOp(doc, 1, QStringLiteral("甲"))->y);
    QVERIFY(textOp(doc, 1, QStringLiteral("甲"))->y < textOp(doc, 1, QStringLiteral("乙"))->y);
}

// Text wider than its 2200 column wraps onto further lines inside that column and makes the whole
// row taller; the second, short row gives the height of a single line for comparison.
void TestPrintDocument::longCellTextWraps() {
    PrintDocument doc;
    reportSetup(doc);
    doc.startDoc();
    doc.addTable(QStringLiteral("<900|<2200;"), {},
                 QStringLiteral("短|超級無敵豪華海陸雙拼特製大份量便當;"));
    doc.addTable(QStringLiteral("<900|<2200;"), {}, QStringLiteral("短|一行;"), {}, {}, true);
    const auto frames = ops(doc, 1, DrawOp::Kind::Frame);
    QCOMPARE(frames.size(), size_t(2));
    // A single-line row is one line plus padding on top and bottom, so two lines come to at least
    // twice that height less one pair of paddings.
    QVERIFY(frames[0]->h >= 2 * frames[1]->h - 2 * PrintDocument::kCellPaddingY);
    QStringList pieces;
    for (const DrawOp *op : ops(doc, 1, DrawOp::Kind::Text)) {
        // Skips the second row and the short first cell, leaving only the wrapped pieces of the
        // long cell.
        if (op->y > frames[0]->y + frames[0]->h || op->text == u"短")
            continue;
        // Every piece stays within the second column, 900..3100 from the table's left edge.
        QVERIFY(op->x >= frames[0]->x + 900);
        QVERIFY(op->x + op->w <= frames[0]->x + 3100);
        pieces.append(op->text);
    }
    QVERIFY(pieces.size() >= 2);
    // Joined in drawing order, the pieces give back the full text, with nothing lost or repeated
    // at the line breaks.
    QCOMPARE(pieces.join(QString()), QStringLiteral("超級無敵豪華海陸雙拼特製大份量便當"));
}

void TestPrintDocument::paragraphMovesToNextPage() {
    PrintDocument doc;
    reportSetup(doc);
    doc.startDoc();
    doc.paragraph(QStringLiteral("第一行"));
    // Leaves only 10 twips above the bottom margin, too little for a line, so the next paragraph
    // must open page 2.
    doc.setCurrentY(doc.pageHeight() - doc.marginBottom() - 10);
    doc.paragraph(QStringLiteral("下一頁"));
    QCOMPARE(doc.pageCount(), 2);
    const DrawOp *op = textOp(doc, 2, QStringLiteral("下一頁"));
    QVERIFY(op);
    // The text lands on the first line of page 2: below the top margin by less than its own
    // height.
    QVERIFY(op->y > doc.marginTop() && op->y < doc.marginTop() + op->h);
}

// Unlike paragraph, text continues along the current line: x moves on by the text's width, and y
// and currentY stay where they were.
void TestPrintDocument::textStaysOnItsLine() {
    PrintDocument doc;
    reportSetup(doc);
    doc.startDoc();
    doc.setCurrentX(2000);
    doc.setCurrentY(3000);
    doc.text(QStringLiteral("合計"));
    doc.text(QStringLiteral("1,234"));
    const DrawOp *first = textOp(doc, 1, QStringLiteral("合計"));
    const DrawOp *second = textOp(doc, 1, QStringLiteral("1,234"));
    QVERIFY(first && second);
    QCOMPARE(first->x, 2000);
    QVERIFY(qAbs(second->x - (first->x + first->w)) <= 1);
    QCOMPARE(second->y, first->y);
    QCOMPARE(doc.currentY(), 3000);
    QVERIFY(qAbs(doc.currentX() - (second->x + second->w)) <= 1);
}

// Sizes are in twips: A4 is 11906 x 16838 and letter is 12240 x 15840. A paper size given sideways
// for landscape is kept as given, not swapped a second time.
void TestPrintDocument::orientationAndPaper_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("paper");
    QTest::addColumn<QSize>("page");
    QTest::newRow("A4 portrait") << 0 << QSize() << QSize(11906, 16838);
    QTest::newRow("A4 landscape") << 1 << QSize() << QSize(16838, 11906);
    QTest::newRow("letter from the printer") << 0 << QSize(12240, 15840) << QSize(12240, 15840);
    QTest::newRow("letter landscape, given sideways")
        << 1 << QSize(15840, 12240) << QSize(15840, 12240);
}

void TestPrintDocument::orientationAndPaper() {
    QFETCH(int, orientation);
    QFETCH(QSize, paper);
    QFETCH(QSize, page);
    PrintDocument doc;
    // Without a paper size the document uses A4, as the first two rows expect.
    if (paper.isValid())
        doc.setPaperSize(paper);
    doc.setOrientation(orientation);
    QCOMPARE(QSize(doc.pageWidth(), doc.pageHeight()), page);
    doc.startDoc();
    // Set during the document, the orientation waits for the next one.
    doc.setOrientation(1 - orientation);
    QCOMPARE(QSize(doc.pageWidth(), doc.pageHeight()), page);
    doc.paragraph(QStringLiteral("x"));
    doc.endDoc();
    // documentPageSize reports the size the finished document was composed at, not the orientation
    // set afterwards.
    QCOMPARE(doc.documentPageSize(), page);
}

void TestPrintDocument::overlayDrawsOnFinishedPage() {
    PrintDocument doc;
    reportSetup(doc);
    // Counts endDocument emissions, so the repeated endDoc below can be checked.
    QSignalSpy ended(&doc, &PrintDocument::endDocument);
    int pagesAtEnd = 0;
    // Runs inside endDoc once every page is complete, and stamps page x of n on each finished page
    // through an overlay.
    connect(&doc, &PrintDocument::endDocument, this, [&] {
        pagesAtEnd = doc.pageCount();
        for (int p = 1; p <= doc.pageCount(); ++p) {
            doc.startOverlay(p);
            doc.setCurrentY(doc.pageHeight() - 500); // below the bottom margin: no new page
            doc.setTextAlign(8);
            doc.paragraph(QStringLiteral("頁次:%1/%2").arg(p).arg(doc.pageCount()));
            doc.endOverlay();
        }
    });
    doc.startDoc();
    doc.paragraph(QStringLiteral("本文"));
    // Putting currentY at the page height leaves no room, so the next paragraph opens page 2.
    doc.setCurrentY(doc.pageHeight());
    doc.paragraph(QStringLiteral("第二頁"));
    const int yBefore = doc.currentY();
    doc.endDoc();
    doc.endDoc(); // a second end is no new event
    QCOMPARE(ended.size(), 1);
    QCOMPARE(pagesAtEnd, 2);
    QCOMPARE(doc.pageCount(), 2);
    QVERIFY(textOp(doc, 1, QStringLiteral("頁次:1/2")));
    QVERIFY(textOp(doc, 2, QStringLiteral("頁次:2/2")));
    QVERIFY(!textOp(doc, 2, QStringLiteral("頁次:1/2")));
    // The overlays leave the composing position alone: currentY after endDoc is what it was
    // before.
    QCOMPARE(doc.currentY(), yBefore);
    // Only existing pages can be overlaid; asking for page 3 of 2 throws.
    QVERIFY_THROWS_EXCEPTION(krv::KrvError, doc.startOverlay(3));
}

// Pages added to a finished document: what the overlays drew comes off and is drawn anew over
// the new count; the pages keep their content and the document its paper.
void TestPrintDocument::reopenedDocumentGoesOnAfterItsLastPage() {
    PrintDocument doc;
    reportSetup(doc, 1);
    connect(&doc, &PrintDocument::endDocument, this, [&] {
        for (int p = 1; p <= doc.pageCount(); ++p) {
            doc.startOverlay(p);
            doc.setCurrentY(doc.pageHeight() - 500);
            doc.paragraph(QStringLiteral("頁次:%1/%2").arg(p).arg(doc.pageCount()));
            doc.endOverlay();
        }
    });
    doc.startDoc();
    doc.paragraph(QStringLiteral("本文"));
    doc.newPage();
    doc.paragraph(QStringLiteral("第二頁"));
    doc.endDoc();
    // Once the document is ended, composing calls such as newPage throw until it is started or
    // reopened.
    QVERIFY_THROWS_EXCEPTION(krv::KrvError, doc.newPage());
    const QSize paper = doc.documentPageSize();
    doc.setOrientation(0); // the next document's, not this one's

    // Reopening adds page 3 after the last page and starts at its top margin, keeping the finished
    // document's landscape paper rather than the portrait setting just made.
    doc.reopenDoc();
    QVERIFY(doc.isComposing());
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.currentY(), doc.marginTop());
    QCOMPARE(doc.pageWidth(), paper.width());
    // The four numbers are taken as two corners and normalised: corners (2000, 3000) and (1000,
    // 5000) give the rectangle at x 1000, y 3000, 1000 wide and 2000 high, as checked below.
    doc.fillRectangle(2000, 3000, 1000, 5000, QColor(0x1F, 0x77, 0xB4));
    // Ending again emits endDocument once more, so the handler stamps every page again with the
    // new total of 3.
    doc.endDoc();

    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.documentPageSize(), paper);
    for (int p = 1; p <= 3; ++p) {
        int stamps = 0;
        for (const DrawOp *op : ops(doc, p, DrawOp::Kind::Text))
            stamps += op->text.startsWith(QStringLiteral("頁次:")) ? 1 : 0;
        // Exactly one stamp per page: the earlier 1/2 and 2/2 stamps were removed before the new
        // ones were drawn.
        QCOMPARE(stamps, 1);
        QVERIFY(textOp(doc, p, QStringLiteral("頁次:%1/3").arg(p)));
    }
    QVERIFY(textOp(doc, 1, QStringLiteral("本文")));
    QVERIFY(textOp(doc, 2, QStringLiteral("第二頁")));
    const auto fills = ops(doc, 3, DrawOp::Kind::Fill);
    QCOMPARE(fills.size(), size_t(1));
    QCOMPARE(QRect(fills[0]->x, fills[0]->y, fills[0]->w, fills[0]->h),
             QRect(1000, 3000, 1000, 2000));
    QCOMPARE(QColor::fromRgba(fills[0]->color), QColor(0x1F, 0x77, 0xB4));
}

void TestPrintDocument::startDocDiscardsPreviousDocument() {
    PrintDocument doc;
    reportSetup(doc);
    doc.startDoc();
    // 80 rows fill more than one page, so the reset below has several pages to discard.
    for (int i = 0; i < 80; ++i)
        doc.addTable(kLayoutE, kCaptionE, rowE(i), {}, {}, true);
    doc.endDoc();
    QVERIFY(doc.pageCount() > 1);
    // Starting again throws away every page and resets the position: one empty page, with y at the
    // top margin.
    doc.startDoc();
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.page(1).ops.empty());
    QCOMPARE(doc.currentY(), doc.marginTop());
}

// Composing before startDoc, and again after endDoc, throws KrvError.
void TestPrintDocument::composingNeedsStartedDocument() {
    PrintDocument doc;
    QVERIFY_THROWS_EXCEPTION(krv::KrvError, doc.paragraph(QStringLiteral("x")));
    doc.startDoc();
    doc.endDoc();
    QVERIFY_THROWS_EXCEPTION(krv::KrvError,
                             doc.addTable(QStringLiteral("<100;"), {}, QStringLiteral("x;")));
}

void TestPrintDocument::pdfReadBack() {
    PrintDocument doc;
    reportSetup(doc, 1);
    doc.startDoc();
    doc.setFontSize(12);
    doc.paragraph(QStringLiteral("分店別：A01,A02"));
    doc.setFontSize(10);
    doc.addTable(kLayoutE, {}, kCaptionE, {}, QColor(Qt::yellow), true);
    for (int i = 0; i < 100; ++i)
        doc.addTable(kLayoutE, kCaptionE, rowE(i), QColor(Qt::yellow), {}, true);
    doc.endDoc();
    const int pages = doc.pageCount();
    QVERIFY(pages >= 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("報表.pdf"));
    // Writes the composed pages to a PDF with the given title; the outcome carries a message when
    // it fails.
    const krv::Outcome saved = savePdf(doc, path, QStringLiteral("單品明細表"));
    QVERIFY2(saved.ok(), qPrintable(saved.message()));

    const QString info = krv::test::toolOutput(QStringLiteral("pdfinfo"), {path});
    // The file must hold exactly as many pages as the document composed.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))),
             qPrintable(info));
    // A4 landscape: wider than high.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.0-9]* x 595"))),
             qPrintable(info));
    for (int p = 1; p <= pages; ++p) {
        // Every page's extracted text contains the whole caption row, with only whitespace between
        // the captions.
        const QString text = krv::test::pdfText(path, p, p);
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral("店別\\s+帳單號碼\\s+交易方式\\s+交易時間\\s+菜色類別\\s+"
                                    "菜色名稱\\s+數量\\s+單價\\s+總金額"))),
                 qPrintable(text));
        // The heading paragraph was printed before the table started, so it appears on page 1
        // only.
        QCOMPARE(text.contains(QStringLiteral("分店別：A01,A02")), p == 1);
    }
    const QString last = krv::test::pdfText(path, pages);
    // The last row, C00099, reaches the end of the PDF with all nine cells in column order.
    QVERIFY2(last.contains(QRegularExpression(
                 QStringLiteral("A01\\s+C00099\\s+1\\s+2\\s+10\\s+雞腿便當\\s+1\\s+85\\s+85"))),
             qPrintable(last));
}

// Saving into a folder that does not exist fails with a message that names the path; a document
// that was never started cannot be saved, and no file is created for it.
void TestPrintDocument::pdfFailsOnMissingFolder() {
    PrintDocument doc;
    doc.startDoc();
    doc.paragraph(QStringLiteral("x"));
    doc.endDoc();
    QTemporaryDir dir;
    const krv::Outcome missing = savePdf(doc, dir.filePath(QStringLiteral("missing/x.pdf")));
    QVERIFY(!missing);
    QVERIFY(missing.message().contains(QStringLiteral("missing")));
    PrintDocument empty;
    const krv::Outcome none = savePdf(empty, dir.filePath(QStringLiteral("empty.pdf")));
    QVERIFY(!none);
    QVERIFY(!none.message().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("empty.pdf"))));
}

// Between the 1440 margins there are 9026 twips. A 9700 table left-aligned ends at 11140, within
// 11906 - 720, so it stays; centred, it starts at 1440 - 337 = 1103. A 10000 table starts at 1186
// when left-aligned and at 720 when right-aligned. 11906 - 1440 = 10466 is the widest that stays
// whole, and -1 marks the case split into bands.
void TestPrintDocument::tableWiderThanTheMargins_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expectedLeft");
    // A4 portrait, margins 1440: 9026 twips between them, half an inch of paper kept at
    // either side by a table that reaches into them.
    QTest::newRow("left, Report E's width: as it is") << 6 << 9700 << 1440;
    QTest::newRow("centred, Report B's width: as it is") << 7 << 9700 << 1440 + (9026 - 9700) / 2;
    QTest::newRow("left, wider: moved back onto the paper") << 6 << 10000 << 11906 - 720 - 10000;
    QTest::newRow("right, wider: moved back onto the paper") << 8 << 10000 << 720;
    QTest::newRow("centred, the widest that stays whole") << 7 << 11906 - 1440 << 720;
    QTest::newRow("centred, one twip more: bands") << 7 << 11906 - 1440 + 1 << -1;
}

// The columns are 1000, 5000 and whatever remains of the width; one label column makes the first
// column repeat in every band.
void TestPrintDocument::tableWiderThanTheMargins() {
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, expectedLeft);
    PrintDocument doc;
    reportSetup(doc);
    doc.startDoc();
    doc.setTextAlign(code);
    doc.setTableLabelColumns(1);
    const int rest = width - 6000;
    doc.addTable(QStringLiteral("<1000|>5000|>%1;").arg(rest), {}, QStringLiteral("甲|乙|丙;"));
    doc.endDoc();
    // For 10467, the third column is 4467 wide. Label plus second column is 6000 and label plus
    // third is 5467; each fits between the margins, and the second band goes kBandGap below the
    // first.
    if (expectedLeft < 0) {
        // Bands between the margins: the label, the second column; the label, the third, on
        // the same page below the first.
        QCOMPARE(doc.pageCount(), 1);
        const auto frames = ops(doc, 1, DrawOp::Kind::Frame);
        QCOMPARE(frames.size(), size_t(2));
        QCOMPARE(frames[0]->w, 6000);
        QCOMPARE(frames[1]->w, 1000 + rest);
        QCOMPARE(frames[1]->y, frames[0]->y + frames[0]->h + PrintDocument::kBandGap);
        for (const DrawOp *frame : frames) {
            QVERIFY(frame->x >= doc.marginLeft());
            QVERIFY(frame->x + frame->w <= doc.pageWidth() - doc.marginRight());
        }
        QStringList texts;
        for (const DrawOp *op : ops(doc, 1, DrawOp::Kind::Text))
            texts << op->text;
        // In drawing order: the label and the second column's text in the first band, then the
        // label again and the third column's text.
        QCOMPARE(texts, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"),
                                     QStringLiteral("甲"), QStringLiteral("丙")}));
        return;
    }
    QCOMPARE(doc.pageCount(), 1);
    const auto frames = ops(doc, 1, DrawOp::Kind::Frame);
    QCOMPARE(frames.size(), size_t(1));
    QCOMPARE(frames[0]->x, expectedLeft);
    QCOMPARE(frames[0]->w, width);
}

// Report C over 30 stores on A4 landscape: three bands of 11, 10 and 9 stores with the total.
// A page of rows is printed band after band, each band on a page of its own when the rows
// fill the page, the bands of the last rows one below the other where they fit.
void TestPrintDocument::wideTablePrintsInBands() {
    constexpr int kStores = 30;
    constexpr int kRows = 70;
    constexpr int kBands = 3;
    QString layout = QStringLiteral("<1200");
    QStringList caption{QStringLiteral("部門")};
    for (int s = 1; s <= kStores; ++s) {
        layout += QStringLiteral("|>900");
        caption << QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0'));
    }
    layout += QStringLiteral("|>1100;");
    caption << QStringLiteral("合計");
    const QString captionLine = caption.join(QLatin1Char('|')) + QLatin1Char(';');
    // Each figure is unique to its row and column: row 3, column 5 gives 10305, and columns never
    // reach 100, so the seen counts catch any figure that is printed twice.
    auto cellText = [](int row, int col) { return QString::number(10000 + row * 100 + col); };
    // The caption list holds 部門, S01..S30 and 合計, 32 entries: mid(1, 11) gives S01..S11, mid(12,
    // 10) gives S12..S21, and mid(22, 10) gives S22..S30 with 合計.
    const QList<QStringList> bandCaptions = {
        QStringList{QStringLiteral("部門")} + caption.mid(1, 11),
        QStringList{QStringLiteral("部門")} + caption.mid(12, 10),
        QStringList{QStringLiteral("部門")} + caption.mid(22, 10)};

    PrintDocument doc;
    reportSetup(doc, 1);
    doc.startDoc();
    doc.setFontSize(12);
    doc.setTextAlign(6);
    doc.paragraph(QStringLiteral("分店別：S01,...,S30"));
    doc.setCurrentY(doc.currentY() + 200);
    doc.setTextAlign(7);
    doc.setTableLabelColumns(1);
    doc.addTable(layout, {}, captionLine, {}, QColor(Qt::yellow), true);
    for (int r = 0; r < kRows; ++r) {
        QStringList cells{QStringLiteral("部門%1").arg(r)};
        for (int c = 1; c <= kStores + 1; ++c)
            cells << cellText(r, c);
        doc.addTable(layout, captionLine, cells.join(QLatin1Char('|')) + QLatin1Char(';'),
                     QColor(Qt::yellow), {}, true);
    }
    doc.endDoc();

    // The table in pieces, page by page: each piece opens with its band's captions.
    struct Piece {
        // Page the piece lies on.
        int page = 0;
        // Index into bandCaptions; indexOf gives -1 when the caption row matches no band.
        int band = -1;
        // y of the piece's caption frame.
        int top = 0;
        // First-cell texts of the piece's rows, in order.
        QStringList departments;
    };
    QList<Piece> pieces;
    QHash<QString, int> seen;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        const auto frames = ops(doc, p, DrawOp::Kind::Frame);
        QVERIFY(!frames.empty());
        for (const DrawOp *frame : frames) {
            QVERIFY(frame->x >= doc.marginLeft());
            QVERIFY(frame->x + frame->w <= doc.pageWidth() - doc.marginRight());
            QStringList texts;
            for (const DrawOp *op : ops(doc, p, DrawOp::Kind::Text))
                if (op->y > frame->y && op->y < frame->y + frame->h)
                    texts.append(op->text);
            // A row whose first text is 部門 is a band's caption and opens a new piece.
            if (texts.value(0) == u"部門") {
                pieces.append({p, static_cast<int>(bandCaptions.indexOf(texts)), frame->y, {}});
                QVERIFY2(pieces.last().band >= 0, qPrintable(texts.join(u' ')));
            } else {
                // Any other row belongs to the last piece and must be on the same page, so every
                // page starts with a caption row.
                QVERIFY2(!pieces.isEmpty() && pieces.last().page == p,
                         "a page opens with captions");
                pieces.last().departments << texts.value(0);
            }
        }
        for (const DrawOp *op : ops(doc, p, DrawOp::Kind::Text))
            ++seen[op->text];
        // The heading line goes with the bands of the first page's rows.
        QCOMPARE(textOp(doc, p, QStringLiteral("分店別：S01,...,S30")) != nullptr, p <= kBands);
    }
    // Across, then down: the bands in turn, each of them showing the same rows.
    QVERIFY(pieces.size() >= 2 * kBands);
    QCOMPARE(pieces.size() % kBands, 0);
    // Pieces come in groups of kBands in band order 0, 1, 2, and each piece shows the same
    // departments as the first piece of its group.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QCOMPARE(pieces[i].band, static_cast<int>(i % kBands));
        QCOMPARE(pieces[i].departments, pieces[i - i % kBands].departments);
    }
    // The first page's rows fill it: their bands take a page each, at the same height.
    for (int b = 0; b < kBands; ++b) {
        QCOMPARE(pieces[b].page, b + 1);
        QCOMPARE(pieces[b].top, pieces[0].top);
    }
    // The last twelve rows take less than half a page: their second band goes below the
    // first, the third, which does not fit there, at the top of the next page.
    const Piece &first = pieces[pieces.size() - 3];
    const Piece &second = pieces[pieces.size() - 2];
    const Piece &third = pieces.last();
    // The last group holds the final 12 rows, small enough that two of its bands share a page.
    QCOMPARE(first.departments.size(), 12);
    QCOMPARE(second.page, first.page);
    QVERIFY(second.top > first.top);
    QCOMPARE(third.page, second.page + 1);
    // The band that did not fit below the others starts at the top margin of a fresh page, which
    // is also the last page.
    QCOMPARE(third.top, doc.marginTop());
    QCOMPARE(doc.pageCount(), third.page);
    // Every figure once, every department name once per band.
    for (int r = 0; r < kRows; ++r) {
        QCOMPARE(seen.value(QStringLiteral("部門%1").arg(r)), kBands);
        for (int c = 1; c <= kStores + 1; ++c)
            QCOMPARE(seen.value(cellText(r, c)), 1);
    }
}

// Report C over 28 stores: five departments and the totals. Its three bands fit one page, one
// below the other, each with its captions; what follows the table follows the last band.
void TestPrintDocument::shortTableBandsShareAPage() {
    constexpr int kStores = 28;
    QString layout = QStringLiteral("<1200");
    QStringList caption{QStringLiteral("部門")};
    for (int s = 1; s <= kStores; ++s) {
        layout += QStringLiteral("|>900");
        caption << QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0'));
    }
    layout += QStringLiteral("|>1100;");
    caption << QStringLiteral("合計");
    const QString captionLine = caption.join(QLatin1Char('|')) + QLatin1Char(';');

    PrintDocument doc;
    reportSetup(doc, 1);
    doc.startDoc();
    doc.setFontSize(12);
    doc.paragraph(QStringLiteral("分店別：S01,...,S28"));
    doc.setCurrentY(doc.currentY() + 200);
    doc.setFontSize(10);
    doc.setTextAlign(7);
    doc.setTableLabelColumns(1);
    doc.addTable(layout, {}, captionLine, {}, QColor(Qt::yellow), true);
    // Five departments and a 總計 row: with the caption row, each band is seven rows.
    const QStringList departments{"飯類", "麵類", "飲料", "點心", "湯品", "總計"};
    for (const QString &department : departments) {
        QStringList cells{department};
        for (int c = 1; c <= kStores + 1; ++c)
            cells << QString::number(1000 + c);
        doc.addTable(layout, captionLine, cells.join(QLatin1Char('|')) + QLatin1Char(';'),
                     QColor(Qt::yellow), {}, true);
    }
    doc.setCurrentY(doc.currentY() + 300);
    doc.setTextAlign(6);
    doc.paragraph(QStringLiteral("以下空白"));
    doc.endDoc();

    QCOMPARE(doc.pageCount(), 1);
    const auto frames = ops(doc, 1, DrawOp::Kind::Frame);
    // Three bands of seven frames each, all on page 1.
    QCOMPARE(frames.size(), size_t(3 * 7));
    // Three pieces of seven rows, the gap between them; every store and the total once.
    for (int piece = 0; piece < 3; ++piece) {
        const DrawOp *first = frames[static_cast<size_t>(7 * piece)];
        if (piece > 0) {
            const DrawOp *above = frames[static_cast<size_t>(7 * piece - 1)];
            // Each band starts kBandGap below the bottom of the band above it.
            QCOMPARE(first->y, above->y + above->h + PrintDocument::kBandGap);
        }
        QVERIFY(first->x + first->w <= doc.pageWidth() - doc.marginRight());
    }
    QHash<QString, int> seen;
    for (const DrawOp *op : ops(doc, 1, DrawOp::Kind::Text))
        ++seen[op->text];
    for (int s = 1; s <= kStores; ++s)
        QCOMPARE(seen.value(caption[s]), 1);
    QCOMPARE(seen.value(QStringLiteral("合計")), 1);
    // The label column repeats in each band, so 部門 and the 總計 row label appear three times; the
    // stores and 合計 appear once.
    QCOMPARE(seen.value(QStringLiteral("部門")), 3);
    QCOMPARE(seen.value(QStringLiteral("總計")), 3);
    QCOMPARE(seen.value(QStringLiteral("分店別：S01,...,S28")), 1);
    // No band holds the total alone: the last one has stores too.
    QVERIFY(textOp(doc, 1, QStringLiteral("S28")));
    const DrawOp *after = textOp(doc, 1, QStringLiteral("以下空白"));
    QVERIFY(after);
    // The paragraph after the table starts below the last band's last row plus the extra 300
    // twips.
    QVERIFY(after->y > frames.back()->y + frames.back()->h + 300);
}

// Report D's item section: a store line over the column line is the heading of its rows. On
// every page and in every band the rows reach, the rows start below that band's store line
// and column line; the first row never parts from the heading.
void TestPrintDocument::tableHeadingRepeatsOnEveryPageAndBand() {
    constexpr int kStores = 12;
    QString storeLayout = QStringLiteral("<800|<1700");
    QString itemLayout = QStringLiteral("<800|<1700");
    QString storeLine = QStringLiteral("部門|品項");
    QString columnLine = QStringLiteral("|");
    // Thirteen store columns, S01..S12 and 合計. Each 1400-wide centred store cell spans the item
    // line's 600 + 800 pair below it, so both layouts are 2500 + 13 * 1400 = 20700 wide.
    for (int s = 1; s <= kStores + 1; ++s) {
        storeLayout += QStringLiteral("|^1400");
        itemLayout += QStringLiteral("|>600|>800");
        storeLine += s <= kStores ? QStringLiteral("|S%1").arg(s, 2, 10, QLatin1Char('0'))
                                  : QStringLiteral("|合計");
        // The column line begins with two empty label cells; the test expects those to draw no
        // text, since 數量 is its first text.
        columnLine += QStringLiteral("|數量|金額");
    }
    storeLayout += u';';
    itemLayout += u';';
    PrintDocument doc;
    reportSetup(doc, 0);
    doc.startDoc();
    doc.setFontSize(12);
    doc.paragraph(QStringLiteral("統計日期：2024/05/01 - 2024/05/31"));
    doc.setFontSize(8);
    doc.setTextAlign(7);
    // The heading starts where the page has room for it, but not for a row below it.
    doc.setCurrentY(doc.pageHeight() - doc.marginBottom() - 500);
    // The first two columns are labels repeated in every band of the store line.
    doc.setTableLabelColumns(2);
    // Headings are kept and printed above the rows of each page and band rather than left alone at
    // the foot of a page, as the check after endDoc shows.
    doc.addTableHeading(storeLayout, storeLine + u';');
    doc.setTableLabelColumns(2, 2);
    doc.addTableHeading(itemLayout, columnLine + u';');
    constexpr int kItems = 150;
    for (int i = 0; i < kItems; ++i) {
        QStringList cells{QStringLiteral("飯類"), QStringLiteral("品項%1").arg(i)};
        for (int s = 1; s <= kStores + 1; ++s)
            cells << QString::number(s) << QString::number(100 * s + i);
        // Rows are continued without a header of their own; the two headings stand in for it on
        // each page and band.
        doc.addTable(itemLayout, {}, cells.join(u'|') + u';', {}, {}, true);
    }
    doc.endDoc();

    // The heading did not stay alone at the foot of the first page.
    QVERIFY(!textOp(doc, 1, QStringLiteral("部門")));
    QVERIFY(doc.pageCount() >= 4);
    QSet<QString> itemsSeen;
    for (int p = 2; p <= doc.pageCount(); ++p) {
        const auto frames = ops(doc, p, DrawOp::Kind::Frame);
        auto rowTexts = [&](const DrawOp *frame) {
            QStringList texts;
            for (const DrawOp *op : ops(doc, p, DrawOp::Kind::Text))
                if (op->y > frame->y && op->y < frame->y + frame->h)
                    texts.append(op->text);
            return texts;
        };
        QVERIFY(frames.size() >= 3);
        // Each piece on the page: the store line, the column line, then item rows.
        for (size_t i = 0; i < frames.size(); ++i) {
            const QStringList texts = rowTexts(frames[i]);
            if (texts.value(0) != u"部門")
                continue;
            // Each store line must be followed by its column line and at least one item row on the
            // same page.
            QVERIFY2(i + 2 < frames.size(), qPrintable(QStringLiteral("page %1").arg(p)));
            const QStringList columns = rowTexts(frames[i + 1]);
            // Two column captions per store the band shows, the two label texts aside.
            QCOMPARE(columns.size(), 2 * (texts.size() - 2));
            QCOMPARE(columns.value(0), QStringLiteral("數量"));
            QCOMPARE(rowTexts(frames[i + 2]).value(0), QStringLiteral("飯類"));
            // The store line's stores are those whose figures the piece's rows show.
            const QStringList firstItem = rowTexts(frames[i + 2]);
            for (qsizetype k = 2; k < texts.size(); ++k) {
                // 合計 counts as store 13; otherwise the store number is read from after the leading
                // S.
                const int store = texts[k] == u"合計" ? kStores + 1 : texts[k].mid(1).toInt();
                // An item row holds the two labels and then a (store number, figure) pair per
                // store, so the store at position k has its number at index 2k - 2. If S05 opens
                // the band at k = 2, firstItem[2] must be "5".
                QCOMPARE(firstItem.value(2 * k - 2), QString::number(store));
            }
        }
        const QStringList top = rowTexts(frames.front());
        // Every page from page 2 on opens with the store line.
        QCOMPARE(top.value(0), QStringLiteral("部門"));
        for (const DrawOp *frame : frames) {
            const QStringList texts = rowTexts(frame);
            if (texts.value(0) == u"飯類")
                itemsSeen.insert(texts.value(1));
        }
    }
    // All 150 items were printed in some band on some page.
    QCOMPARE(itemsSeen.size(), kItems);
}

void TestPrintDocument::pagesAreReportedAsTheyComplete() {
    PrintDocument doc;
    reportSetup(doc);
    QList<int> reported;
    // The hook is called with the page count each time a page is complete; an exception thrown
    // from it escapes the composing call that completed the page.
    doc.pageFinished = [&](int pages) {
        reported << pages;
        if (pages >= 3)
            throw krv::KrvError(krv::errnum::kGeneral, QStringLiteral("stopped"));
    };
    doc.startDoc();
    doc.setTableLabelColumns(2);
    // Two bands on A4 portrait: the labels with the first columns, the labels with the rest.
    // Ten rows: both bands on the one page.
    const QString wide = QStringLiteral("<1100|<1100|>3000|>3000|>3000;");
    for (int i = 0; i < 10; ++i)
        doc.addTable(wide, {}, QStringLiteral("A01|C%1|1|2|3;").arg(i), {}, {}, true);
    doc.endDoc();
    // Both bands of ten rows fit on page 1, which is reported once, when endDoc completes it.
    QCOMPARE(reported, QList<int>{1});
    QCOMPARE(doc.pageCount(), 1);

    // Sixty rows: the first page's rows fill it, their second band is a page of its own; the
    // rest with both bands on a third page. Each band page is reported as it is complete.
    reported.clear();
    doc.startDoc();
    doc.setTableLabelColumns(2);
    for (int i = 0; i < 60; ++i)
        doc.addTable(wide, {}, QStringLiteral("A01|C%1|1|2|3;").arg(i), {}, {}, true);
    // Pages 1 and 2 are reported while rows are still being added; page 3 is only complete at
    // endDoc.
    QCOMPARE(reported, (QList<int>{1, 2}));
    // The hook throws on page 3, and endDoc passes that on after reporting it.
    QVERIFY_THROWS_EXCEPTION(krv::KrvError, doc.endDoc());
    QCOMPARE(reported, (QList<int>{1, 2, 3}));
    QCOMPARE(doc.pageCount(), 3);

    reported.clear();
    doc.startDoc();
    // With the hook still throwing, adding rows stops at the addTable call that completes page 3.
    QVERIFY_THROWS_EXCEPTION(krv::KrvError, {
        for (int i = 0; i < 200; ++i)
            doc.addTable(kLayoutE, kCaptionE, rowE(i), {}, {}, true);
    });
    QCOMPARE(reported, (QList<int>{1, 2, 3}));
    // The hook is cleared, and startDoc still resets a document whose composition was aborted.
    doc.pageFinished = nullptr;
    doc.startDoc();
    QCOMPARE(doc.pageCount(), 1);
}

// Composing under a feedback counts the pages laid out and stops at the first page completed
// after a cancel; the document's own page hook is back afterwards.
void TestPrintDocument::cancelStopsComposingAtAPage() {
    PrintDocument doc;
    reportSetup(doc);
    int ownHookCalls = 0;
    doc.pageFinished = [&](int) { ++ownHookCalls; };
    QStringList notes;
    // Each progress report carries a note; the callback cancels once the note for two pages
    // arrives.
    krv::platform::Feedback feedback(
        [&](const krv::platform::Feedback::Progress &p) {
            notes << p.note;
            if (p.note == krv::platform::ComposingFeedback::pagesNote(2))
                feedback.cancel();
        },
        0);
    bool canceled = false;
    {
        // For its lifetime it takes over page reporting: the document's own hook is not called,
        // and it returns when the scope ends.
        const krv::platform::ComposingFeedback composing(doc, feedback);
        doc.startDoc();
        try {
            for (int i = 0; i < 500; ++i)
                doc.addTable(kLayoutE, kCaptionE, rowE(i), {}, {}, true);
            doc.endDoc();
        } catch (const krv::platform::Canceled &) {
            canceled = true;
        }
    }
    QVERIFY(canceled);
    // Notes come one per completed page, and cancelling on the second ends composition with no
    // further note.
    QCOMPARE(notes, (QStringList{QStringLiteral("已排 1 頁"), QStringLiteral("已排 2 頁")}));
    QVERIFY(doc.isComposing()); // unfinished: nothing to show, print or write
    QCOMPARE(ownHookCalls, 0);
    doc.startDoc();
    doc.paragraph(QStringLiteral("x"));
    doc.endDoc();
    // With the ComposingFeedback gone, the document's own hook runs again for the new document's
    // one page.
    QCOMPARE(ownHookCalls, 1);
}

// A PDF cancelled half-way: the file of that name keeps what it held, no temporary file stays.
void TestPrintDocument::cancelledPdfLeavesTheEarlierFile() {
    PrintDocument doc;
    reportSetup(doc);
    doc.startDoc();
    for (int i = 0; i < 300; ++i)
        doc.addTable(kLayoutE, kCaptionE, rowE(i), {}, {}, true);
    doc.endDoc();
    QVERIFY(doc.pageCount() >= 5);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("報表.pdf"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // The file holds earlier content, so the test can show that a cancelled save leaves it
        // untouched.
        earlier.write("earlier");
    }
    QList<long long> pagesDone;
    krv::platform::Feedback feedback(
        [&](const krv::platform::Feedback::Progress &p) {
            pagesDone << p.done;
            if (p.done == 3)
                feedback.cancel();
        },
        0);
    // Progress counts finished pages from 0; cancelling at 3 makes savePdf throw Canceled.
    QVERIFY_THROWS_EXCEPTION(krv::platform::Canceled, (void)savePdf(doc, path, {}, feedback));
    QCOMPARE(pagesDone, (QList<long long>{0, 1, 2, 3}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("earlier"));
    // Hidden files are listed as well, so a leftover temporary file of any name would show up
    // here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("報表.pdf")});

    // Not cancelled, every page is counted and the file is the document.
    pagesDone.clear();
    krv::platform::Feedback watching(
        [&](const krv::platform::Feedback::Progress &p) { pagesDone << p.done; }, 0);
    // An uncancelled save succeeds, and its last progress count equals the page count.
    QVERIFY(savePdf(doc, path, {}, watching).ok());
    QCOMPARE(pagesDone.last(), doc.pageCount());
    QVERIFY(krv::test::toolOutput(QStringLiteral("pdfinfo"), {path})
                .contains(QStringLiteral("Pages:")));
}

// Creates the Qt application object and runs every private slot of TestPrintDocument as a test.
QTEST_MAIN(TestPrintDocument)
#include "tst_printdocument.moc"
