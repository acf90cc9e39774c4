/*
 * Builds a department report's print document and its export grid, then stamps every page with the
 * letterhead, title, print time, program number, page count and logo. The constructor loads the
 * logo and applies the default page set-up. Each report then calls ResetPage, adds its lines
 * through AddFGLine, and ends the document. Ending the document runs vsp_EndDoc, which stamps all
 * pages, unless streamPages has put the document into streaming mode, where each page is stamped
 * and released as it is finished. Charts set with setCharts are composed after the report's pages
 * by appendCharts, which reopens the ended document so it is ended, and stamped, again.
 */
#include "frmPrint/ReportDocument.h"

#include "basBase/Config.h"
#include "basBase/Errors.h"
#include "platform/PageRenderer.h"
#include "platform/ProgramInfo.h"

#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace krv {
namespace {

// Top-left corner of the logo on every page, in the same units as pictureTwips, since the logo's
// size is added to these values.
constexpr int kLogoLeft = 800;
constexpr int kLogoTop = 500;
// Body font of the default page set-up, and the font of every page stamp.
const QString kStampFont = QStringLiteral("標楷體");

} // namespace

ReportDocument::ReportDocument(UserInterface &ui, QObject *parent)
    : ReportDocument(Letterhead{}, ui, parent) {}

// m_logo starts as the built-in picture, so load keeps it when the letterhead's file is missing or
// unreadable; the connection is made before load so that every later end of the document is
// stamped.
ReportDocument::ReportDocument(Letterhead letterhead, UserInterface &ui, QObject *parent)
    : QObject(parent), m_letterhead(std::move(letterhead)), m_ui(ui), m_logo(builtInLogo()) {
    connect(&m_vsp, &platform::PrintDocument::endDocument, this, &ReportDocument::vsp_EndDoc);
    load();
}

ReportDocument::~ReportDocument() = default;

QImage ReportDocument::builtInLogo() {
    // A bowl with chopsticks on a dark blue disc: 64 pixels drawn 480 twips wide.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Chosen so the 64 pixels measure 480 twips: 64 × 1440 / 480 = 192 dpi, and 192 / 0.0254 ≈
    // 7559 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(64.0 * 1440.0 / 480.0 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x00, 0x80));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    p.setPen(QPen(QColor(0xF0, 0xC0, 0x40), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 10), QPointF(40, 30));
    p.drawLine(QPointF(32, 8), QPointF(44, 30));
    QPainterPath bowl;
    bowl.moveTo(12, 32);
    bowl.lineTo(52, 32);
    // The arc starts at the right end of the rim, (52,32), and sweeps 180 degrees clockwise
    // through the bottom, so the white shape is the lower half-disc below the rim line.
    bowl.arcTo(QRectF(12, 12, 40, 40), 0, -180);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(bowl);
    p.setBrush(QColor(0xC0, 0x30, 0x30));
    p.drawRect(QRectF(24, 50, 16, 4));
    p.end();
    return image;
}

// Converts pixels to twips through the picture's own resolution: 64 pixels at 7559 dots per metre
// (≈192 dpi) give lround(64 × 1440 / 191.9986) = 480 twips.
QSize ReportDocument::pictureTwips(const QImage &picture) {
    auto twips = [](int pixels, int dotsPerMeter) {
        // A picture with no resolution is taken as 96 dpi, so 96 pixels become 1440 twips (one
        // inch).
        const double dpi = dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0;
        return static_cast<int>(std::lround(pixels * 1440.0 / dpi));
    };
    return {twips(picture.width(), picture.dotsPerMeterX()),
            twips(picture.height(), picture.dotsPerMeterY())};
}

void ReportDocument::load() {
    guarded(QStringLiteral("frmPrint_Form_Load"), ErrWriter::box(ui()), [&] {
        if (IsFileExist(m_letterhead.logoFile)) {
            // An unreadable picture leaves the built-in one, without a word.
            QImageReader reader(m_letterhead.logoFile);
            reader.setAutoTransform(true);
            const QImage picture = reader.read();
            if (!picture.isNull())
                m_logo = picture;
        }
        // At load, bold and alignment are not touched; only ResetPage sets them back.
        applyDefaultPageSetup(false);
    });
}

void ReportDocument::applyDefaultPageSetup(bool atReset) {
    m_vsp.setTableSeparators(QStringLiteral("#;"));
    m_vsp.setTableBorder(7);
    m_vsp.setMarginTop(1200);
    m_vsp.setMarginBottom(1000);
    m_vsp.setFontName(kStampFont);
    m_vsp.setFontSize(10);
    if (atReset)
        m_vsp.setFontBold(false);
    if (atReset)
        m_vsp.setTextAlign(platform::kAlignLeft);
}

// The grid takes its separators after the page set-up, so it splits lines at the same characters
// the document uses. Columns are set, export is enabled and pageReset is emitted before the rows
// are emptied. Charts are dropped outside the guard, so they are dropped even when the set-up
// fails.
void ReportDocument::ResetPage(int pvFGCols) {
    guarded(QStringLiteral("frmPrint_ResetPage"), ErrWriter::silent(), [&] {
        applyDefaultPageSetup(true);
        m_fgList.setSeparators(m_vsp.columnSeparator(), m_vsp.rowEnd());
        m_fgList.setCols(pvFGCols);
        m_exportReady = true;
        Q_EMIT pageReset();
        m_fgList.setRows(0);
    });
    dropCharts();
}

void ReportDocument::dropCharts() {
    m_charts.clear();
    m_chartsAppended = false;
    m_firstChartPage = 0;
    Q_EMIT chartsChanged();
}

void ReportDocument::setCharts(std::vector<charts::ColumnChart> charts, const QString &fontName) {
    m_charts = std::move(charts);
    m_chartFont = fontName;
    m_chartsAppended = false;
    m_firstChartPage = 0;
    Q_EMIT chartsChanged();
}

// The first chart page number is taken before reopening: for a 5-page report, first is 6. If
// composing added 3 pages, the count is 8 and firstChartPage becomes 6. If composing added no
// page, it stays 0. Ending the document runs vsp_EndDoc, which stamps every page again with the
// new total.
bool ReportDocument::appendCharts() {
    if (m_charts.empty() || m_chartsAppended)
        return true;
    const int first = m_vsp.pageCount() + 1;
    const bool ok = guarded(QStringLiteral("frmPrint_cmdChart_Click"), ErrWriter::box(ui()), [&] {
        m_vsp.reopenDoc();
        charts::composeCharts(m_vsp, m_charts, m_chartFont);
        m_vsp.endDoc();
    });
    // Whatever was drawn stays and is stamped like every page; a second press adds nothing.
    if (m_vsp.isComposing())
        m_vsp.endDoc();
    m_chartsAppended = true;
    if (m_vsp.pageCount() >= first)
        m_firstChartPage = first;
    Q_EMIT chartsChanged();
    return ok;
}

// An empty line still adds an empty grid row. Only one trailing row end is removed, and only when
// it is the last character.
void ReportDocument::AddFGLine(const QString &pvLine) {
    guarded(QStringLiteral("frmPrint_AddFGLine"), ErrWriter::box(ui()), [&] {
        m_fgList.setSeparators(m_vsp.columnSeparator(), m_vsp.rowEnd());
        const QChar rowEnd = m_vsp.rowEnd();
        if (pvLine.isEmpty()) {
            m_fgList.addItem(QStringView());
            return;
        }
        QStringView line(pvLine);
        if (line.endsWith(rowEnd))
            line.chop(1);
        m_fgList.addItem(line);
    });
}

QString ReportDocument::generalDateTime(const QDateTime &when) {
    // The office's systems run in Traditional Chinese; a system without a locale of its own
    // (the "C" locale of servers and test machines) writes the date the same way.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    // Short locale date, then the time on a 24-hour clock with seconds.
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss"));
}

// Draws on page `page` as an overlay. Each paragraph sets its own Y position, because the previous
// paragraph moves the current position. The print time goes 300 above the top margin (900 with the
// default 1200). The three footer texts share one Y position and differ only in alignment: left,
// centre and right.
void ReportDocument::stampPage(int page, int pages, const QString &printTime) {
    m_vsp.startOverlay(page);
    m_vsp.setFontName(kStampFont);

    m_vsp.setFontSize(12);
    m_vsp.setFontBold(false);
    m_vsp.setTextAlign(platform::kAlignCenterTop);
    m_vsp.setCurrentY(400);
    m_vsp.paragraph(m_letterhead.custName);

    m_vsp.setFontSize(15);
    m_vsp.setFontBold(true);
    m_vsp.setTextAlign(platform::kAlignCenter);
    m_vsp.setCurrentY(700);
    m_vsp.setCurrentX(m_vsp.marginLeft());
    m_vsp.paragraph(fvHeader);

    m_vsp.setFontSize(8);
    m_vsp.setFontBold(true);
    m_vsp.setTextAlign(platform::kAlignRightTop);
    m_vsp.setCurrentY(m_vsp.marginTop() - 300);
    m_vsp.paragraph(QStringLiteral("列印時間: ") + printTime);

    // With the default bottom margin of 1000, the footer sits 850 above the bottom edge of the
    // page.
    const int footer = m_vsp.pageHeight() - m_vsp.marginBottom() + 150;
    m_vsp.setTextAlign(platform::kAlignLeft);
    m_vsp.setCurrentY(footer);
    m_vsp.setCurrentX(m_vsp.marginLeft());
    m_vsp.paragraph(QStringLiteral("程式編號:") + fvProgID);
    m_vsp.setTextAlign(platform::kAlignCenter);
    m_vsp.setCurrentY(footer);
    m_vsp.paragraph(m_letterhead.custName);
    m_vsp.setTextAlign(platform::kAlignRight);
    m_vsp.setCurrentY(footer);
    m_vsp.paragraph(QStringLiteral("頁次:%1/%2").arg(page).arg(pages));

    const QSize size = pictureTwips(m_logo);
    m_vsp.drawPicture(m_logo, kLogoLeft, kLogoTop, kLogoLeft + size.width(),
                      kLogoTop + size.height());
    m_vsp.endOverlay();
}

// Sets m_streaming so vsp_EndDoc stamps nothing. The print time is fixed once, so every page shows
// the same time. Each call to the callback covers all pages from the last one handled up to
// `done`, so several pages finished together are each stamped and released in order.
void ReportDocument::streamPages(int pages, std::function<void(int page)> sink) {
    m_streaming = true;
    m_streamed = 0;
    const QString printTime = generalDateTime(now());
    m_vsp.pageFinished = [this, pages, printTime, sink = std::move(sink)](int done) {
        for (int page = m_streamed + 1; page <= done; ++page) {
            if (sink) {
                // The stamp is drawn between two rows of the report: the report's own font
                // and alignment go on after it.
                const QString fontName = m_vsp.fontName();
                const double fontSize = m_vsp.fontSize();
                const bool bold = m_vsp.fontBold();
                const int align = m_vsp.textAlign();
                stampPage(page, pages, printTime);
                m_vsp.setFontName(fontName);
                m_vsp.setFontSize(fontSize);
                m_vsp.setFontBold(bold);
                m_vsp.setTextAlign(align);
                sink(page);
            }
            m_vsp.releasePage(page);
        }
        m_streamed = done;
    };
}

// All pages get one shared print time and the final page count as N.
void ReportDocument::vsp_EndDoc() {
    if (m_streaming)
        return;
    guarded(QStringLiteral("frmPrint_vsp_EndDoc"), ErrWriter::box(ui()), [&] {
        const int pages = m_vsp.pageCount();
        const QString printTime = generalDateTime(now());
        for (int i = 1; i <= pages; ++i)
            stampPage(i, pages, printTime);
    });
    // A failure must not leave the document drawing onto a finished page.
    m_vsp.endOverlay();
}

QString ReportDocument::defaultExportName() const {
    if (!fvHeader.isEmpty())
        return fvHeader;
    return platform::programNumber() + QStringLiteral("報表輸出");
}

// fvHeader goes to the PDF writer along with the pages.
Outcome ReportDocument::savePdf(const QString &fileName, platform::Feedback &feedback) const {
    return platform::savePdf(m_vsp, fileName, fvHeader, feedback);
}

} // namespace krv
