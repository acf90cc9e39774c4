// How a sheet prints: the print settings of both workbook formats as independent readers see
// them (xlrd and Gnumeric for .xls, openpyxl for .xlsx), the names given to sheets, and the
// reckoning of how many pages wide a sheet's columns print.

#include "XlsProbe.h"
#include "XlsxProbe.h"
#include "basMS_Excel/PageFit.h"
#include "basMS_Excel/Workbook.h"
#include "basMS_Excel/XlsFile.h"
#include "basMS_Excel/XlsxWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace krv;
using Span = xls::PageSetup::Span;

// Checks a sheet's print setup by writing one workbook to .xls and .xlsx in a temporary folder,
// reading each file back through the outside readers that the probe helpers wrap, and comparing
// their JSON with the setup. readBack takes its cases from readBack_data, where each row pairs a
// PageSetup with what xlrd and Gnumeric should report. defaultSheetHasNoPrintRecords checks the
// record types of an untouched sheet. sheetNames checks how free text becomes a unique sheet name,
// and pagesWide checks the page count and scale that fitToPagesWide settles on. Q_DECLARE_METATYPE
// lets PageSetup travel as a QTest data column.
Q_DECLARE_METATYPE(xls::PageSetup)

namespace {

// A sheet of 30 rows and 8 columns of figures with the setup.
void fill(xls::Workbook &book, const xls::PageSetup &setup) {
    xls::Worksheet &sheet = book.sheet(0);
    // Each cell holds r*10+c, so row 2, column 3 holds 23 and every cell differs.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 8; ++c)
            sheet.setNumber(r, c, r * 10 + c);
    // The setup is assigned whole, replacing whatever the sheet had.
    sheet.pageSetup() = setup;
}

// Serializes an array or object without whitespace so it compares as bytes; any other value goes
// through toObject and comes out as an empty object, {}.
QByteArray compact(const QJsonValue &value) {
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

class TestPageSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readBack_data();
    void readBack();
    void defaultSheetHasNoPrintRecords();
    void sheetNames_data();
    void sheetNames();
    void pagesWide_data();
    void pagesWide();
};

void TestPageSetup::readBack_data() {
    // The expected Gnumeric scale strings list keys alphabetically because QJsonObject keeps its
    // keys sorted, so compact output has that order.
    QTest::addColumn<xls::PageSetup>("setup");
    QTest::addColumn<QByteArray>("titleAreas"); // xlrd: [sheet, sheet+1, row, row+n, col, col+n]
    QTest::addColumn<QString>("gnumericScale");
    QTest::addColumn<QString>("gnumericFooter"); // left|middle|right

    xls::PageSetup portrait;
    portrait.scale = 75;
    portrait.repeatRows = Span{0, 0};
    portrait.footer = QStringLiteral("&L左邊&R第 &P 頁");
    portrait.rowBreaks = {10, 20};
    // Repeat rows Span{0,0} becomes one xlrd area: sheet 0 to 1, row 0 to 1, all 256 columns.
    QTest::newRow("portrait at 75 %, a title row, two breaks")
        << portrait << QByteArray("[[0,1,0,1,0,256]]")
        << R"({"percentage":"75","type":"percentage"})" << QStringLiteral("左邊||第 &[PAGE] 頁");

    xls::PageSetup wide;
    wide.landscape = true;
    wide.fitToPages = true;
    wide.fitWidth = 1;
    wide.fitHeight = 0;
    wide.acrossThenDown = true;
    wide.repeatRows = Span{0, 1};
    wide.repeatColumns = Span{0, 1};
    wide.footer = QStringLiteral("&C第 &P 頁，共 &N 頁");
    wide.margins.left = 0.5;
    wide.margins.right = 0.5;
    // xlrd lists the title-columns area first (every row, columns 0 to 2) and the title rows
    // second; fitHeight 0 reaches Gnumeric as rows "0".
    QTest::newRow("landscape, one page wide, title rows and columns")
        << wide << QByteArray("[[0,1,0,65536,0,2],[0,1,0,2,0,256]]")
        << R"({"cols":"1","rows":"0","type":"size_fit"})"
        << QStringLiteral("|第 &[PAGE] 頁，共 &[PAGES] 頁|");

    xls::PageSetup columns;
    columns.landscape = true;
    columns.fitToPages = true;
    columns.fitWidth = 2;
    columns.fitHeight = 3;
    columns.repeatColumns = Span{1, 1};
    columns.footer = QStringLiteral("&L&P/&N");
    // Span{1,1} is the second column alone, so its area runs from column 1 to 2 over every row.
    QTest::newRow("two pages wide and three tall, a title column")
        << columns << QByteArray("[[0,1,0,65536,1,2]]")
        << R"({"cols":"2","rows":"3","type":"size_fit"})" << QStringLiteral("&[PAGE]/&[PAGES]||");
}

// What the sheet says of its printing, both formats, as each independent reader reads it.
void TestPageSetup::readBack() {
    QFETCH(xls::PageSetup, setup);
    QFETCH(QByteArray, titleAreas);
    QFETCH(QString, gnumericScale);
    QFETCH(QString, gnumericFooter);
    QTemporaryDir dir;
    xls::Workbook book(QStringLiteral("報表"));
    fill(book, setup);
    const QString classic = dir.filePath(QStringLiteral("book.xls"));
    const QString modern = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(xls::saveWorkbook(book, classic).ok());
    QVERIFY(xls::saveWorkbookXlsx(book, modern).ok());

    const test::XlsView xlrd = test::readXls(classic, QStringLiteral("xlrd"));
    // xlrd must report no structural problem and exactly one name: the built-in Print_Titles,
    // scoped to the first sheet.
    QVERIFY(xlrd.structureProblems().isEmpty());
    QCOMPARE(xlrd.names().size(), 1);
    const QJsonObject titles = xlrd.names().at(0).toObject();
    QCOMPARE(titles[u"name"].toString(), QStringLiteral("Print_Titles"));
    QVERIFY(titles[u"builtin"].toBool());
    QCOMPARE(titles[u"scope"].toInt(), 0);
    QCOMPARE(compact(titles[u"areas"]), titleAreas);

    const QJsonObject gnumeric = test::readXls(classic, QStringLiteral("gnumeric")).print(0);
    QCOMPARE(gnumeric[u"orientation"].toString(),
             setup.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    QCOMPARE(gnumeric[u"paper"].toString(), QStringLiteral("iso_a4"));
    QCOMPARE(QString::fromUtf8(compact(gnumeric[u"scale"])), gnumericScale);
    QCOMPARE(gnumeric[u"order"].toString(),
             setup.acrossThenDown ? QStringLiteral("r_then_d") : QStringLiteral("d_then_r"));
    QCOMPARE(gnumeric[u"footer_left"].toString() + u'|' + gnumeric[u"footer"].toString() + u'|' +
                 gnumeric[u"footer_right"].toString(),
             gnumericFooter);
    // Gnumeric reports margins at 72 times the setup's value, so 0.5 reads as 36; top is left at
    // the PageSetup default in every row.
    QCOMPARE(gnumeric[u"margins"].toObject()[u"left"].toDouble(), setup.margins.left * 72);
    QCOMPARE(gnumeric[u"margins"].toObject()[u"top"].toDouble(), setup.margins.top * 72);
    // Built once and compared against both Gnumeric and openpyxl.
    QJsonArray breaks;
    for (const int row : setup.rowBreaks)
        breaks.append(row);
    QCOMPARE(gnumeric[u"row_breaks"].toArray(), breaks);

    const test::XlsxView xlsx = test::readXlsx(modern);
    QCOMPARE(xlsx.sheetNames(), QStringList{QStringLiteral("報表")});
    const QJsonObject openpyxl = xlsx.print(0);
    QCOMPARE(openpyxl[u"orientation"].toString(),
             setup.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    QCOMPARE(openpyxl[u"paper"].toInt(), 9);
    QCOMPARE(openpyxl[u"fit"].toBool(), setup.fitToPages);
    // openpyxl is checked for fit width and height only when fitting, otherwise for the scale
    // alone.
    if (setup.fitToPages) {
        QCOMPARE(openpyxl[u"fit_width"].toInt(), setup.fitWidth);
        QCOMPARE(openpyxl[u"fit_height"].toInt(), setup.fitHeight);
    } else {
        QCOMPARE(openpyxl[u"scale"].toInt(), setup.scale);
    }
    QCOMPARE(openpyxl[u"order"].toString(), setup.acrossThenDown ? QStringLiteral("overThenDown")
                                                                 : QStringLiteral("downThenOver"));
    // Builds the reference openpyxl gives for title spans: rows count from 1 and columns go by
    // letter from A, so rows Span{0,1} gives $1:$2 and columns Span{1,1} gives $B:$B. It covers
    // single-letter columns only, and an absent span gives an empty string, as openpyxl is
    // expected to report.
    const auto span = [](const std::optional<Span> &s, bool rows) -> QString {
        if (!s)
            return QString();
        const auto name = [&](int i) -> QString {
            return u'$' + (rows ? QString::number(i + 1) : QString(QChar(u'A' + i)));
        };
        return name(s->first) + u':' + name(s->last);
    };
    QCOMPARE(openpyxl[u"title_rows"].toString(), span(setup.repeatRows, true));
    QCOMPARE(openpyxl[u"title_cols"].toString(), span(setup.repeatColumns, false));
    QCOMPARE(openpyxl[u"row_breaks"].toArray(), breaks);
    QCOMPARE(openpyxl[u"margins"].toObject()[u"left"].toDouble(), setup.margins.left);
    // Only a centred footer is compared, minus its &C, which here means the second row alone.
    if (setup.footer.startsWith(u"&C"))
        QCOMPARE(openpyxl[u"footer"].toString(), setup.footer.mid(2));
}

// A sheet that says nothing of its printing gets no print records: the files the reports
// export stay as they were.
void TestPageSetup::defaultSheetHasNoPrintRecords() {
    QTemporaryDir dir;
    xls::Workbook book;
    fill(book, xls::PageSetup{});
    const QString path = dir.filePath(QStringLiteral("plain.xls"));
    QVERIFY(xls::saveWorkbook(book, path).ok());
    const QStringList types = test::readXls(path, QStringLiteral("xlrd")).recordTypes();
    // None of these record types may appear while the setup stays at its defaults.
    for (const char *type : {"0014", "0015", "0017", "0018", "001B", "0026", "00A1", "01AE"})
        QVERIFY2(!types.contains(QLatin1String(type)), type);
    QVERIFY(types.contains(QStringLiteral("0081"))); // WSBOOL, as always
}

void TestPageSetup::sheetNames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as it is") << QStringLiteral("排骨飯") << QStringList{"Sheet1"}
                              << QStringLiteral("排骨飯");
    QTest::newRow("characters a name cannot hold")
        << QStringLiteral("A/B: [大]?*\\") << QStringList{} << QStringLiteral("A_B_ _大____");
    QTest::newRow("apostrophes at the ends")
        << QStringLiteral("'O'Neil'") << QStringList{} << QStringLiteral("O'Neil");
    // Case is ignored in the clash, and the text keeps its own case with (2) appended.
    QTest::newRow("taken, without regard to case")
        << QStringLiteral("sheet1") << QStringList{"Sheet1"} << QStringLiteral("sheet1(2)");
    QTest::newRow("taken twice") << QStringLiteral("紅茶") << QStringList{"紅茶", "紅茶(2)"}
                                 << QStringLiteral("紅茶(3)");
    QTest::newRow("cut to 31 characters")
        << QString(40, u'麵') << QStringList{} << QString(31, u'麵');
    // The suffix must fit inside 31 characters, so the text is cut to 28 before (2) is added.
    QTest::newRow("cut, then numbered")
        << QString(40, u'麵') << QStringList{QString(31, u'麵')} << QString(28, u'麵') + "(2)";
    // Trimming spaces and end apostrophes leaves nothing, so the fallback Sheet is used.
    QTest::newRow("nothing left") << QStringLiteral("  ''  ") << QStringList{}
                                  << QStringLiteral("Sheet");
}

void TestPageSetup::sheetNames() {
    QFETCH(QString, text);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    const QString name = xls::sheetNameFor(text, taken);
    QCOMPARE(name, expected);
    // The workbook takes it.
    xls::Workbook book(QStringLiteral("Sheet1"));
    // The book already starts with Sheet1, so any spelling of it is skipped.
    for (const QString &other : taken)
        if (other.compare(QStringLiteral("Sheet1"), Qt::CaseInsensitive) != 0)
            book.addSheet(other);
    // The chosen name is added beside every taken one, so the workbook itself must accept it.
    book.addSheet(name);
}

void TestPageSetup::pagesWide_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("width"); // digits, every column
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("pages");
    QTest::addColumn<double>("scale");
    // A4 landscape between half-inch margins: 769.7 points; a column of 8 digits is 51.75.
    QTest::newRow("fits at full size") << 10 << 8.0 << true << 1 << 1.0;
    // 20 columns of 51.75 make 1035 points; 769.68/1035 ≈ 0.744 stays above 0.6, so one page is
    // enough.
    QTest::newRow("one page wide, smaller") << 20 << 8.0 << true << 1 << 769.68 / 1035.0;
    // One page would give 769.68/1552.5 ≈ 0.50, below 0.6. On two pages the title column prints
    // twice, adding 51.75, so the scale is 1539.36/1604.25 ≈ 0.96.
    QTest::newRow("too small on one page: two")
        << 30 << 8.0 << true << 2 << 2 * 769.68 / (1552.5 + 51.75);
    // Portrait gives 523.44 points per page, and two pages give 1046.88/1604.25 ≈ 0.65, which
    // passes.
    QTest::newRow("portrait: two pages wide")
        << 30 << 8.0 << false << 2 << 2 * 523.44 / (1552.5 + 51.75);
    // Two pages would give 1046.88/2380.5 ≈ 0.44. Three pages repeat the title column twice more,
    // giving 1570.32/2432.25 ≈ 0.65.
    QTest::newRow("portrait, more columns: three")
        << 45 << 8.0 << false << 3 << 3 * 523.44 / (2328.75 + 2 * 51.75);
    // At 255 digits the one column is 1533.75 points, and 0.50 falls below 60 %, yet a single
    // column cannot be split, so the page count stays 1.
    QTest::newRow("one column wider than a readable page")
        << 1 << 255.0 << true << 1 << 769.68 / 1533.75;
}

// Columns fitted to as few pages wide as keep them at 60 % of their size or more, the title
// column printed on every page.
void TestPageSetup::pagesWide() {
    QFETCH(int, columns);
    QFETCH(double, width);
    QFETCH(bool, landscape);
    QFETCH(int, pages);
    QFETCH(double, scale);
    xls::Workbook book;
    xls::Worksheet &sheet = book.sheet(0);
    for (int c = 0; c < columns; ++c)
        sheet.setColumnWidth(c, width);
    sheet.pageSetup().landscape = landscape;
    sheet.pageSetup().margins.left = 0.5;
    sheet.pageSetup().margins.right = 0.5;
    // Column 0 repeats on every page, which is why each extra page adds one column's width to what
    // must fit.
    sheet.pageSetup().repeatColumns = Span{0, 0};
    // 60 is the least scale, in percent, the test accepts before a further page wide is expected.
    const double fitted = xls::fitToPagesWide(sheet, columns, 60);
    QVERIFY(sheet.pageSetup().fitToPages);
    QCOMPARE(sheet.pageSetup().fitWidth, pages);
    // Only the width is fitted; a height of 0 leaves the page count down the sheet free.
    QCOMPARE(sheet.pageSetup().fitHeight, 0);
    QVERIFY2(qAbs(fitted - scale) < 0.001, qPrintable(QString::number(fitted)));
}

QTEST_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
