#include "platform/ColumnBands.h"

#include <QTest>

using krv::platform::BandLabels;
using krv::platform::BandPlace;
using krv::platform::ColumnBand;
using krv::platform::ColumnBands;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

QString describe(const std::vector<ColumnBand> &bands) {
    QStringList parts;
    for (const ColumnBand &band : bands) {
        QStringList columns;
        for (const int c : band.columns)
            columns << QString::number(c);
        parts << QLatin1Char('[') + columns.join(QLatin1Char(',')) + QLatin1Char(']') +
                     (band.clipped ? QStringLiteral(" clipped") : QString());
    }
    return parts.join(QLatin1Char(' '));
}

std::vector<int> repeatedWidth(int width, int count) {
    return std::vector<int>(static_cast<size_t>(count), width);
}

// A store matrix: the label column, the stores, the total column.
std::vector<int> storeMatrix(int label, int store, int stores, int total) {
    std::vector<int> widths{label};
    widths.insert(widths.end(), static_cast<size_t>(stores), store);
    widths.push_back(total);
    return widths;
}

QString describe(const std::vector<BandPlace> &places) {
    QStringList parts;
    for (const BandPlace &place : places)
        parts << QStringLiteral("%1:%2").arg(place.page).arg(place.top);
    return parts.join(QLatin1Char(' '));
}

// Report D's item table: department and item, then quantity and amount per store and total.
std::vector<int> pairedStores(int stores) {
    std::vector<int> widths{800, 1700};
    for (int s = 0; s <= stores; ++s) {
        widths.push_back(600);
        widths.push_back(800);
    }
    return widths;
}

} // namespace

class TestColumnBands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bands_data();
    void bands();
    void everyColumnOnceAndLabelsEverywhere_data();
    void everyColumnOnceAndLabelsEverywhere();
    void stacking_data();
    void stacking();
};

void TestColumnBands::bands_data() {
    QTest::addColumn<std::vector<int>>("widths");
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("wholeRoom");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fits exactly") << repeatedWidth(1000, 9) << 1 << 1 << 9000 << 0
                                  << "[0,1,2,3,4,5,6,7,8]";
    // One column too many for a band: the columns are spread over the two bands it takes,
    // rather than a second band holding one column.
    QTest::newRow("one column too many")
        << repeatedWidth(1000, 10) << 1 << 1 << 9000 << 0 << "[0,1,2,3,4,5] [0,6,7,8,9]";
    QTest::newRow("two label columns repeat") << repeatedWidth(1000, 12) << 2 << 1 << 6000 << 0
                                              << "[0,1,2,3,4,5] [0,1,6,7,8] [0,1,9,10,11]";
    QTest::newRow("no labels declared")
        << repeatedWidth(1000, 10) << 0 << 1 << 6000 << 0 << "[0,1,2,3,4] [5,6,7,8,9]";
    // Spilling into the margins is allowed up to the whole room; beyond it, bands.
    QTest::newRow("within the whole room stays whole")
        << std::vector<int>{1100, 1100, 900, 900, 900, 2200, 800, 800, 1000} << 2 << 1 << 9026
        << 10466 << "[0,1,2,3,4,5,6,7,8]";
    QTest::newRow("past the whole room: bands of the room")
        << std::vector<int>{1100, 1100, 900, 900, 900, 2200, 800, 800, 1000} << 2 << 1 << 5511
        << 6951 << "[0,1,2,3,4] [0,1,5] [0,1,6,7,8]";
    QTest::newRow("a column wider than the page: a band of its own, clipped")
        << std::vector<int>{1000, 1000, 12000, 1000} << 1 << 1 << 9000 << 0
        << "[0,1] [2] clipped [0,3]";
    QTest::newRow("a single column wider than the page")
        << std::vector<int>{12000} << 1 << 1 << 9000 << 0 << "[0] clipped";
    QTest::newRow("fits alone but not beside the labels: own band, not clipped")
        << std::vector<int>{3000, 1000, 5000, 1000} << 1 << 1 << 6000 << 0 << "[0,1] [2] [0,3]";
    QTest::newRow("labels alone exceed the page: they do not repeat")
        << std::vector<int>{6000, 4000, 1000, 1000} << 2 << 1 << 9000 << 0 << "[0] [1,2,3]";
    QTest::newRow("labels exactly fill the page: they do not repeat")
        << std::vector<int>{5000, 4000, 1000, 1000} << 2 << 1 << 9000 << 0 << "[0,1] [2,3]";
    QTest::newRow("every column a label")
        << repeatedWidth(4000, 3) << 3 << 1 << 9000 << 0 << "[0,1] [2]";
    QTest::newRow("pairs stay together") << std::vector<int>{1200, 800, 700, 800, 700, 800, 700}
                                         << 1 << 2 << 4000 << 0 << "[0,1,2] [0,3,4] [0,5,6]";
    QTest::newRow("a pair wider than the page is taken column by column")
        << std::vector<int>{1000, 4000, 4000, 500, 500} << 1 << 2 << 5000 << 0
        << "[0,1] [0,2] [0,3,4]";
    QTest::newRow("the last group may be short")
        << std::vector<int>{1000, 1000, 1000, 1000, 1000, 1000} << 1 << 2 << 3000 << 0
        << "[0,1,2] [0,3,4] [0,5]";
    QTest::newRow("no columns") << std::vector<int>{} << 1 << 1 << 9000 << 0 << "[]";
    // Report C over 28 stores on A4 landscape: filled up, the bands would hold 14, 14 and the
    // total column alone; spread, about ten stores each, the total with the last.
    QTest::newRow("28 stores and a total over three bands")
        << storeMatrix(1200, 900, 28, 1100) << 1 << 1 << 13958 << 15398
        << "[0,1,2,3,4,5,6,7,8,9,10] [0,11,12,13,14,15,16,17,18,19,20] "
           "[0,21,22,23,24,25,26,27,28,29]";
    QTest::newRow("spread evenly: no band of a single store")
        << storeMatrix(1200, 900, 15, 1100) << 1 << 1 << 13958 << 0
        << "[0,1,2,3,4,5,6,7,8] [0,9,10,11,12,13,14,15,16]";
    // Even spreading can still leave the total alone; the band before gives it a column.
    QTest::newRow("the total is not left alone")
        << std::vector<int>{500, 100, 1000, 100} << 1 << 1 << 1600 << 0 << "[0,1] [0,2,3]";
    QTest::newRow("the total is not left alone, no labels")
        << std::vector<int>{100, 1000, 100} << 0 << 1 << 1100 << 0 << "[0] [1,2]";
    QTest::newRow("a total that fits no company stays alone")
        << std::vector<int>{500, 1000, 1000} << 1 << 1 << 1600 << 0 << "[0,1] [0,2]";
}

void TestColumnBands::bands() {
    QFETCH(std::vector<int>, widths);
    QFETCH(int, labels);
    QFETCH(int, group);
    QFETCH(int, room);
    QFETCH(int, wholeRoom);
    QFETCH(QString, expected);
    const ColumnBands bands(widths, BandLabels{labels, group}, room, wholeRoom);
    QCOMPARE(describe(bands.bands()), expected);
    for (const ColumnBand &band : bands.bands()) {
        int width = 0;
        for (const int c : band.columns)
            width += widths[static_cast<size_t>(c)];
        QCOMPARE(band.width, width);
        if (bands.isSplit())
            QCOMPARE(band.clipped, band.width > room);
    }
}

void TestColumnBands::everyColumnOnceAndLabelsEverywhere_data() {
    QTest::addColumn<int>("stores");
    QTest::addColumn<int>("room");
    QTest::newRow("98 stores, A4 landscape") << 98 << 13958;
    QTest::newRow("98 stores, A4 portrait") << 98 << 9026;
    QTest::newRow("9 stores, letter landscape") << 9 << 12960;
    QTest::newRow("1 store, narrow") << 1 << 4000;
    QTest::newRow("28 stores, A4 landscape") << 28 << 13958;
}

// Report D's item table over many stores: each store's pair lands whole in one band, every
// column in exactly one band, the labels on every band, no band wider than the room.
void TestColumnBands::everyColumnOnceAndLabelsEverywhere() {
    QFETCH(int, stores);
    QFETCH(int, room);
    const std::vector<int> widths = pairedStores(stores);
    const ColumnBands bands(widths, BandLabels{2, 2}, room, room);
    QVERIFY(bands.isSplit());
    QCOMPARE(bands.repeatedLabels(), 2);
    std::vector<int> seen(widths.size(), 0);
    for (const ColumnBand &band : bands.bands()) {
        QVERIFY(band.width <= room);
        QVERIFY(!band.clipped);
        QCOMPARE(band.columns.at(0), 0);
        QCOMPARE(band.columns.at(1), 1);
        QVERIFY(band.columns.size() > 2);
        for (size_t i = 2; i < band.columns.size(); i += 2) {
            QCOMPARE(band.columns[i] % 2, 0); // a pair starts at an even column
            QCOMPARE(band.columns.at(i + 1), band.columns[i] + 1);
        }
        for (const int c : band.columns)
            ++seen[static_cast<size_t>(c)];
    }
    const int bandCount = static_cast<int>(bands.bands().size());
    QCOMPARE(seen[0], bandCount);
    QCOMPARE(seen[1], bandCount);
    for (size_t c = 2; c < seen.size(); ++c)
        QCOMPARE(seen[c], 1);
    // As few bands as hold the pairs, and the pairs spread: the last band is no leftover of a
    // pair or two (the total) beside full ones.
    const int pairs = stores + 1;
    const int perBand = (room - 2500) / 1400;
    QCOMPARE(bandCount, (pairs + perBand - 1) / perBand);
    const size_t firstPairs = (bands.bands().front().columns.size() - 2) / 2;
    const size_t lastPairs = (bands.bands().back().columns.size() - 2) / 2;
    QVERIFY2(2 * lastPairs >= firstPairs, qPrintable(describe(bands.bands())));
}

void TestColumnBands::stacking_data() {
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("firstTop");
    QTest::addColumn<QString>("expected");
    // A4 landscape between the report margins: the page's table top 1200, its bottom 10906;
    // the first band's rows start at 3000 below the heading lines.
    QTest::newRow("three short bands on one page") << 3 << 2000 << 3000 << "0:3000 0:5200 0:7400";
    QTest::newRow("the third goes to a new page") << 3 << 3000 << 3000 << "0:3000 0:6200 1:1200";
    QTest::newRow("and the fourth below it there")
        << 4 << 3000 << 3000 << "0:3000 0:6200 1:1200 1:4400";
    QTest::newRow("ends exactly at the bottom, gap included")
        << 2 << 3853 << 3000 << "0:3000 0:7053";
    QTest::newRow("one twip more: a new page") << 2 << 3854 << 3000 << "0:3000 1:1200";
    QTest::newRow("a full page each") << 3 << 7906 << 3000 << "0:3000 1:1200 2:1200";
    QTest::newRow("taller than a page, still placed") << 2 << 12000 << 1200 << "0:1200 1:1200";
    QTest::newRow("one band") << 1 << 2000 << 3000 << "0:3000";
    QTest::newRow("none") << 0 << 2000 << 3000 << "";
}

void TestColumnBands::stacking() {
    QFETCH(int, bands);
    QFETCH(int, height);
    QFETCH(int, firstTop);
    QFETCH(QString, expected);
    QCOMPARE(describe(krv::platform::stackBands(bands, height, firstTop, 1200, 10906, 200)),
             expected);
}

QTEST_APPLESS_MAIN(TestColumnBands)
#include "tst_columnbands.moc"
