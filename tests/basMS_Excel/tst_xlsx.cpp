// The .xlsx writers, read back by openpyxl: the comparison workbook with its cell types,
// formats, fills, borders, merges, widths and charts; the streamed report export with its
// rows, its refusals past the sheet's last row, and failures to write.

#include "XlsProbe.h"
#include "XlsxProbe.h"
#include "basMS_Excel/XlsxExport.h"
#include "basMS_Excel/XlsxWriter.h"
#include "basMS_Excel/basMS_Excel.h"
#include "common/TestSupport.h"
#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using namespace krv;
using krv::test::XlsxView;
using Status = xls::XlsResult::Status;

namespace {
constexpr int kStores = 3;
const QString kSheet = QStringLiteral("Sheet1");

// The comparison's grid for two items over three stores.
const QList<QStringList> kGrid = {
    {QStringLiteral("類型：依金額統計")},
    {QStringLiteral("單品：招牌牛肉麵")},
    {QString(), QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003"),
     QStringLiteral("合計")},
    {QStringLiteral("89/12/01~89/12/31"), QStringLiteral("1,234"), QStringLiteral("12"),
     QStringLiteral("1,234.50"), QStringLiteral("2,480.50")},
    {QStringLiteral("89/11/01~89/11/30"), QStringLiteral("3,702"), QStringLiteral("24"),
     QStringLiteral("617"), QStringLiteral("4,343")},
    {QStringLiteral("差異數"), QStringLiteral("33.33%"), QStringLiteral("50%"),
     QStringLiteral("200.08%"), QStringLiteral("57.12%")},
    {QStringLiteral("類型：依金額統計")},
    {QStringLiteral("單品：小籠湯包")},
    {QString(), QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003"),
     QStringLiteral("合計")},
    {QStringLiteral("89/12/01~89/12/31"), QStringLiteral("7"), QStringLiteral("8"),
     QStringLiteral("9"), QStringLiteral("24")},
    {QStringLiteral("89/11/01~89/11/30"), QStringLiteral("14"), QStringLiteral("16"),
     QStringLiteral("18"), QStringLiteral("48")},
    {QStringLiteral("差異數"), QStringLiteral("50%"), QStringLiteral("50%"), QStringLiteral("50%"),
     QStringLiteral("50%")},
};

QString at(const QString &column, int row) {
    return column + QString::number(row);
}

// The comparison workbook as the comparison builds it: grid row g, column c into sheet row
// g + 2, column c + 1, each block formatted, then the title over A1 to the total's column.
void buildComparison(UserInterface &ui, xls::Workbook &book) {
    // All text goes to the first sheet, and enterAsTyped decides for each cell whether it becomes
    // a number: "1,234" reads back as 1234 with a thousands format, while "001" stays text.
    xls::Worksheet &sheet = book.sheet(0);
    for (int g = 0; g < kGrid.size(); ++g)
        for (int c = 0; c < kGrid.at(g).size(); ++c)
            sheet.enterAsTyped(g + 1, c, kGrid.at(g).at(c));
    // R is 12, the grid's row count. With h as a block's header row, h + R - 1 is the last row
    // that the whole-grid ranges reach.
    const int R = static_cast<int>(kGrid.size());
    // columnName is one-based here, so kStores + 2 = 5 names column E, the total's column.
    const QString L = xls::columnName(kStores + 2);
    // Each block takes six grid rows, and the first block's store header lands on sheet row 4, so
    // h runs 4, then 10, and stops before 14.
    for (int h = 4; h < 2 + R; h += 6) {
        basMS_Excel_AutoFit(ui, book, at("A", h), at(L, h + R - 1));
        // This is the header row, which cellStyles expects centred; the next two calls style the
        // period labels in column A and the values from B on, which it expects left and right
        // aligned.
        basMS_Excel_SetTextStyle(ui, book, at("A", h), at(L, h), false, 12, 1);
        basMS_Excel_SetTextStyle(ui, book, at("A", h + 1), at("A", h + R - 1), false, 12, 2);
        basMS_Excel_SetTextStyle(ui, book, at("B", h + 1), at(L, h + R - 1), false, 12, 3);
        // cellStyles expects each outline only on the edges of its range: C6, inside the values,
        // reads back with no border, while E7 gets right, top and bottom from the values range and
        // from the difference row h + 3.
        basMS_Excel_DrawGrid(ui, book, at("A", h), at(L, h));
        basMS_Excel_DrawGrid(ui, book, at("A", h), at("A", h + 3));
        basMS_Excel_DrawGrid(ui, book, at("B", h + 1), at(L, h + 3));
        basMS_Excel_DrawGrid(ui, book, at("A", h + 3), at(L, h + 3));
        // The header row and the labels of rows h + 1 to h + 3 are filled. cellStyles expects
        // 99CCFF on B4 and B10, CCFFCC on A5, and no fill on the values.
        basMS_Excel_DrawColor(ui, book, at("A", h), at(L, h), 37);
        basMS_Excel_DrawColor(ui, book, at("A", h + 1), at("A", h + 3), 35);
    }
    // The title is written after the blocks, into row 1, which no block touches. The read-back
    // shows A1:E1 merged and bold 16-point text with a double bottom border.
    basMS_Excel_PrintTitle(ui, book, at(L, 1), QStringLiteral("期間單品銷售比較表"), 36);
}

// The chart of the block whose store header row is h: the stores' base and comparison values.
xls::ColumnChart blockChart(int h, const QString &title) {
    // The chart covers only the store columns B to D, so the total in E is left out of the
    // categories and the values.
    xls::ColumnChart chart;
    chart.title = title;
    chart.categories = at("B", h) + u':' + at("D", h);
    // There are two series, the base period at row h + 1 and the comparison period at row h + 2,
    // each named by its label in column A.
    chart.series = {{at("B", h + 1) + u':' + at("D", h + 1), at("A", h + 1), {}},
                    {at("B", h + 2) + u':' + at("D", h + 2), at("A", h + 2), {}}};
    // For h = 4 this is A3:E7, the block from its type line down to its difference row;
    // chartPerBlock expects the chart anchored at this range's first row.
    chart.beside = at("A", h - 1) + u':' + at("E", h + 3);
    return chart;
}

// Turns a range into the absolute form a chart reference carries: "B4:D4" becomes
// "Sheet1!$B$4:$D$4", and "A5" becomes "Sheet1!$A$5".
QString ref(const QString &range) {
    QString absolute = kSheet + u'!';
    for (const QString &address : range.split(u':')) {
        // A colon goes only between addresses, never straight after the sheet's "!".
        if (!absolute.endsWith(u'!'))
            absolute += u':';
        // The first digit splits the column letters from the row number, and each part gets its
        // own "$".
        const qsizetype digit = address.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
        absolute += u'$' + address.left(digit) + u'$' + address.mid(digit);
    }
    return absolute;
}

// QJsonValue::toString gives an empty string for any entry that is not a string, so the probe's
// caches are compared as texts.
QStringList stringsOf(const QJsonArray &array) {
    QStringList values;
    for (const QJsonValue &v : array)
        values.append(v.toString());
    return values;
}

// The rows the classic export writes for lines: the column names, then every line trimmed and
// cut to the column count.
QList<QStringList> expectedReportRows(const QList<QStringList> &lines, int columns) {
    QList<QStringList> rows;
    QStringList names;
    // The report's first row names the columns F0 to F(columns - 1); three columns give F0, F1,
    // F2.
    for (int c = 0; c < columns; ++c)
        names.append(QStringLiteral("F%1").arg(c));
    rows.append(names);
    for (const QStringList &line : lines) {
        QStringList row;
        // Lines longer than the column count lose their tail, and shorter lines are not padded;
        // reportLikeTheClassicExport reads back the same shapes.
        for (int c = 0; c < std::min<int>(columns, line.size()); ++c)
            row.append(line.at(c).trimmed());
        rows.append(row);
    }
    return rows;
}

} // namespace

// The comparison workbook is built, saved and read back once, in initTestCase, and the tests share
// that read-back. Each test that writes files gets a fresh folder from init.
class TestXlsx : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void typedCells_data();
    void typedCells();
    void cellStyles_data();
    void cellStyles();
    void mergesWidthsAndTheClassicRows();
    void chartPerBlock();
    void chartRefused_data();
    void chartRefused();
    void reportLikeTheClassicExport();
    void seventyThousandLinesStreamed();
    void refusedPastTheLastRow_data();
    void refusedPastTheLastRow();
    void unwritableTarget_data();
    void unwritableTarget();
    void folderGoneBeforeFinish();
    void outputsOfASet_data();
    void outputsOfASet();

private:
    // Builds a path inside the current test's own temporary folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // This folder is replaced before each test, so no test sees the previous test's files;
    // QTemporaryDir removes its folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lives for the whole run and holds comparison.xlsx and comparison.xls.
    QTemporaryDir m_fixtureDir;
    // Records the message boxes that the workbook operations raise; initTestCase expects none.
    std::unique_ptr<test::RecordingUi> m_ui;
    // The comparison workbook, reused later for the classic save, the refused charts and the
    // output sets.
    xls::Workbook m_book;
    QString m_file;
    // The read-back of comparison.xlsx, carrying details for the cells named in initTestCase.
    XlsxView m_view;
};

void TestXlsx::initTestCase() {
    m_ui = std::make_unique<test::RecordingUi>();
    buildComparison(*m_ui, m_book);
    QCOMPARE(m_ui->boxes.size(), 0); // no operation failed
    m_file = m_fixtureDir.filePath(QStringLiteral("comparison.xlsx"));
    const xls::XlsResult result = xls::saveWorkbookXlsx(
        m_book, m_file,
        {blockChart(4, QStringLiteral("招牌牛肉麵")), blockChart(10, QStringLiteral("小籠湯包"))});
    QVERIFY2(result.ok(), qPrintable(result.error.description));
    // Every cell that typedCells and cellStyles inspect is among the cells named here.
    m_view = test::readXlsx(m_file, {"A1", "A5", "B4", "B5", "C5", "D5", "E5", "B7", "C7", "C6",
                                     "E7", "E4", "B10", "B13"});
}

// Qt Test calls init before every test function.
void TestXlsx::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

// Each row names a cell, the type openpyxl sees, the value as text and the number format; B5, for
// example, holds the grid text "1,234" and reads back as the number 1234 with format "#,##0".
void TestXlsx::typedCells_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");
    QTest::newRow("title") << "A1"
                           << "text"
                           << "期間單品銷售比較表"
                           << "General";
    QTest::newRow("period label") << "A5"
                                  << "text"
                                  << "89/12/01~89/12/31"
                                  << "General";
    // The store ID stays text, keeping its leading zeros and the General format.
    QTest::newRow("store ID keeps its zeros") << "B4"
                                              << "text"
                                              << "001"
                                              << "General";
    QTest::newRow("thousands") << "B5"
                               << "number"
                               << "1234"
                               << "#,##0";
    QTest::newRow("plain number") << "C5"
                                  << "number"
                                  << "12"
                                  << "General";
    // "1,234.50" keeps its two decimals in the format, while the value drops the trailing zero.
    QTest::newRow("thousands with decimals") << "D5"
                                             << "number"
                                             << "1234.5"
                                             << "#,##0.00";
    // "33.33%" is stored as its fraction, 0.3333, under a two-decimal percentage format.
    QTest::newRow("percentage with decimals") << "B7"
                                              << "number"
                                              << "0.3333"
                                              << "0.00%";
    QTest::newRow("whole percentage") << "C7"
                                      << "number"
                                      << "0.5"
                                      << "0%";
    // B13 is grid row 11, column 1: the second block's difference row, which shows the typing
    // still holds past the first block.
    QTest::newRow("second block") << "B13"
                                  << "number"
                                  << "0.5"
                                  << "0%";
}

void TestXlsx::typedCells() {
    QFETCH(QString, cell);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, format);
    const QJsonObject c = m_view.cell(cell);
    QCOMPARE(c[u"type"].toString(), type);
    // Values are compared as strings, so the probe reports numbers as plain texts such as 1234 and
    // 1234.5.
    QCOMPARE(c[u"value"].toString(), value);
    QCOMPARE(c[u"format"].toString(), format);
}

void TestXlsx::cellStyles_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("size");
    // Fills are hex colours, and an empty string means no fill.
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("halign");
    QTest::addColumn<QStringList>("borders"); // left, right, top, bottom
    // Only the title row is bold and 16-point; its double bottom border underlines the merged
    // title.
    QTest::newRow("title") << "A1" << true << 16.0 << "FFFF99"
                           << "center" << QStringList{"none", "none", "none", "double"};
    QTest::newRow("store header") << "B4" << false << 12.0 << "99CCFF"
                                  << "center" << QStringList{"none", "none", "medium", "medium"};
    // E4, the last cell of the header, also takes the outline's right edge.
    QTest::newRow("header's last cell")
        << "E4" << false << 12.0 << "99CCFF"
        << "center" << QStringList{"none", "medium", "medium", "medium"};
    // A5 sits inside the label column's outline, A4:A7, so only its left and right edges show.
    QTest::newRow("period label") << "A5" << false << 12.0 << "CCFFCC"
                                  << "left" << QStringList{"medium", "medium", "none", "none"};
    QTest::newRow("value inside the block")
        << "C6" << false << 12.0 << ""
        << "right" << QStringList{"none", "none", "none", "none"};
    // E7 takes its right and bottom edges from the values outline B5:E7, and its top edge from the
    // difference row's outline A7:E7.
    QTest::newRow("corner of the values")
        << "E7" << false << 12.0 << ""
        << "right" << QStringList{"none", "medium", "medium", "medium"};
    QTest::newRow("second block's header")
        << "B10" << false << 12.0 << "99CCFF"
        << "center" << QStringList{"none", "none", "medium", "medium"};
}

void TestXlsx::cellStyles() {
    QFETCH(QString, cell);
    QFETCH(bool, bold);
    QFETCH(double, size);
    QFETCH(QString, fill);
    QFETCH(QString, halign);
    QFETCH(QStringList, borders);
    const QJsonObject c = m_view.cell(cell);
    const QJsonObject font = c[u"font"].toObject();
    // Every cell checked must use the same font face, whatever its other styles.
    QCOMPARE(font[u"name"].toString(), QStringLiteral("新細明體"));
    QCOMPARE(font[u"bold"].toBool(), bold);
    QCOMPARE(font[u"size"].toDouble(), size);
    QCOMPARE(c[u"fill"].toString(), fill);
    QCOMPARE(c[u"halign"].toString(), halign);
    const QJsonObject b = c[u"borders"].toObject();
    QCOMPARE((QStringList{b[u"left"].toString(), b[u"right"].toString(), b[u"top"].toString(),
                          b[u"bottom"].toString()}),
             borders);
}

void TestXlsx::mergesWidthsAndTheClassicRows() {
    QCOMPARE(m_view.sheetNames(), QStringList{kSheet});
    // Only the title is merged, across A1:E1.
    QCOMPARE(m_view.merged(0), QStringList{QStringLiteral("A1:E1")});

    // Widths keep their size on screen: digits of 11-point Calibri are 7 pixels wide, those of
    // the classic default font 8, and the library adds 5 pixels of padding.
    const auto &widths = m_book.sheet(0).columnWidths();
    // AutoFit gave a width to each of columns A to E, five in all.
    QCOMPARE(widths.size(), size_t(kStores + 2));
    for (const auto &[column, width] : widths) {
        // Width keys are zero-based columns, so column + 1 gives the one-based name.
        const QString letter = xls::columnName(column + 1);
        // A width of 10 classic digits is 80 pixels, plus 5 pixels of padding, 85 pixels in all,
        // which at 7 pixels per digit is 85 / 7, about 12.14. The tolerance is one pixel, 1 / 7.
        const double expected = width * 8.0 / 7.0 + 5.0 / 7.0;
        QVERIFY2(std::fabs(m_view.width(0, letter) - expected) <= 1.0 / 7.0 + 1e-6,
                 qPrintable(QStringLiteral("%1: %2 for %3")
                                .arg(letter)
                                .arg(m_view.width(0, letter))
                                .arg(expected)));
    }

    // The classic file of the same workbook, read by xlrd, shows the same rows and merges.
    const QString classic = m_fixtureDir.filePath(QStringLiteral("comparison.xls"));
    // Saves the same workbook in the classic format, so xlrd's view can be compared with it.
    m_book.saveAs(classic);
    const test::XlsView xls = test::readXls(classic, QStringLiteral("xlrd"));
    // The row count, each row's texts and the merges must all agree between the two formats.
    QCOMPARE(m_view.rowCount(0), xls.rowCount(0));
    for (int r = 0; r < xls.rowCount(0); ++r)
        QCOMPARE(m_view.row(0, r), xls.row(0, r));
    QCOMPARE(m_view.merged(0), xls.merged(0));
}

void TestXlsx::chartPerBlock() {
    // Charts come back in the order they were passed to saveWorkbookXlsx: the first block's chart,
    // then the second's.
    const QJsonArray charts = m_view.charts();
    QCOMPARE(charts.size(), 2);
    const QStringList titles = {QStringLiteral("招牌牛肉麵"), QStringLiteral("小籠湯包")};
    for (int k = 0; k < 2; ++k) {
        // h is the store header row: 4 for the first block, 10 for the second.
        const int h = 4 + 6 * k;
        const QJsonObject chart = charts.at(k).toObject();
        QCOMPARE(stringsOf(chart[u"kinds"].toArray()), QStringList{QStringLiteral("barChart")});
        QCOMPARE(chart[u"barDir"].toString(), QStringLiteral("col"));
        QCOMPARE(chart[u"grouping"].toString(), QStringLiteral("clustered"));
        QCOMPARE(chart[u"title"].toString(), titles.at(k));
        // beside the block: its first row (h - 1), one column right of column E
        QCOMPARE(chart[u"anchor"].toObject()[u"row"].toInt(), h - 2);
        QCOMPARE(chart[u"anchor"].toObject()[u"col"].toInt(), 6);
        const QJsonArray series = chart[u"series"].toArray();
        QCOMPARE(series.size(), 2);
        for (int s = 0; s < 2; ++s) {
            const QJsonObject one = series.at(s).toObject();
            // Series s = 0 reads the base row, h + 1, and s = 1 reads the comparison row, h + 2.
            const int row = h + 1 + s;
            QCOMPARE(one[u"categories"].toString(), ref(at("B", h) + u':' + at("D", h)));
            QCOMPARE(one[u"values"].toString(), ref(at("B", row) + u':' + at("D", row)));
            QCOMPARE(one[u"name_ref"].toString(), ref(at("A", row)));
            // Sheet row r holds grid row r - 2, so for h = 4 and s = 0 the name is
            // "89/12/01~89/12/31".
            QCOMPARE(one[u"name"].toString(), kGrid.at(row - 2).at(0));
            QCOMPARE(stringsOf(one[u"categories_cache"].toArray()),
                     (QStringList{"001", "002", "003"}));
        }
    }
    // the cached values are the numbers of the cells
    const QJsonObject base = charts.at(0).toObject()[u"series"].toArray().at(0).toObject();
    // B5:D5 hold "1,234", "12" and "1,234.50", and their cached numbers read 1234, 12 and 1234.5.
    QCOMPARE(stringsOf(base[u"values_cache"].toArray()), (QStringList{"1234", "12", "1234.5"}));
}

// Each row spoils one part of an otherwise valid chart and names text that the error description
// must contain.
void TestXlsx::chartRefused_data() {
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("nameCell");
    QTest::addColumn<int>("seriesCount");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no series") << "B4:D4"
                               << "B5:D5"
                               << "A5" << 0 << 0 << "no series";
    // Categories that span two rows, B4:D5, are refused.
    QTest::newRow("categories of two rows") << "B4:D5"
                                            << "B5:D5"
                                            << "A5" << 1 << 0 << "B4:D5";
    // A dash in place of the colon makes the range unreadable.
    QTest::newRow("values unreadable") << "B4:D4"
                                       << "B5-D5"
                                       << "A5" << 1 << 0 << "B5-D5";
    QTest::newRow("name cell unreadable") << "B4:D4"
                                          << "B5:D5"
                                          << "5A" << 1 << 0 << "5A";
    // The book has only sheet 0, so sheet 1 is refused.
    QTest::newRow("no such sheet") << "B4:D4"
                                   << "B5:D5"
                                   << "A5" << 1 << 1 << "no sheet 1";
}

void TestXlsx::chartRefused() {
    QFETCH(QString, categories);
    QFETCH(QString, values);
    QFETCH(QString, nameCell);
    QFETCH(int, seriesCount);
    QFETCH(int, sheet);
    QFETCH(QString, reason);
    xls::ColumnChart chart = blockChart(4, QStringLiteral("招牌牛肉麵"));
    chart.categories = categories;
    // Builds seriesCount copies of one series; a count of zero gives a chart with no series.
    chart.series = QList<xls::ChartSeries>(seriesCount, {values, nameCell, {}});
    chart.sheet = sheet;
    const QString file = path(QStringLiteral("refused.xlsx"));
    const xls::XlsResult result = xls::saveWorkbookXlsx(m_book, file, {chart});
    QCOMPARE(result.status, Status::Failed);
    QVERIFY2(result.error.description.contains(reason), qPrintable(result.error.description));
    // A refused chart leaves no file behind, not even a partial one.
    QVERIFY(!QFile::exists(file));
}

void TestXlsx::reportLikeTheClassicExport() {
    ExportRows lines;
    lines.columnCount = 3;
    const QString quoted = QStringLiteral("O'Neil \"特製\" 套餐, 大");
    // 40,000 characters, more than the 32,767 that an .xlsx cell holds.
    const QString tooLong(40000, QChar(u'麵'));
    lines.rows = {
        {QStringLiteral("部門銷售金額統計表"), QString(), QString()},
        {QStringLiteral("  "), QStringLiteral("1,234"), QStringLiteral("33.33%")},
        {quoted, QString(), QStringLiteral(" 001 ")},
        {tooLong},
        {QStringLiteral("合計"), QStringLiteral("12,345,678"), QStringLiteral("x"),
         QStringLiteral("past the column count")},
    };
    const QString file = path(QStringLiteral("report.xlsx"));
    const xls::XlsResult result = Save2XLSX(lines, file);
    QVERIFY2(result.ok(), qPrintable(result.error.description));

    const XlsxView v = test::readXlsx(file, {"B3", "C3", "C4", "A5"});
    QCOMPARE(v.sheetNames(), QStringList{QStringLiteral("REPORT")});
    QVERIFY(v.inlineStrings()); // streamed: no string table kept in memory
    // Six rows: the name row F0 to F2, then the five lines.
    QCOMPARE(v.rowCount(0), 6);
    QCOMPARE(v.row(0, 0), (QStringList{"F0", "F1", "F2"}));
    // The title's empty trailing cells leave nothing in the read-back row.
    QCOMPARE(v.row(0, 1), QStringList{QStringLiteral("部門銷售金額統計表")});
    // "  " trims to an empty first cell, which stays because later cells follow it.
    QCOMPARE(v.row(0, 2), (QStringList{"", "1,234", "33.33%"}));
    // Quotes and the comma go through unchanged, and " 001 " trims to "001".
    QCOMPARE(v.row(0, 3), (QStringList{quoted, "", "001"}));
    // The over-long text is cut at the 32,767-character limit.
    QCOMPARE(v.row(0, 4), QStringList{tooLong.left(32767)});
    // The fourth text lies past the column count of 3 and is dropped.
    QCOMPARE(v.row(0, 5), (QStringList{"合計", "12,345,678", "x"}));
    // amounts stay the printed texts, as in the classic export
    for (const char *cell : {"B3", "C3", "C4"})
        QCOMPARE(v.cell(cell)[u"type"].toString(), QStringLiteral("text"));

    // the classic export of the same lines, read by xlrd, has the same rows
    const QString classic = path(QStringLiteral("report.xls"));
    // Runs the classic .xls export on the same lines.
    QVERIFY(Save2XLS(lines, classic).ok());
    const test::XlsView x = test::readXls(classic, QStringLiteral("xlrd"));
    QCOMPARE(x.rowCount(0), v.rowCount(0));
    for (int r = 0; r < x.rowCount(0); ++r)
        QCOMPARE(v.row(0, r), x.row(0, r));
}

void TestXlsx::seventyThousandLinesStreamed() {
    // English grouping prints 1440 as "1,440", the way the reports print amounts.
    const QLocale english(QLocale::English);
    constexpr int kColumns = 12;
    QList<QStringList> lines;
    lines.reserve(70000);
    for (int i = 0; i < 70000; ++i) {
        QStringList line;
        line << QStringLiteral(" A%1 ").arg(i % 10, 3, 10, QLatin1Char('0'))
             << QStringLiteral("89/12/%1").arg(1 + i % 31, 2, 10, QLatin1Char('0'))
             << QString::number(100000 + i) << QStringLiteral("招牌紅燒牛肉麵（%1）").arg(i % 97)
             << QString::number(1 + i % 7) << english.toString(60 + i % 13 * 15)
             << english.toString((1 + i % 7) * (60 + i % 13 * 15))
             << QStringLiteral("部門%1").arg(i % 9)
             << (i % 5 == 0 ? QString() : QStringLiteral("外帶"))
             << QStringLiteral("%1%").arg(i % 100) << QStringLiteral("001")
             << QStringLiteral("備註 %1").arg(i);
        lines.append(line);
    }
    const QString file = path(QStringLiteral("lines.xlsx"));
    // The writer is used as begin, then one addRow per line, then finish, and each result is
    // checked.
    XlsxReportWriter writer;
    // No line count is given here, so begin has nothing to refuse on.
    QVERIFY(writer.begin(file, kColumns).ok());
    for (const QStringList &line : lines)
        QVERIFY(writer.addRow(line).ok());
    const xls::XlsResult result = writer.finish();
    QVERIFY2(result.ok(), qPrintable(result.error.description));

    // The file is checked through a SHA-256 of its read-back rows, compared with the digest of the
    // rows that expectedReportRows derives from the same lines.
    const test::XlsxDigest seen = test::digestXlsx(file);
    QCOMPARE(seen.sheetName, QStringLiteral("REPORT"));
    // 70,001 rows: the name row plus the 70,000 lines.
    QCOMPARE(seen.rowCount, 70001);
    QCOMPARE(seen.sha256, test::rowsDigest(expectedReportRows(lines, kColumns)));
}

void TestXlsx::refusedPastTheLastRow_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("refused");
    // A sheet has 1,048,576 rows and the column-name row takes one.
    QTest::newRow("whole report filling the sheet") << "whole" << 1048575 << 3 << false;
    // One more line would need row 1,048,577.
    QTest::newRow("whole report one line over") << "whole" << 1048576 << 3 << true;
    // 16,385 columns is one more than the sheet's 16,384.
    QTest::newRow("whole report too wide") << "whole" << 2 << 16385 << true;
    // The count goes to begin, which can refuse before any row is written.
    QTest::newRow("streamed, count told") << "told" << 1048576 << 3 << true;
    // Without a count, the refusal comes at the addRow that would pass the last row.
    QTest::newRow("streamed, count not told") << "untold" << 1048576 << 3 << true;
    QTest::newRow("streamed, count not told, filling") << "untold" << 1048575 << 3 << false;
}

void TestXlsx::refusedPastTheLastRow() {
    QFETCH(QString, how);
    QFETCH(int, lines);
    QFETCH(int, columns);
    QFETCH(bool, refused);
    // Empty lines write no cells: the count is what is checked, cheaply.
    const QString file = path(QStringLiteral("big.xlsx"));
    xls::XlsResult result;
    if (how == u"whole") {
        ExportRows rows;
        rows.columnCount = columns;
        // resize fills the list with empty lines, and only the last line gets a cell, so the
        // sheet's final row has content.
        rows.rows.resize(lines);
        rows.rows.last() = QStringList{QStringLiteral("last line")};
        result = Save2XLSX(rows, file);
    } else {
        XlsxReportWriter writer;
        // -1 is passed when the count is not told.
        result = writer.begin(file, columns, how == u"told" ? lines : -1);
        // The loop stops at the first failure, whether it came from begin or from addRow.
        for (int i = 0; result.ok() && i < lines; ++i) {
            result = writer.addRow({});
            // Index 1,048,575 is the 1,048,576th line, which together with the name row would need
            // row 1,048,577.
            if (!result.ok())
                QCOMPARE(i, 1048575); // the line that would go past the last row
        }
        // finish is called even after a refusal, and it must report the same status.
        const xls::XlsResult finished = writer.finish();
        if (result.ok())
            result = finished;
        else
            QCOMPARE(finished.status, result.status);
    }
    if (!refused) {
        QVERIFY2(result.ok(), qPrintable(result.error.description));
        QVERIFY(QFile::exists(file));
        return;
    }
    // The refusal message mentions saving as CSV and names the limit that was hit: 16,384 for too
    // many columns, 1,048,576 otherwise.
    QCOMPARE(result.status, Status::TooManyRows);
    QVERIFY2(result.message.contains(QStringLiteral("存檔CSV")), qPrintable(result.message));
    QVERIFY2(result.message.contains(columns > 16384 ? QStringLiteral("16384")
                                                     : QStringLiteral("1048576")),
             qPrintable(result.message));
    QVERIFY(!QFile::exists(file));
    // A refusal leaves the folder empty, with no partial file or other leftovers.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void TestXlsx::unwritableTarget_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    // Every case runs for both writers, the workbook and the report export.
    for (const char *writer : {"workbook", "report"}) {
        QTest::addRow("%s, folder missing", writer)
            << writer << "missing/out.xlsx" << int(Status::CannotOpen);
        // unwritableTarget creates "folder", so this target is a directory.
        QTest::addRow("%s, target is a folder", writer)
            << writer << "folder" << int(Status::CannotOpen);
#ifdef Q_OS_LINUX
        // /dev/full opens but every write to it fails for lack of space, so the status is Failed
        // rather than CannotOpen.
        QTest::addRow("%s, disk full", writer) << writer << "/dev/full" << int(Status::Failed);
#endif
    }
}

void TestXlsx::unwritableTarget() {
    QFETCH(QString, writer);
    QFETCH(QString, target);
    QFETCH(int, status);
    // Absolute targets such as /dev/full are used as they are; the others go into the test's
    // folder.
    const QString file = target.startsWith(u'/') ? target : path(target);
    // The folder is created for every row, so the listing below always contains it.
    QDir(m_dir->path()).mkdir(QStringLiteral("folder"));
    // The folder's contents before the write, used afterwards to show that the failure added
    // nothing.
    const QStringList before =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    ExportRows lines;
    lines.rows.append({QStringLiteral("a"), QStringLiteral("b")});
    const xls::XlsResult result =
        writer == u"workbook"
            ? xls::saveWorkbookXlsx(m_book, file, {blockChart(4, QStringLiteral("x"))})
            : Save2XLSX(lines, file);

    QCOMPARE(int(result.status), status);
    if (result.status == Status::CannotOpen)
        QCOMPARE(result.message, QStringLiteral("無法開啟輸出檔:") + file);
    // Every failure carries a description, whatever its status.
    QVERIFY(!result.error.description.isEmpty());
    // No temporary or partial file remains after a failure.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestXlsx::folderGoneBeforeFinish() {
    // The target is only created when the workbook is finished: a folder that disappears
    // meanwhile is a failure of finish.
    const QString folder = path(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(folder));
    XlsxReportWriter writer;
    // begin succeeds with a file inside the folder.
    QVERIFY(writer.begin(folder + QStringLiteral("/r.xlsx"), 2).ok());
    QVERIFY(writer.addRow({QStringLiteral("a"), QStringLiteral("b")}).ok());
    // The folder disappears after a row has been written but before finish.
    QVERIFY(QDir(folder).removeRecursively());
    const xls::XlsResult result = writer.finish();
    QCOMPARE(result.status, Status::CannotOpen);
    // The error number reports the missing path as errnum::kPathNotFound.
    QCOMPARE(result.error.number, errnum::kPathNotFound);
}

// The two .xlsx writers as outputs of a set: the workbook is put in place by the set's commit,
// together with the set's other file; a refusal takes no output of the set, and a failure or
// an output dropped unfinished fails the commit, leaving every file as it was.
void TestXlsx::outputsOfASet_data() {
    // Each row names a writer, how it ends, whether the set's commit succeeds, and the status the
    // writer returns.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<int>("status");
    const int ok = int(Status::Ok);
    QTest::newRow("report, finished") << "report"
                                      << "finished" << true << ok;
    // Dropped unfinished: the writer reports no error, yet the commit fails.
    QTest::newRow("report, dropped before finish") << "report"
                                                   << "dropped" << false << ok;
    // Refused at begin, the report takes no output, so the commit still puts other.txt in place
    // and r.xlsx stays as it was.
    QTest::newRow("report, too many lines") << "report"
                                            << "too many" << true << int(Status::TooManyRows);
    // The set already holds the target, so the report cannot open it a second time.
    QTest::newRow("report, target named twice") << "report"
                                                << "twice" << false << int(Status::CannotOpen);
    QTest::newRow("workbook, finished") << "workbook"
                                        << "finished" << true << ok;
    // The refused chart fails the whole commit, other.txt included.
    QTest::newRow("workbook, chart refused") << "workbook"
                                             << "refused chart" << false << int(Status::Failed);
}

void TestXlsx::outputsOfASet() {
    QFETCH(QString, writer);
    QFETCH(QString, ending);
    QFETCH(bool, committed);
    QFETCH(int, status);
    const QString target = path(QStringLiteral("r.xlsx"));
    const QString other = path(QStringLiteral("other.txt"));
    {
        // An earlier file at the target shows whether the commit replaced it; the enclosing block
        // closes the file before the writers run.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier report");
    }
    const QList<QStringList> lines = {{QStringLiteral("部門銷售金額統計表")},
                                      {QStringLiteral(" 飯類 "), QStringLiteral("1,234")}};
    platform::OutputFiles outputs;
    // The set's other output, put in place only by a successful commit.
    QVERIFY(outputs.write(other, "other"));
    xls::XlsResult result;
    if (writer == u"report") {
        if (ending == u"twice")
            QVERIFY(outputs.open(target));
        // The output is declared inside this branch, so in the dropped case it is destroyed
        // unfinished before the commit.
        XlsxReportOutput output(outputs, target);
        // Two columns, with the line count told; 1,048,576 lines is one too many, so begin refuses
        // it.
        result = output.begin(2, ending == u"too many" ? 1048576 : lines.size());
        for (qsizetype i = 0; result.ok() && i < lines.size(); ++i)
            result = output.addRow(lines.at(i));
        if (result.ok() && ending != u"dropped")
            result = output.finish();
    } else {
        xls::ColumnChart chart = blockChart(4, QStringLiteral("招牌牛肉麵"));
        if (ending == u"refused chart")
            chart.categories = QStringLiteral("B4:D5");
        // The workbook is written into the set instead of straight to the target.
        result = xls::writeWorkbookXlsx(m_book, outputs, target, {chart});
    }
    QCOMPARE(int(result.status), status);
    if (result.status == Status::CannotOpen)
        QCOMPARE(result.message, QStringLiteral("無法開啟輸出檔:") + target);
    // The commit either places every file of the set or none of them.
    QCOMPARE(outputs.commit(), committed);
    QCOMPARE(QFile::exists(other), committed);
    // nothing of the set is left beside the targets
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             committed ? (QStringList{"other.txt", "r.xlsx"}) : QStringList{"r.xlsx"});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The target changes only when the commit succeeded and the writer returned no refusal;
    // otherwise it still holds the earlier bytes.
    const bool replaced = committed && result.ok();
    if (!replaced) {
        QCOMPARE(file.readAll(), QByteArray("the earlier report"));
        return;
    }
    file.close();
    const XlsxView v = test::readXlsx(target);
    if (writer == u"report") {
        QCOMPARE(v.sheetNames(), QStringList{QStringLiteral("REPORT")});
        // Three rows: F0 and F1, the title, and the trimmed " 飯類 " line.
        QCOMPARE(v.rowCount(0), 3);
        QCOMPARE(v.row(0, 0), (QStringList{"F0", "F1"}));
        QCOMPARE(v.row(0, 1), QStringList{QStringLiteral("部門銷售金額統計表")});
        QCOMPARE(v.row(0, 2), (QStringList{QStringLiteral("飯類"), QStringLiteral("1,234")}));
    } else {
        // The workbook's rows match those of comparison.xlsx as read back in initTestCase.
        QCOMPARE(v.rowCount(0), m_view.rowCount(0));
        for (int r = 0; r < v.rowCount(0); ++r)
            QCOMPARE(v.row(0, r), m_view.row(0, r));
        QCOMPARE(v.charts().size(), 1);
        QCOMPARE(v.charts().at(0).toObject()[u"title"].toString(), QStringLiteral("招牌牛肉麵"));
    }
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestXlsx)
#include "tst_xlsx.moc"
