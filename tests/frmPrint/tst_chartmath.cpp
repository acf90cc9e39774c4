/*
 * Checks the plain arithmetic behind the printed charts. This covers choosing a rounded value axis
 * and its tick labels, turning values or percentage shares into stacked column segments, splitting
 * many bars into evenly sized runs, and choosing series fills and readable label colours. The
 * functions take and return plain values, so the test runs without an application object. describe
 * turns segment and run lists into single strings, so a failing row shows all of them at once.
 */
#include "frmPrint/ChartMath.h"

#include <QTest>

#include <vector>

using namespace krv::charts;

// Lets QTest data columns carry std::vector<double>, as the stacks and shares rows do.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Segments as "from..to" texts, so that a failing row shows them all.
QString describe(const std::vector<Segment> &segments) {
    QStringList parts;
    for (const Segment &s : segments)
        parts << QStringLiteral("%1..%2").arg(s.from).arg(s.to);
    return parts.join(QLatin1Char(' '));
}

QString describe(const std::vector<CategoryRun> &runs) {
    QStringList parts;
    for (const CategoryRun &r : runs)
        parts << QStringLiteral("%1+%2").arg(r.first).arg(r.count);
    return parts.join(QLatin1Char(' '));
}

// Straight-line RGB distance, from 0 up to about 441 for black against white, used as a rough
// measure of how far apart two colours look.
double distance(const QColor &a, const QColor &b) {
    const double dr = a.red() - b.red();
    const double dg = a.green() - b.green();
    const double db = a.blue() - b.blue();
    return std::sqrt(dr * dr + dg * dg + db * db);
}

} // namespace

class TestChartMath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scale_data();
    void scale();
    void tickTexts_data();
    void tickTexts();
    void stacks_data();
    void stacks();
    void shares_data();
    void shares();
    void runs_data();
    void runs();
    void coloursTellApartOnPaper();
    void labelColour_data();
    void labelColour();
};

void TestChartMath::scale_data() {
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("step");
    // The axis takes in zero and rounds outward to a multiple of step. A maximum of 100 lands
    // exactly on step 20, but 100.5 moves up to 125 with step 25. Values from 90 to 95 still start
    // at 0, and the empty range 0..0 becomes 0..1, so the axis has height.
    QTest::newRow("report C's grand total") << 0.0 << 1234657.0 << 0.0 << 1250000.0 << 250000.0;
    QTest::newRow("exactly on a step") << 0.0 << 100.0 << 0.0 << 100.0 << 20.0;
    QTest::newRow("just over a step") << 0.0 << 100.5 << 0.0 << 125.0 << 25.0;
    QTest::newRow("counts keep whole ticks") << 0.0 << 12.0 << 0.0 << 15.0 << 5.0;
    QTest::newRow("a single unit") << 0.0 << 1.0 << 0.0 << 1.0 << 0.2;
    QTest::newRow("fractions") << 0.0 << 0.3 << 0.0 << 0.3 << 0.1;
    QTest::newRow("quarter steps from 25 up") << 0.0 << 112.0 << 0.0 << 125.0 << 25.0;
    QTest::newRow("positive values take in zero") << 90.0 << 95.0 << 0.0 << 100.0 << 20.0;
    QTest::newRow("refunds below zero") << -30.0 << 100.0 << -50.0 << 100.0 << 50.0;
    QTest::newRow("only refunds") << -480.0 << 0.0 << -500.0 << 0.0 << 100.0;
    QTest::newRow("nothing sold") << 0.0 << 0.0 << 0.0 << 1.0 << 1.0;
}

void TestChartMath::scale() {
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, step);
    const ValueScale s = niceScale(minValue, maxValue);
    QCOMPARE(s.low, low);
    QCOMPARE(s.high, high);
    QCOMPARE(s.step, step);
    const std::vector<double> ticks = s.ticks();
    // Two to seven ticks from low to high inclusive; for example, 0 to 1250000 in steps of 250000
    // gives six.
    QVERIFY(ticks.size() >= 2 && ticks.size() <= 7);
    QCOMPARE(ticks.front(), low);
    QCOMPARE(ticks.back(), high);
    // fraction gives a value's position along the axis, with low at 0 and high at 1.
    QCOMPARE(s.fraction(low), 0.0);
    QCOMPARE(s.fraction(high), 1.0);
}

void TestChartMath::tickTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    // The step sets the decimals: a tenths step writes 1 as 1.0, while whole steps show none.
    // Thousands get commas and the suffix is appended, such as % on the share axis.
    QTest::newRow("thousands") << 1250000.0 << 250000.0 << ""
                               << "1,250,000";
    QTest::newRow("zero") << 0.0 << 250000.0 << ""
                          << "0";
    QTest::newRow("negative") << -50.0 << 50.0 << ""
                              << "-50";
    QTest::newRow("tenths") << 0.3 << 0.1 << ""
                            << "0.3";
    QTest::newRow("a whole tick on a tenths axis") << 1.0 << 0.2 << ""
                                                   << "1.0";
    QTest::newRow("share axis") << 60.0 << 20.0 << "%"
                                << "60%";
}

void TestChartMath::tickTexts() {
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QCOMPARE(tickText(value, step, suffix), text);
}

void TestChartMath::stacks_data() {
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<QString>("segments");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::newRow("departments pile up")
        << std::vector<double>{100, 50, 25} << "0..100 100..150 150..175" << 0.0 << 175.0;
    QTest::newRow("a department without sales")
        << std::vector<double>{100, 0, 25} << "0..100 100..100 100..125" << 0.0 << 125.0;
    // Positive values pile up from zero and negative ones pile down on their own. 100 gives
    // 0..100, -30 gives -30..0, 50 gives 100..150 and -20 gives -50..-30, so the extent runs from
    // -50 to 150.
    QTest::newRow("refunds hang below zero") << std::vector<double>{100, -30, 50, -20}
                                             << "0..100 -30..0 100..150 -50..-30" << -50.0 << 150.0;
    QTest::newRow("no departments") << std::vector<double>{} << "" << 0.0 << 0.0;
}

void TestChartMath::stacks() {
    QFETCH(std::vector<double>, values);
    QFETCH(QString, segments);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QCOMPARE(describe(stackColumn(values)), segments);
    const Segment extent = stackExtent(values);
    QCOMPARE(extent.from, lowest);
    QCOMPARE(extent.to, highest);
}

void TestChartMath::shares_data() {
    QTest::addColumn<std::vector<double>>("shares");
    QTest::addColumn<QString>("segments");
    QTest::newRow("a whole") << std::vector<double>{75, 25} << "0..75 75..100";
    // Shares are rescaled by their sum so that the column ends at exactly 100. Three shares of
    // 33.3 sum to 99.9 and each becomes 33.3333. 50.1 and 50 sum to 100.1, which puts the boundary
    // at 50.05. A negative share gets zero height, so 110 alone fills the column.
    QTest::newRow("thirds as printed, 99.9 in all")
        << std::vector<double>{33.3, 33.3, 33.3} << "0..33.3333 33.3333..66.6667 66.6667..100";
    QTest::newRow("100.1 in all still ends at the top")
        << std::vector<double>{50.1, 50} << "0..50.05 50.05..100";
    QTest::newRow("a department at 0%") << std::vector<double>{0, 100} << "0..0 0..100";
    QTest::newRow("the last piece empty") << std::vector<double>{100, 0} << "0..100 100..100";
    QTest::newRow("a negative share gets no height")
        << std::vector<double>{110, -10} << "0..100 100..100";
    QTest::newRow("a store without sales") << std::vector<double>{0, 0} << "0..0 0..0";
}

void TestChartMath::shares() {
    QFETCH(std::vector<double>, shares);
    QFETCH(QString, segments);
    QCOMPARE(describe(shareColumn(shares)), segments);
}

void TestChartMath::runs_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maxPerRun");
    QTest::addColumn<QString>("runs");
    QTest::newRow("fits") << 3 << 25 << "0+3";
    QTest::newRow("exactly full") << 25 << 25 << "0+25";
    // The count is split into the fewest runs of at most maxPerRun, as equal as possible with the
    // larger runs first. 98 with 25 per run gives 25, 25, 24, 24, and 99 with 12 per run gives
    // nine runs of 11. A maxPerRun of 0 still gives one item per run.
    QTest::newRow("one over: halves, not 25 and 1") << 26 << 25 << "0+13 13+13";
    QTest::newRow("98 stores") << 98 << 25 << "0+25 25+25 50+24 74+24";
    QTest::newRow("98 stores and the total")
        << 99 << 12 << "0+11 11+11 22+11 33+11 44+11 55+11 66+11 77+11 88+11";
    QTest::newRow("no room still shows one per run") << 3 << 0 << "0+1 1+1 2+1";
    QTest::newRow("nothing") << 0 << 25 << "";
}

void TestChartMath::runs() {
    QFETCH(int, count);
    QFETCH(int, maxPerRun);
    QFETCH(QString, runs);
    QCOMPARE(describe(splitEvenly(count, maxPerRun)), runs);
}

void TestChartMath::coloursTellApartOnPaper() {
    // A chain's departments: far more than the dozen first colours.
    constexpr int kSeries = 40;
    std::vector<QColor> colours;
    for (int i = 0; i < kSeries; ++i)
        colours.push_back(seriesColor(i));
    for (int i = 0; i < kSeries; ++i) {
        // Each colour must stand apart from white paper by more than 60, differ as much from the
        // one before it, and differ from every earlier colour.
        QVERIFY2(distance(colours[i], Qt::white) > 60, qPrintable(colours[i].name()));
        // Neighbours in a stack and in the legend differ clearly.
        if (i > 0)
            QVERIFY2(distance(colours[i], colours[i - 1]) > 60,
                     qPrintable(QStringLiteral("%1 and %2").arg(i - 1).arg(i)));
        for (int j = 0; j < i; ++j)
            QVERIFY2(colours[i] != colours[j], qPrintable(QStringLiteral("%1 = %2").arg(j).arg(i)));
    }
    // An index gives the same colour on every call, so a legend matches its bars.
    QCOMPARE(seriesColor(3), seriesColor(3));
}

void TestChartMath::labelColour_data() {
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("label");
    // Dark fills such as navy and black take white labels; light fills such as orange, yellow and
    // white take black.
    QTest::newRow("navy") << QColor(0x39, 0x3B, 0x79) << QColor(Qt::white);
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("orange") << QColor(0xFF, 0x7F, 0x0E) << QColor(Qt::black);
    QTest::newRow("yellow") << QColor(Qt::yellow) << QColor(Qt::black);
    QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
}

void TestChartMath::labelColour() {
    QFETCH(QColor, fill);
    QFETCH(QColor, label);
    QCOMPARE(labelColorOn(fill), label);
}

QTEST_APPLESS_MAIN(TestChartMath)
#include "tst_chartmath.moc"
