/*
 * Qt Test cases that check how ReportDocument adds column-chart pages after a composed report.
 * Helpers compose a table report with a header and export lines, and build chart data of amounts
 * or of shares. Other helpers read back a page's recorded draw operations, filtered by kind. Each
 * case composes a report, hands charts to setCharts, calls appendCharts, and then checks the
 * resulting pages: stamps, category labels, bars, axis ticks and grid lines.
 */
#include "common/TestSupport.h"
#include "frmPrint/ReportCharts.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Fonts.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>

using krv::ReportDocument;
using krv::charts::ColumnChart;
using krv::platform::DrawOp;

namespace {
// The customer the pages are stamped for.
const krv::Letterhead kLetterhead{QStringLiteral("美味餐飲"), {}};

// Passed to the report's table and to setCharts, so the chart test can compare a label's font
// family against it.
const QString kBodyFont = QStringLiteral("新細明體");

// A one-page report as report C composes it, in the given orientation.
void composeReport(ReportDocument &report, int orientation, int lines = 3) {
    report.ResetPage(4);
    report.fvHeader = QStringLiteral("部門銷售金額統計表");
    // The header becomes an export line before the caption and before each data line, so fgList
    // grows with every call below.
    report.AddFGLine(report.fvHeader);
    report.fvProgID = QStringLiteral("KRV0402(C)");
    auto &vsp = report.vsp();
    vsp.setFontName(kBodyFont);
    vsp.setOrientation(orientation);
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.startDoc();
    vsp.setFontSize(10);
    vsp.setTextAlign(7);
    const QString layout = QStringLiteral("<1200|>900|>900|>1100;");
    const QString caption = QStringLiteral("部門|A01|A02|合計;");
    // The caption row passes an empty string where data rows pass the caption, and its yellow
    // colour sits one argument later than in the data rows.
    vsp.addTable(layout, {}, caption, {}, QColor(Qt::yellow), true);
    report.AddFGLine(caption);
    for (int i = 0; i < lines; ++i) {
        // For i = 0 this yields "部門0|1,000|2,000|3,000;". No cell equals a store ID, so "A01" on
        // page 1 can only come from the caption.
        const QString line = QStringLiteral("部門%1|1,000|2,000|3,000;").arg(i);
        vsp.addTable(layout, caption, line, QColor(Qt::yellow), {}, true);
        report.AddFGLine(line);
    }
    vsp.endDoc();
}

// For count 3 this yields S001, S002, S003, zero-padded to three digits. For 98 it ends at S098,
// and for 0 it is empty.
QStringList storeIds(int count) {
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids << QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
    return ids;
}

// Departments' amounts per store, as report C's chart carries them.
ColumnChart amountsChart(const QStringList &stores) {
    ColumnChart chart;
    chart.title = QStringLiteral("各分店部門銷售金額");
    chart.valueCaption = QStringLiteral("金額");
    chart.categories = stores;
    chart.series = QStringList{"飯類", "麵類", "飲料"};
    chart.totalFormat = QStringLiteral("#,##0");
    // The value for series s at store index c is 1000·(s+1) + 37·c. For example, series 1 at store
    // 2 gives 2000 + 74 = 2074.
    for (int s = 0; s < 3; ++s) {
        std::vector<double> row;
        for (int c = 0; c < stores.size(); ++c)
            row.push_back(1000.0 * (s + 1) + 37.0 * c);
        chart.values.push_back(row);
    }
    return chart;
}

// Each store's department shares, and the overall ones last, as report D's chart carries them.
ColumnChart sharesChart(const QStringList &stores) {
    ColumnChart chart;
    chart.kind = ColumnChart::Kind::Shares;
    chart.title = QStringLiteral("各分店部門銷售比例");
    chart.valueCaption = QStringLiteral("比例");
    chart.categories = stores;
    // With n stores there are n + 1 columns, the total last. Every column splits 75 / 25 with
    // matching label texts.
    chart.categories << QStringLiteral("合計");
    chart.series = QStringList{"D1 - 飯類", "D2 - 麵類"};
    chart.values = {std::vector<double>(chart.categories.size(), 75.0),
                    std::vector<double>(chart.categories.size(), 25.0)};
    chart.labels = {QStringList(chart.categories.size(), QStringLiteral("75.0%")),
                    QStringList(chart.categories.size(), QStringLiteral("25.0%"))};
    return chart;
}

// Keeps the page's recorded order and returns pointers to the matching ops.
std::vector<const DrawOp *> opsOf(const ReportDocument &report, int page, DrawOp::Kind kind) {
    std::vector<const DrawOp *> found;
    for (const DrawOp &op : report.vsp().page(page).ops)
        if (op.kind == kind)
            found.push_back(&op);
    return found;
}

// Counts only exact matches; a text containing the string elsewhere does not count.
int countText(const ReportDocument &report, int page, const QString &text) {
    int n = 0;
    for (const DrawOp *op : opsOf(report, page, DrawOp::Kind::Text))
        n += op->text == text ? 1 : 0;
    return n;
}

QStringList textsOn(const ReportDocument &report, int page) {
    QStringList texts;
    for (const DrawOp *op : opsOf(report, page, DrawOp::Kind::Text))
        texts << op->text;
    return texts;
}

} // namespace

// Qt Test runs private slots in declaration order, initTestCase first. The _data slot feeds rows
// to the slot of the same name.
class TestReportCharts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any case.
    void initTestCase() { krv::platform::installFontSubstitutions(); }
    void chartPagesFollowTheReportOnce();
    void manyStoresStayLegible_data();
    void manyStoresStayLegible();
    void sharesFillTheirColumns();
};

void TestReportCharts::chartPagesFollowTheReportOnce() {
    krv::test::RecordingUi ui;
    ReportDocument report(kLetterhead, ui);
    QSignalSpy changed(&report, &ReportDocument::chartsChanged);
    // With 150 rows in portrait the report spans at least two pages, which the next check
    // requires.
    composeReport(report, 0, 150);
    const int reportPages = report.vsp().pageCount();
    QVERIFY(reportPages >= 2);
    const int exportRows = report.fgList().rows();
    QVERIFY(!report.hasCharts());
    // With no charts set, appendCharts still succeeds and adds no page.
    QVERIFY(report.appendCharts()); // nothing to chart: nothing changes
    QCOMPARE(report.vsp().pageCount(), reportPages);

    report.setCharts({amountsChart({"A01", "A02"})}, kBodyFont);
    QVERIFY(report.hasCharts());
    QVERIFY(report.appendCharts());
    const int pages = report.vsp().pageCount();
    // One two-store chart adds exactly one page. firstChartPage is its 1-based number.
    QCOMPARE(pages, reportPages + 1);
    QCOMPARE(report.firstChartPage(), reportPages + 1);
    QVERIFY(!report.vsp().isComposing());
    // Every page stamped once, all of them counting the chart page.
    for (int i = 1; i <= pages; ++i) {
        // Stamps must carry the new total. With three report pages, page 1 reads 頁次:1/4, never
        // 頁次:1/3.
        QCOMPARE(countText(report, i, QStringLiteral("頁次:%1/%2").arg(i).arg(pages)), 1);
        QCOMPARE(countText(report, i, QStringLiteral("頁次:%1/%2").arg(i).arg(reportPages)), 0);
        QCOMPARE(countText(report, i, QStringLiteral("部門銷售金額統計表")), 1);
        QCOMPARE(opsOf(report, i, DrawOp::Kind::Picture).size(), size_t(1));
    }
    // The chart page: stores, departments, in the body font.
    const int chartPage = pages;
    for (const char *text : {"A01", "A02", "飯類", "麵類", "飲料", "各分店部門銷售金額"})
        QCOMPARE(countText(report, chartPage, QString::fromUtf8(text)), 1);
    // op->font is an index that vsp().font() resolves to a QFont.
    for (const DrawOp *op : opsOf(report, chartPage, DrawOp::Kind::Text))
        if (op->text == u"A01")
            QCOMPARE(report.vsp().font(op->font).family(), kBodyFont);
    // The report's pages are what they were, and the export lines too.
    QCOMPARE(countText(report, 1, QStringLiteral("A01")), 1);
    QCOMPARE(report.fgList().rows(), exportRows);

    // A second press adds nothing.
    QVERIFY(report.appendCharts());
    QCOMPARE(report.vsp().pageCount(), pages);
    QVERIFY(report.chartsAppended());

    // The next report starts without charts.
    composeReport(report, 0);
    QVERIFY(!report.hasCharts());
    QCOMPARE(report.vsp().pageCount(), 1);
    QCOMPARE(report.firstChartPage(), 0);
    QVERIFY(changed.size() >= 3);
    // Nothing may have been recorded in ui.boxes during the whole sequence.
    QVERIFY(ui.boxes.isEmpty());
}

// Orientation 1 is landscape and 0 portrait, as the row names say. Shares add the 合計 column, so 99
// categories still fit in four landscape pages.
void TestReportCharts::manyStoresStayLegible_data() {
    QTest::addColumn<bool>("shares");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("stores");
    QTest::addColumn<int>("chartPages");
    QTest::newRow("C, 98 stores, landscape") << false << 1 << 98 << 4;
    QTest::newRow("C, 98 stores, portrait") << false << 0 << 98 << 6;
    QTest::newRow("D, 98 stores and the total, landscape") << true << 1 << 98 << 4;
    QTest::newRow("C, 3 stores on one page") << false << 0 << 3 << 1;
}

// The store IDs stay level in 8 points, each under its own column and apart from the next;
// what a page cannot hold goes on over further pages, every part on the same scale.
void TestReportCharts::manyStoresStayLegible() {
    QFETCH(bool, shares);
    QFETCH(int, orientation);
    QFETCH(int, stores);
    QFETCH(int, chartPages);
    krv::test::RecordingUi ui;
    ReportDocument report(kLetterhead, ui);
    // Three rows keep the report to one page, so chart pages start at page 2 and the chart page
    // count is pageCount − 1.
    composeReport(report, orientation);
    const QStringList ids = storeIds(stores);
    const ColumnChart chart = shares ? sharesChart(ids) : amountsChart(ids);
    report.setCharts({chart}, kBodyFont);
    QVERIFY(report.appendCharts());
    QVERIFY(ui.boxes.isEmpty());
    const auto &vsp = report.vsp();
    QCOMPARE(vsp.pageCount() - 1, chartPages);

    std::map<QString, int> seen;
    QStringList ticksOfFirstPart;
    for (int page = 2; page <= vsp.pageCount(); ++page) {
        // Labels are the text ops whose text is one of the chart's categories, sorted left to
        // right below.
        std::vector<const DrawOp *> labels;
        for (const DrawOp *op : opsOf(report, page, DrawOp::Kind::Text))
            if (chart.categories.contains(op->text))
                labels.push_back(op);
        QVERIFY(!labels.empty());
        std::sort(labels.begin(), labels.end(),
                  [](const DrawOp *a, const DrawOp *b) { return a->x < b->x; });
        const auto bars = opsOf(report, page, DrawOp::Kind::Fill);
        for (size_t i = 0; i < labels.size(); ++i) {
            const DrawOp *label = labels[i];
            ++seen[label->text];
            QCOMPARE(label->y, labels.front()->y);
            QVERIFY(vsp.font(label->font).pixelSize() >= 160);
            QVERIFY(label->x >= vsp.marginLeft());
            QVERIFY(label->x + label->w <= vsp.pageWidth() - vsp.marginRight());
            // Neighbouring labels need a gap of at least 100 between one's right edge and the
            // next's left edge.
            if (i > 0)
                QVERIFY2(
                    labels[i - 1]->x + labels[i - 1]->w + 100 <= label->x,
                    qPrintable(labels[i - 1]->text + QStringLiteral(" touches ") + label->text));
            // Under its own column.
            const int centre = label->x + label->w / 2;
            // The label's centre must fall within the horizontal span of some fill drawn above it.
            QVERIFY2(std::any_of(bars.begin(), bars.end(),
                                 [&](const DrawOp *bar) {
                                     return bar->y < label->y && bar->x <= centre &&
                                            centre <= bar->x + bar->w;
                                 }),
                     qPrintable(label->text));
        }
        // Only multi-page charts number their titles. Page 3 of four chart pages reads "title
        // (2/4)".
        if (chartPages > 1)
            QVERIFY(textsOn(report, page)
                        .contains(chart.title +
                                  QStringLiteral(" (%1/%2)").arg(page - 1).arg(chartPages)));
        // The value axis (the texts left of the columns) reads alike on every part.
        int plotLeft = vsp.pageWidth();
        // The leftmost fill above the label row marks the plot's left edge. Legend fills sit below
        // the labels and are skipped.
        for (const DrawOp *bar : bars)
            if (bar->y < labels.front()->y) // not the legend's
                plotLeft = std::min(plotLeft, bar->x);
        QStringList ticks;
        // Ticks are texts lying wholly left of the plot, between the top margin and the label row.
        for (const DrawOp *op : opsOf(report, page, DrawOp::Kind::Text))
            if (op->x + op->w < plotLeft && op->y > vsp.marginTop() && op->y < labels.front()->y)
                ticks << op->text;
        QVERIFY(ticks.size() >= 3);
        // Later parts must repeat page 2's tick texts exactly and in order, so every part shares
        // one scale.
        if (page == 2)
            ticksOfFirstPart = ticks;
        else
            QCOMPARE(ticks, ticksOfFirstPart);
    }
    // Every category appears, and the loop below requires each exactly once across all chart
    // pages.
    QCOMPARE(static_cast<int>(seen.size()), static_cast<int>(chart.categories.size()));
    for (const auto &[id, times] : seen)
        QVERIFY2(times == 1, qPrintable(id));
}

// A store's column of shares reaches from the zero line to the 100% line, the report's share
// texts written into the segments.
void TestReportCharts::sharesFillTheirColumns() {
    krv::test::RecordingUi ui;
    ReportDocument report(kLetterhead, ui);
    composeReport(report, 0);
    ColumnChart chart = sharesChart({"A01", "B02"});
    // A01 sold nothing: no column; B02's second department a sliver too thin for its text.
    chart.values = {{0, 99.9, 95.0}, {0, 0.1, 5.0}};
    chart.labels = {{"", "99.9%", "95.0%"}, {"", "0.1%", "5.0%"}};
    report.setCharts({chart}, kBodyFont);
    QVERIFY(report.appendCharts());
    const int page = report.vsp().pageCount();
    QCOMPARE(page, 2);
    auto textOp = [&](const QString &text) -> const DrawOp * {
        for (const DrawOp *op : opsOf(report, page, DrawOp::Kind::Text))
            if (op->text == text)
                return op;
        return nullptr;
    };
    // The value axis's lines across the plot: 0% lowest, 100% highest.
    std::vector<int> levels;
    // Only horizontal lines (zero height, positive width) count as value-axis levels.
    for (const DrawOp *line : opsOf(report, page, DrawOp::Kind::Line))
        if (line->h == 0 && line->w > 0)
            levels.push_back(line->y);
    QCOMPARE(levels.size(), size_t(6));
    // Larger y lies lower on the page, so the largest y is the zero line and the smallest the 100%
    // line.
    const int zeroLine = *std::max_element(levels.begin(), levels.end());
    const int fullLine = *std::min_element(levels.begin(), levels.end());
    // Segments by the column they stand in (the left edge of their bar).
    std::map<int, std::vector<const DrawOp *>> columns;
    for (const DrawOp *fill : opsOf(report, page, DrawOp::Kind::Fill))
        if (fill->w > 200) // not a legend swatch
            columns[fill->x].push_back(fill);
    // A01 produces no column, leaving two.
    QCOMPARE(columns.size(), size_t(2)); // B02 and the total
    for (const auto &[left, segments] : columns) {
        QCOMPARE(segments.size(), size_t(2));
        int top = segments[0]->y;
        int bottom = segments[0]->y + segments[0]->h;
        for (const DrawOp *s : segments) {
            top = std::min(top, s->y);
            bottom = std::max(bottom, s->y + s->h);
        }
        // The stacked segments must span from the zero line to the full line, allowing one unit of
        // rounding.
        QVERIFY2(std::abs(bottom - zeroLine) <= 1 && std::abs(top - fullLine) <= 1,
                 qPrintable(QStringLiteral("%1..%2 against %3..%4")
                                .arg(top)
                                .arg(bottom)
                                .arg(fullLine)
                                .arg(zeroLine)));
    }
    QVERIFY(textOp(QStringLiteral("99.9%")));
    QVERIFY(textOp(QStringLiteral("95.0%")));
    QVERIFY(textOp(QStringLiteral("5.0%")));
    // The 0.1% sliver gets no text, while B02's 99.9% and the total's 95.0% and 5.0% do.
    QVERIFY(!textOp(QStringLiteral("0.1%")));
}

// Generates main(). The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReportCharts)
#include "tst_reportcharts.moc"
