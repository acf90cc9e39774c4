// The spreadsheet operations: addresses, typed entry, and the formatting they leave in a saved
// workbook as two independent readers see it.

#include "XlsProbe.h"
#include "basMS_Excel/TypedEntry.h"
#include "basMS_Excel/Workbook.h"
#include "basMS_Excel/basMS_Excel.h"
#include "common/TestSupport.h"
#include "platform/ProcessDetect.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <limits>

using namespace krv;
using krv::test::addReaderRows;
using krv::test::readXls;
using krv::test::XlsView;

namespace {
// Fills the sheet as the comparison does: grid row g, column c into sheet row g + 2, column
// c + 1, then the block formatting and the title, for one item and one store (columns A..C).
void buildComparison(UserInterface &ui, xls::Workbook &book, const QList<QStringList> &grid) {
    // The grid goes into the first sheet; the range operations below refer to it by A1-style
    // addresses.
    xls::Worksheet &sheet = book.sheet(0);
    for (int g = 0; g < grid.size(); ++g)
        for (int c = 0; c < grid.at(g).size(); ++c)
            sheet.enterAsTyped(g + 1, c, grid.at(g).at(c));
    // R is the number of grid rows, 6 for kGrid, so the block spans sheet rows h = 4 to h + R - 1
    // = 9.
    const int R = static_cast<int>(grid.size());
    const QString L = QStringLiteral("C");
    // Grid row 2 (the store header) lands in sheet row 2 + 2 = 4.
    const int h = 4;
    const auto at = [](const QString &col, int row) -> QString {
        return col + QString::number(row);
    };
    // Fits widths over A4:C9 only, so the long labels above the block do not widen the columns.
    basMS_Excel_AutoFit(ui, book, at("A", h), at(L, h + R - 1));
    // Style kinds 1, 2 and 3 are applied to the header, labels and values. comparisonWorkbook
    // reads them back as centre, left and right.
    basMS_Excel_SetTextStyle(ui, book, at("A", h), at(L, h), false, 12, 1);
    basMS_Excel_SetTextStyle(ui, book, at("A", h + 1), at("A", h + R - 1), false, 12, 2);
    basMS_Excel_SetTextStyle(ui, book, at("B", h + 1), at(L, h + R - 1), false, 12, 3);
    // Four outlines: the header A4:C4, the labels A4:A7, the values B5:C7 and the last row A7:C7.
    // h + 3 = 7 is the last grid row.
    basMS_Excel_DrawGrid(ui, book, at("A", h), at(L, h));
    basMS_Excel_DrawGrid(ui, book, at("A", h), at("A", h + 3));
    basMS_Excel_DrawGrid(ui, book, at("B", h + 1), at(L, h + 3));
    basMS_Excel_DrawGrid(ui, book, at("A", h + 3), at(L, h + 3));
    // Colour indices 37 and 35 read back as the fills 99CCFF and CCFFCC in comparisonWorkbook.
    basMS_Excel_DrawColor(ui, book, at("A", h), at(L, h), 37);
    basMS_Excel_DrawColor(ui, book, at("A", h + 1), at("A", h + 3), 35);
    // The last cell C1 gives a title merged over A1:C1, with colour 36 read back as FFFF99.
    basMS_Excel_PrintTitle(ui, book, at(L, 1), QStringLiteral("期間單品銷售比較表"), 36);
}

// Six rows placed at sheet rows 2 to 7; amounts and percents are typed, and the store code "001"
// stays text.
const QList<QStringList> kGrid = {
    {QStringLiteral("類型：依金額統計"), QString(), QString()},
    {QStringLiteral("單品：招牌牛肉麵"), QString(), QString()},
    {QString(), QStringLiteral("001"), QStringLiteral("合計")},
    {QStringLiteral("89/12/01~89/12/31"), QStringLiteral("1,234"), QStringLiteral("1,234")},
    {QStringLiteral("89/11/01~89/11/30"), QStringLiteral("3,702"), QStringLiteral("3,702")},
    {QStringLiteral("差異數"), QStringLiteral("33.33%"), QStringLiteral("33.33%")},
};
} // namespace

// Tests for addresses, typed entry, number formats, the range operations and the session and
// process helpers.
class TestOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void getPosition_data();
    void getPosition();
    void typedEntry_data();
    void typedEntry();
    void typedEntryFormAsThePatternReadsIt();
    void typedEntryValueIsTheConversionsToTheBit();
    void typedNumbersFormatTheirOwnCells();
    void groupedFiguresReadAsTheLocaleWritesThem();
    void displayUnitsCountCharacters_data();
    void displayUnitsCountCharacters();
    void numbersReadBackExactly_data() { addReaderRows(); }
    void numbersReadBackExactly();
    void comparisonWorkbook_data() { addReaderRows(); }
    void comparisonWorkbook();
    void drawGridSingleCell_data() { addReaderRows(); }
    void drawGridSingleCell();
    void setTextStyleKindZeroKeepsAlignment();
    void printTitleRange_data();
    void printTitleRange();
    void failuresAreReportedWithTheirTag();
    void sessionStartsAndEnds();
    void detectsSpreadsheetProcesses_data();
    void detectsSpreadsheetProcesses();
    void detectsARunningProcess();

private:
    // Shared by all test functions (no init), so each test uses its own file name.
    QTemporaryDir m_dir;
    // Where the operations of the tests that record nothing tell of failures.
    ConsoleUserInterface m_console;
};

void TestOperations::getPosition_data() {
    QTest::addColumn<long long>("row");
    QTest::addColumn<long long>("column");
    QTest::addColumn<QString>("address");
    // A row or column below 1 has no address and gives an empty string.
    QTest::newRow("row 0") << 0LL << 1LL << QString();
    QTest::newRow("column 0") << 1LL << 0LL << QString();
    QTest::newRow("negative") << -3LL << 5LL << QString();
    QTest::newRow("A1") << 1LL << 1LL << QStringLiteral("A1");
    QTest::newRow("26") << 1LL << 26LL << QStringLiteral("Z1");
    // Column 27 = 1 × 26 + 1, giving AA.
    QTest::newRow("27") << 2LL << 27LL << QStringLiteral("AA2");
    QTest::newRow("51") << 3LL << 51LL << QStringLiteral("AY3");
    QTest::newRow("52") << 4LL << 52LL << QStringLiteral("AZ4");
    QTest::newRow("53") << 5LL << 53LL << QStringLiteral("BA5");
    // 702 = 26 × 26 + 26 is ZZ, the last two-letter column; 703 is the first with three letters.
    QTest::newRow("702") << 10LL << 702LL << QStringLiteral("ZZ10");
    QTest::newRow("703") << 11LL << 703LL << QStringLiteral("AAA11");
    QTest::newRow("last cell") << 65536LL << 256LL << QStringLiteral("IV65536");
}

void TestOperations::getPosition() {
    QFETCH(long long, row);
    QFETCH(long long, column);
    QFETCH(QString, address);
    // Row and column are 1-based, unlike the 0-based Worksheet calls.
    QCOMPARE(basMS_Excel_GetPosition(m_console, row, column), address);
}

void TestOperations::typedEntry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    const QString general = QStringLiteral("General");
    QTest::newRow("thousands") << "1,234" << true << 1234.0 << "#,##0";
    QTest::newRow("thousands with decimals") << "12,345.50" << true << 12345.5 << "#,##0.00";
    // A percent is divided by 100, and its decimals set the format: "33.33%" gives 0.3333 with
    // 0.00%.
    QTest::newRow("percent with decimals") << "33.33%" << true << 0.3333 << "0.00%";
    QTest::newRow("percent") << "150%" << true << 1.5 << "0%";
    QTest::newRow("negative percent") << "-12.25%" << true << -0.1225 << "0.00%";
    QTest::newRow("plain") << "12.5" << true << 12.5 << general;
    QTest::newRow("zero") << "0" << true << 0.0 << general;
    QTest::newRow("negative") << "-42" << true << -42.0 << general;
    // Spaces around the text are ignored; the round trip below compares with the trimmed text.
    QTest::newRow("spaces around") << " 7 " << true << 7.0 << general;
    // A leading zero before more digits marks a code, kept as text.
    QTest::newRow("store id") << "001" << false << 0.0 << general;
    // Groups after a comma must have exactly three digits.
    QTest::newRow("bad grouping") << "12,34" << false << 0.0 << general;
    QTest::newRow("date") << "89/12/12" << false << 0.0 << general;
    QTest::newRow("period") << "89/12/01~89/12/31" << false << 0.0 << general;
    // Exponents, date-like texts and full-width digits are not typed numbers.
    QTest::newRow("exponent") << "1e5" << false << 0.0 << general;
    QTest::newRow("full-width digits") << "１２" << false << 0.0 << general;
    QTest::newRow("sign only") << "-" << false << 0.0 << general;
    QTest::newRow("empty") << "" << false << 0.0 << general;
}

void TestOperations::typedEntry() {
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    QFETCH(QString, format);
    const xls::TypedEntry entry = xls::readAsTyped(text);
    QCOMPARE(entry.isNumber, isNumber);
    if (isNumber) {
        QCOMPARE(entry.value, value);
        QCOMPARE(entry.numberFormat, format);
        // Formatting the value with the chosen format gives back the trimmed input: 1234 with
        // #,##0 gives "1,234".
        QCOMPARE(xls::formatNumber(entry.value, entry.numberFormat), text.trimmed());
    }
}

void TestOperations::typedEntryFormAsThePatternReadsIt() {
    // The form of a typed number written as a pattern, against every text of up to five
    // characters from the characters that matter to it: a number where the pattern matches
    // with some digit, the value of its digits with the grouping commas left out.
    static const QRegularExpression form(
        QStringLiteral(R"(^([+-]?)([0-9]{1,3}(?:,[0-9]{3})+|[0-9]*)(?:\.([0-9]+))?(%?)$)"));
    // Sign, comma, point, percent and two digits are enough to produce every case the pattern
    // tells apart.
    const QString alphabet = QStringLiteral("-,.%01");
    QStringList texts = test::everyText(alphabet, 5);
    // Longer cases the alphabet cannot reach: a sign with groups and a percent, bad groupings, and
    // U+3000 or tab around a number.
    texts << QStringLiteral("+1,000,000.25%") << QStringLiteral("1,0000")
          << QStringLiteral("1,000,") << QStringLiteral("1234,567")
          << QStringLiteral("\u3000 12.50 \t");
    for (const QString &text : std::as_const(texts)) {
        const QRegularExpressionMatch m = form.match(text.trimmed());
        // There must be digits before or after the point, so ".", "%" or "-" alone are not
        // numbers.
        const bool digits = m.hasMatch() && !(m.captured(2).isEmpty() && m.captured(3).isEmpty());
        // An integer part of two or more characters starting with 0, such as "01" or "0,000", is a
        // code, not a number.
        const bool code = m.hasMatch() && m.captured(2).size() > 1 && m.captured(2).startsWith('0');
        const xls::TypedEntry entry = xls::readAsTyped(text);
        // The entry must be a number exactly when the pattern says so; any other result fails with
        // the text.
        if (entry.isNumber != (digits && !code))
            QFAIL(qPrintable(QStringLiteral("\"%1\"").arg(text)));
        if (!entry.isNumber)
            continue;
        // Builds a plain decimal to compare against: commas are removed and a missing integer part
        // becomes 0, so "-.5" becomes "-0.5".
        QString plain =
            m.captured(1) +
            (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2).remove(',')) +
            (m.captured(3).isEmpty() ? QString() : '.' + m.captured(3));
        const double value = plain.toDouble() / (m.captured(4).isEmpty() ? 1.0 : 100.0);
        // A relative tolerance of 1e-12, since this test checks the form; bit-exact values are the
        // next test's subject.
        if (qAbs(entry.value - value) > 1e-12 * qMax(1.0, qAbs(value)))
            QFAIL(qPrintable(QStringLiteral("\"%1\" reads %2").arg(text).arg(entry.value)));
    }
}

void TestOperations::typedEntryValueIsTheConversionsToTheBit() {
    // A typed number's value is the C locale's conversion of its digits, the percent an exact
    // decimal shift: compared bit for bit (a zero keeps its sign) over short texts and over
    // every digit count around the fifteen a double holds.
    QStringList texts = test::everyText(QStringLiteral("-.%079"), 5);
    // Every prefix length from 1 to 19 digits, with the point at each position or none (point ==
    // digits), with three signs and with or without a percent.
    for (int digits = 1; digits <= 19; ++digits)
        for (int point = 0; point <= digits; ++point)
            for (const char *body :
                 {"9876543219876543219", "1000000000000000051", "3141592653589793238",
                  "9999999999999999999", "0000000000000000003"}) {
                QString number = QString::fromLatin1(body).left(digits);
                if (point < digits)
                    number.insert(point, u'.');
                for (const QString &sign : {QString(), QStringLiteral("-"), QStringLiteral("+")})
                    for (const QString &percent : {QString(), QStringLiteral("%")})
                        texts << sign + number + percent;
            }
    texts << QStringLiteral("1,234,567,890,123.45") << QStringLiteral("-999,999,999,999,999%")
          << QStringLiteral("0.1") << QStringLiteral("0.3%") << QStringLiteral("-0%");
    int numbers = 0;
    for (const QString &text : std::as_const(texts)) {
        const xls::TypedEntry entry = xls::readAsTyped(text);
        if (!entry.isNumber)
            continue;
        ++numbers;
        QString plain = text.trimmed().remove(u',');
        const bool percent = plain.endsWith(u'%');
        if (percent)
            plain.chop(1);
        // A 0 goes before a leading point so QLocale can read it: ".5" gives "0.5" and "+.5" gives
        // "+0.5".
        if (plain.startsWith(u'.') || plain.startsWith(QStringLiteral("-.")) ||
            plain.startsWith(QStringLiteral("+.")))
            plain.insert(plain.indexOf(u'.'), u'0');
        bool ok = false;
        const double expected =
            QLocale::c().toDouble(plain + (percent ? QStringLiteral("e-2") : QString()), &ok);
        // memcmp compares the bits, so -0.0 differs from 0.0 and any difference in the last bit
        // fails.
        if (!ok || std::memcmp(&entry.value, &expected, sizeof expected) != 0)
            QFAIL(qPrintable(QStringLiteral("\"%1\" reads %2, the conversion %3")
                                 .arg(text)
                                 .arg(entry.value, 0, 'g', 17)
                                 .arg(expected, 0, 'g', 17)));
    }
    // Makes sure the generated texts really produce over a thousand typed numbers, so the loop
    // cannot pass by skipping them all.
    QVERIFY(numbers > 1000);
}

void TestOperations::groupedFiguresReadAsTheLocaleWritesThem() {
    // Figures in the grouped formats read as the C locale with its group separators writes
    // them: signs, zeros that keep their sign, halves, every digit count, the largest and the
    // non-finite values.
    QLocale locale = QLocale::c();
    // QLocale::c() omits group separators by default; clearing the options makes it write "1,234".
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QList<double> values = {0.0,
                            -0.0,
                            -0.4,
                            0.5,
                            -0.5,
                            1.5,
                            2.675,
                            -0.004,
                            999.995,
                            1e21,
                            -1e300,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    // Each power of ten up to 1e17, with its neighbours and a value with many digits, each also
    // negated.
    for (double v = 1.0; v < 1e18; v *= 10.0)
        for (const double x : {v, v - 1.0, v + 0.25, v * 1.2345678901234})
            values << x << -x;
    for (const double value : std::as_const(values))
        for (const int decimals : {0, 2}) {
            const QString format =
                decimals == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
            // Includes NaN and the infinities, so formatNumber must write them as the locale does.
            QCOMPARE(xls::formatNumber(value, format), locale.toString(value, 'f', decimals));
        }
}

void TestOperations::typedNumbersFormatTheirOwnCells() {
    // Typed numbers side by side, on plain cells, on bold cells and on a cell with a format of
    // its own: each General cell gets its typed format and keeps the rest of its style, a
    // format already there stays, and a style with a format is one style however often typed.
    xls::Workbook book;
    xls::Worksheet &sheet = book.sheet(0);
    const QStringList texts = {"1,234", "50%", "1,234.50", "12.5%", "7", "1,234", "50%"};
    const QStringList formats = {"#,##0", "0%", "#,##0.00", "0.00%", "General", "#,##0", "0%"};
    xls::CellStyle bold;
    bold.font.bold = true;
    xls::CellStyle fixed;
    fixed.numberFormat = QStringLiteral("0.00");
    for (int c = 0; c < texts.size(); ++c) {
        // Row 1 is bold and row 2 has a number format of its own before the typing; row 0 stays at
        // the default style.
        sheet.setStyle(1, c, bold);
        sheet.setStyle(2, c, fixed);
        for (int r = 0; r < 3; ++r)
            sheet.enterAsTyped(r, c, texts.at(c));
    }
    for (int c = 0; c < texts.size(); ++c) {
        QCOMPARE(sheet.style(0, c).numberFormat, formats.at(c));
        QVERIFY(!sheet.style(0, c).font.bold);
        QCOMPARE(sheet.style(1, c).numberFormat, formats.at(c));
        QVERIFY(sheet.style(1, c).font.bold);
        QCOMPARE(sheet.style(2, c).numberFormat, QStringLiteral("0.00"));
    }
    // Typing the same text twice gives the same style index, not a new style.
    QCOMPARE(sheet.cell(0, 5)->style, sheet.cell(0, 0)->style);
    QCOMPARE(sheet.cell(1, 6)->style, sheet.cell(1, 1)->style);
    // The default, bold and fixed styles, and four formats on each of the first two.
    QCOMPARE(book.styleCount(), 3 + 4 + 4);
}

void TestOperations::displayUnitsCountCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("latin") << QStringLiteral("A01 x") << 5;
    // Each of the five wide characters counts as two units.
    QTest::newRow("wide") << QStringLiteral("單品：排骨") << 10;
    QTest::newRow("half-width katakana") << QStringLiteral("ｱｲ") << 2;
    // A wide character outside the basic plane counts as two, although it is one surrogate pair;
    // the "a" adds one.
    QTest::newRow("wide beyond the basic plane") << QStringLiteral("\U00020000a") << 3;
    QTest::newRow("narrow beyond the basic plane") << QStringLiteral("\U0001F600") << 1;
    // Each unpaired surrogate counts as one unit, like the "a" between them.
    QTest::newRow("lone surrogates") << (QString(QChar(0xD840)) + u'a' + QChar(0xDC00)) << 3;
}

void TestOperations::displayUnitsCountCharacters() {
    QFETCH(QString, text);
    QFETCH(int, units);
    QCOMPARE(xls::displayUnits(text), units);
}

void TestOperations::numbersReadBackExactly() {
    // integers, hundredths and other numbers take different record forms
    QFETCH(QString, reader);
    // Whole numbers, hundredths and other fractions, including large and negative values.
    const QList<double> values = {0,          -42,        1234,          0.5,        12.34,
                                  -0.125,     1e10,       0.3333,        536870911,  536870912,
                                  -536870912, -536870913, 123456789.123, 5368709.11, 1.0 / 3.0};
    xls::Workbook book;
    // One value per row in column A, so row i holds values[i].
    for (int i = 0; i < values.size(); ++i)
        book.sheet(0).setNumber(i, 0, values.at(i));
    const QString path = m_dir.filePath(QStringLiteral("numbers.xls"));
    book.saveAs(path);
    const XlsView v = readXls(path, reader);
    QCOMPARE(v.rowCount(0), values.size());
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(v.row(0, i).value(0).toDouble(), values.at(i));
}

void TestOperations::comparisonWorkbook() {
    QFETCH(QString, reader);
    krv::test::RecordingUi recorder;
    xls::Workbook book;
    buildComparison(recorder, book, kGrid);
    // RecordingUi collects the error boxes; an empty list means every operation in buildComparison
    // succeeded.
    QVERIFY2(recorder.boxes.isEmpty(), "no operation may fail");
    const QString path = m_dir.filePath(QStringLiteral("compare.xls"));
    book.saveAs(path);

    const QStringList refs = {"A1", "B1", "A2", "A4", "B4", "C4", "A5", "B5",
                              "C5", "A6", "B6", "A7", "B7", "C7", "A9", "C9"};
    const XlsView v = readXls(path, reader, refs);
    QCOMPARE(v.structureProblems(), QStringList());
    // The only merge is the title over A1:C1.
    QCOMPARE(v.merged(0), QStringList{QStringLiteral("A1:C1")});

    // the title
    const QJsonObject a1 = v.cell(QStringLiteral("A1"));
    QCOMPARE(a1[u"value"].toString(), QStringLiteral("期間單品銷售比較表"));
    QVERIFY(a1[u"bold"].toBool());
    QCOMPARE(a1[u"size"].toDouble(), 16.0);
    QCOMPARE(a1[u"fill"].toString(), QStringLiteral("FFFF99"));
    QCOMPARE(a1[u"halign"].toString(), QStringLiteral("center"));
    QCOMPARE(a1[u"valign"].toString(), QStringLiteral("bottom"));
    // The title has a double bottom line and no other edges.
    QCOMPARE(v.border("A1", "bottom"), QStringLiteral("double"));
    // automatic colour (gnumeric shows it as black)
    QVERIFY(
        QStringList({"auto", "000000"}).contains(a1[u"bottom"].toObject()[u"colour"].toString()));
    for (const char *edge : {"left", "top", "right"})
        QCOMPARE(v.border("A1", edge), QStringLiteral("none"));
    QCOMPARE(a1[u"diagonal"].toString(), QStringLiteral("none"));
    // the merged neighbour looks the same, so the line runs under the whole title
    QCOMPARE(v.border("B1", "bottom"), QStringLiteral("double"));
    QCOMPARE(v.cell("B1")[u"fill"].toString(), QStringLiteral("FFFF99"));

    // the rows above the block keep the default font
    QCOMPARE(v.cell("A2")[u"value"].toString(), QStringLiteral("類型：依金額統計"));
    QVERIFY(!v.cell("A2")[u"bold"].toBool());
    // A2 is outside every styled range and keeps the default size of 12.
    QCOMPARE(v.cell("A2")[u"size"].toDouble(), 12.0);

    // the store header row h = 4
    for (const char *ref : {"A4", "B4", "C4"}) {
        const QJsonObject c = v.cell(ref);
        QCOMPARE(c[u"fill"].toString(), QStringLiteral("99CCFF"));
        QCOMPARE(c[u"halign"].toString(), QStringLiteral("center"));
        QCOMPARE(c[u"size"].toDouble(), 12.0);
        QVERIFY(!c[u"bold"].toBool());
        // The header row has a medium line above and below each cell, but sides only at the outer
        // ends, A4 left and C4 right.
        QCOMPARE(v.border(ref, "top"), QStringLiteral("medium"));
        QCOMPARE(v.border(ref, "bottom"), QStringLiteral("medium"));
    }
    QCOMPARE(v.border("A4", "left"), QStringLiteral("medium"));
    QCOMPARE(v.border("B4", "left"), QStringLiteral("none"));
    QCOMPARE(v.border("B4", "right"), QStringLiteral("none"));
    QCOMPARE(v.border("C4", "right"), QStringLiteral("medium"));
    // "001" typed into B4 stays text.
    QCOMPARE(v.cell("B4")[u"type"].toString(), QStringLiteral("text"));
    QCOMPARE(v.cell("B4")[u"value"].toString(), QStringLiteral("001"));

    // the period labels: left, light green, outlined on the left
    for (const char *ref : {"A5", "A6", "A7"}) {
        QCOMPARE(v.cell(ref)[u"fill"].toString(), QStringLiteral("CCFFCC"));
        QCOMPARE(v.cell(ref)[u"halign"].toString(), QStringLiteral("left"));
        QCOMPARE(v.border(ref, "left"), QStringLiteral("medium"));
    }
    QCOMPARE(v.border("A5", "bottom"), QStringLiteral("none"));
    // The label outline A4:A7 closes at A7's bottom, not between the labels.
    QCOMPARE(v.border("A7", "bottom"), QStringLiteral("medium"));

    // the values: numbers, right-aligned, outlined as a block
    const QJsonObject b5 = v.cell("B5");
    QCOMPARE(b5[u"type"].toString(), QStringLiteral("number"));
    // "1,234" was typed in, so the stored value is 1234 with the #,##0 format.
    QCOMPARE(b5[u"value"].toString(), QStringLiteral("1234"));
    QCOMPARE(b5[u"format"].toString(), QStringLiteral("#,##0"));
    QCOMPARE(b5[u"halign"].toString(), QStringLiteral("right"));
    // No fill, so the reader reports no fill key and the value is undefined.
    QCOMPARE(b5[u"fill"], QJsonValue());
    QCOMPARE(v.border("B5", "top"), QStringLiteral("medium"));
    QCOMPARE(v.border("B5", "left"), QStringLiteral("medium"));
    QCOMPARE(v.border("C5", "right"), QStringLiteral("medium"));
    // Only the outline of B5:C7 is drawn, so the interior edges have no lines.
    QCOMPARE(v.border("B6", "top"), QStringLiteral("none"));
    const QJsonObject b7 = v.cell("B7");
    QCOMPARE(b7[u"type"].toString(), QStringLiteral("number"));
    // "33.33%" is stored as 0.3333 with the 0.00% format.
    QCOMPARE(b7[u"value"].toString().toDouble(), 0.3333);
    QCOMPARE(b7[u"format"].toString(), QStringLiteral("0.00%"));
    QCOMPARE(v.border("B7", "bottom"), QStringLiteral("medium"));
    QCOMPARE(v.border("C7", "right"), QStringLiteral("medium"));
    QCOMPARE(v.border("C7", "bottom"), QStringLiteral("medium"));

    // past the written rows the ranges still format the empty cells
    QCOMPARE(v.cell("A9")[u"halign"].toString(), QStringLiteral("left"));
    QCOMPARE(v.cell("C9")[u"halign"].toString(), QStringLiteral("right"));
    // C9 lies outside the outlined block B5:C7.
    QCOMPARE(v.border("C9", "right"), QStringLiteral("none"));

    // fitted widths: the Chinese period labels are wider than the amounts
    QVERIFY(v.width(0, "A") > v.width(0, "B"));
    QVERIFY(v.width(0, "B") > 0);
}

void TestOperations::drawGridSingleCell() {
    QFETCH(QString, reader);
    xls::Workbook book;
    // Row 1, column 1 in 0-based terms is B2.
    book.sheet(0).setText(1, 1, QStringLiteral("格"));
    // a diagonal drawn earlier goes away
    book.sheet(0).formatRange(xls::CellRange::single(1, 1), [](xls::CellStyle &s) {
        s.diagonalDown = {xls::LineStyle::Thin, xls::kAutomaticColor};
    });
    // With only one address the range is that one cell, which gets all four edges and loses its
    // diagonal.
    basMS_Excel_DrawGrid(m_console, book, QStringLiteral("B2"));
    const QString path = m_dir.filePath(QStringLiteral("single.xls"));
    book.saveAs(path);
    const XlsView v = readXls(path, reader, {"B2", "C2", "B3"});
    for (const char *edge : {"left", "top", "bottom", "right"})
        QCOMPARE(v.border("B2", edge), QStringLiteral("medium"));
    QCOMPARE(v.cell("B2")[u"diagonal"].toString(), QStringLiteral("none"));
    // The neighbours' shared edges stay without lines; the line belongs only to B2's style.
    QCOMPARE(v.border("C2", "left"), QStringLiteral("none"));
    QCOMPARE(v.border("B3", "top"), QStringLiteral("none"));
}

void TestOperations::setTextStyleKindZeroKeepsAlignment() {
    xls::Workbook book;
    // Kind 3 sets right alignment first; the second call with kind 0 changes bold and size but not
    // the alignment.
    basMS_Excel_SetTextStyle(m_console, book, QStringLiteral("A1"), QStringLiteral("B2"), false, 10,
                             3);
    basMS_Excel_SetTextStyle(m_console, book, QStringLiteral("A1"), QStringLiteral("B2"), true, 14,
                             0);
    const xls::CellStyle &s = book.sheet(0).style(1, 1);
    QCOMPARE(s.hAlign, xls::HAlign::Right);
    QVERIFY(s.font.bold);
    QCOMPARE(s.font.size, 14.0);
    // C3 lies outside A1:B2 and keeps the default size of 12.
    QCOMPARE(book.sheet(0).style(2, 2).font.size, 12.0); // outside the range
}

void TestOperations::printTitleRange_data() {
    QTest::addColumn<QVariant>("lastCell");
    QTest::addColumn<QString>("merged");
    QTest::newRow("column number") << QVariant(5) << QStringLiteral("A1:E1");
    QTest::newRow("address") << QVariant(QStringLiteral("E1")) << QStringLiteral("A1:E1");
    // A text made only of digits is taken as a column number, so "3" gives A1:C1.
    QTest::newRow("number as text") << QVariant(QStringLiteral("3")) << QStringLiteral("A1:C1");
    // Column 27 gives AA, as in getPosition.
    QTest::newRow("column 27") << QVariant(27) << QStringLiteral("A1:AA1");
}

void TestOperations::printTitleRange() {
    QFETCH(QVariant, lastCell);
    QFETCH(QString, merged);
    krv::test::RecordingUi recorder;
    xls::Workbook book;
    // B1 falls inside the merge and is cleared by it.
    book.sheet(0).setText(0, 1, QStringLiteral("lost in the merge"));
    basMS_Excel_PrintTitle(recorder, book, lastCell, QStringLiteral("標題"));
    QVERIFY(recorder.boxes.isEmpty());
    const xls::Worksheet &sheet = book.sheet(0);
    QCOMPARE(sheet.merges().size(), 1);
    QCOMPARE(xls::rangeAddress(sheet.merges().first()), merged);
    QCOMPARE(sheet.text(0, 0), QStringLiteral("標題"));
    QCOMPARE(sheet.text(0, 1), QString());
    QCOMPARE(sheet.style(0, 0).fill, xls::Fill::None); // no colour given: no fill
    // a second title over the same row replaces the merge
    basMS_Excel_PrintTitle(recorder, book, 2, QStringLiteral("短"), 35);
    QCOMPARE(sheet.merges().size(), 1);
    QCOMPARE(xls::rangeAddress(sheet.merges().first()), QStringLiteral("A1:B1"));
    QCOMPARE(sheet.style(0, 0).fillColor, 35);
}

void TestOperations::failuresAreReportedWithTheirTag() {
    krv::test::RecordingUi recorder;
    xls::Workbook book;
    // Each call gets an invalid input: row 0, column IW past IV, colour 99, an address past the
    // columns, row 70000 past 65536, and no application to exit.
    const QList<QPair<QString, std::function<void()>>> cases = {
        {"basMS_Excel_SetTextStyle",
         [&] { basMS_Excel_SetTextStyle(recorder, book, "A0", {}, true, 12, 1); }},
        {"basMS_Excel_DrawGrid", [&] { basMS_Excel_DrawGrid(recorder, book, "IW1"); }},
        {"basMS_Excel_DrawColor", [&] { basMS_Excel_DrawColor(recorder, book, "A1", "B2", 99); }},
        {"basMS_Excel_PrintTitle", [&] { basMS_Excel_PrintTitle(recorder, book, "ZZZZ1", "x"); }},
        {"basMS_Excel_AutoFit", [&] { basMS_Excel_AutoFit(recorder, book, "A1", "B70000"); }},
        {"ExitExcelApp",
         [&] {
             std::unique_ptr<SpreadsheetApp> none;
             QVERIFY(!ExitExcelApp(recorder, none));
         }},
    };
    for (const auto &[tag, run] : cases) {
        recorder.boxes.clear();
        run();
        // Exactly one box per failure, and it names the operation's tag.
        QCOMPARE(recorder.boxes.size(), 1);
        QVERIFY2(recorder.boxes.first().text.contains(u"處理程序: (" + tag + u")"),
                 qPrintable(recorder.boxes.first().text));
    }
    // the title text was written before the range failed; nothing else was
    QCOMPARE(book.sheet(0).text(0, 0), QStringLiteral("x"));
    QCOMPARE(book.sheet(0).style(0, 0).fill, xls::Fill::None);
}

void TestOperations::sessionStartsAndEnds() {
    krv::test::RecordingUi recorder;
    std::unique_ptr<SpreadsheetApp> app;
    // InitExcelApp fills the pointer; ExitExcelApp below resets it to null.
    QVERIFY(InitExcelApp(recorder, app));
    QVERIFY(app);
    xls::Workbook &book = app->addWorkbook();
    book.sheet(0).setText(0, 0, QStringLiteral("x"));
    QCOMPARE(app->workbookCount(), 1);
    QVERIFY(ExitExcelApp(recorder, app));
    QVERIFY(!app);
    QVERIFY(recorder.boxes.isEmpty());
    // Starting and ending the session process events at least twice through the UI.
    QVERIFY(recorder.eventPasses >= 2);
}

void TestOperations::detectsSpreadsheetProcesses_data() {
    QTest::addColumn<QStringList>("processes");
    QTest::addColumn<bool>("running");
    // Only exact process names count: soffice.bin and gnumeric. The plain soffice and ssconvert do
    // not.
    QTest::newRow("LibreOffice") << QStringList{"bash", "soffice.bin"} << true;
    QTest::newRow("Gnumeric") << QStringList{"gnumeric"} << true;
    QTest::newRow("converter only") << QStringList{"ssconvert", "soffice"} << false;
    QTest::newRow("none") << QStringList{} << false;
}

void TestOperations::detectsSpreadsheetProcesses() {
    QFETCH(QStringList, processes);
    QFETCH(bool, running);
    QTemporaryDir table;
    // A non-numeric entry, which must not be read as a process even though it has a subfolder.
    QDir(table.path()).mkpath(QStringLiteral("self/comm_is_not_a_process"));
    for (int i = 0; i < processes.size(); ++i) {
        // Each fake process is a numeric folder with a comm file holding its name and a newline.
        QDir(table.path()).mkpath(QString::number(100 + i));
        QFile comm(table.filePath(QString::number(100 + i) + QStringLiteral("/comm")));
        QVERIFY(comm.open(QIODevice::WriteOnly));
        comm.write(processes.at(i).toUtf8() + '\n');
    }
    // The fake table's path is passed in place of the process table folder.
    QCOMPARE(platform::processRunning({QStringLiteral("soffice.bin"), QStringLiteral("gnumeric")},
                                      table.path()),
             running);
}

void TestOperations::detectsARunningProcess() {
    if (!QDir(QStringLiteral("/proc/self")).exists())
        QSKIP("no process table folder");
    const QString sleeper = m_dir.filePath(QStringLiteral("soffice.bin"));
    QFile::remove(sleeper);
    // A copy of sleep named soffice.bin shows that name in the process table while it runs.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), sleeper));
    QProcess process;
    process.start(sleeper, {QStringLiteral("30")});
    QVERIFY(process.waitForStarted());
    const bool seen = DetectExcel(m_console);
    // The process is killed before the check, so a failing check leaves no sleeper running for 30
    // seconds.
    process.kill();
    process.waitForFinished();
    QVERIFY(seen);
}

QTEST_GUILESS_MAIN(TestOperations)
#include "tst_operations.moc"
