#include "platform/ColumnBands.h"

#include <QTest>

using krv::platform::BandLabels;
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
    QTest::newRow("one column too many")
        << repeatedWidth(1000, 10) << 1 << 1 << 9000 << 0 << "[0,1,2,3,4,5,6,7,8] [0,9]";
    QTest::newRow("two label columns repeat") << repeatedWidth(1000, 12) << 2 << 1 << 6000 << 0
                                              << "[0,1,2,3,4,5] [0,1,6,7,8,9] [0,1,10,11]";
    QTest::newRow("no labels declared")
        << repeatedWidth(1000, 10) << 0 << 1 << 6000 << 0 << "[0,1,2,3,4,5] [6,7,8,9]";
    // Spilling into the margins is allowed up to the whole room; beyond it, bands.
    QTest::newRow("within the whole room stays whole")
        << std::vector<int>{1100, 1100, 900, 900, 900, 2200, 800, 800, 1000} << 2 << 1 << 9026
        << 10466 << "[0,1,2,3,4,5,6,7,8]";
    QTest::newRow("past the whole room: bands of the room")
        << std::vector<int>{1100, 1100, 900, 900, 900, 2200, 800, 800, 1000} << 2 << 1 << 5511
        << 6951 << "[0,1,2,3,4] [0,1,5,6] [0,1,7,8]";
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
}

QTEST_APPLESS_MAIN(TestColumnBands)
#include "tst_columnbands.moc"
