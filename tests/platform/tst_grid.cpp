/*
 * Exercises Grid, a table of text cells with fixed caption rows, row input split by separators,
 * cell colours, row data, selection, sorting, outline folding and CSV output. It also exercises
 * GridItemModel, which shows a Grid to Qt views, leaving out fixed and folded rows. Most cases are
 * driven by data tables. fill builds a grid from a compact "a|b;c|d" string, and column reads one
 * column back as a comma-joined string, so each table row states a whole grid in one line. The
 * model cases run under QAbstractItemModelTester, which checks every signal the model sends
 * against its row counts.
 */
#include "basBase/Errors.h"
#include "platform/Grid.h"
#include "platform/GridItemModel.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using krv::platform::CellAlign;
using krv::platform::Grid;
using krv::platform::GridItemModel;

namespace {

// "a|b;c|d" → rows of cells, for building grids in tables of cases.
void fill(Grid &grid, const QString &rows) {
    // Each ';' piece becomes one row. The column count comes from the '|' cells of the first row,
    // so "h|x;a|1;b|2" gives three rows of two columns.
    const QStringList lines = rows.split(QLatin1Char(';'));
    grid.setCols(static_cast<int>(lines.value(0).split(QLatin1Char('|')).size()));
    // The separators must be set before addItem, since addItem splits on tab until they are
    // changed.
    grid.setSeparators(QLatin1Char('|'), QLatin1Char(';'));
    for (const QString &line : lines)
        grid.addItem(line);
}

// from skips leading rows; from = 1 leaves out a caption row.
QString column(const Grid &grid, int col, int from = 0) {
    QStringList texts;
    for (int r = from; r < grid.rows(); ++r)
        texts.append(grid.cell(r, col));
    // Empty cells keep their place, so two empty rows at the end read as "h,a,b,,".
    return texts.join(QLatin1Char(','));
}

// Reads a CSV file with Python's csv module and returns the rows joined as
// "cell\x1fcell\x1e..." so that any quoting fault shows in the comparison.
QString readWithPython(const QString &path) {
    // A separate CSV reader checks the quoting: each cell must come back exactly as written.
    QProcess python;
    // The interpreter path is fixed. utf-8-sig accepts a leading byte-order mark and drops it from
    // the first cell.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                 "    rows = list(csv.reader(f))\n"
                                 "sys.stdout.buffer.write('\\x1e'.join('\\x1f'.join(r) for r in "
                                 "rows).encode('utf-8'))\n"),
                  path});
    // On a timeout or a nonzero exit, the text returned starts with "python failed: " and carries
    // the error output, so the comparison fails and shows why.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

// Each _data slot fills a table, and QTest runs the slot of the same name once per table row.
class TestGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowCountRules_data();
    void rowCountRules();
    void formatString();
    void addItem_data();
    void addItem();
    void addItemAtIndexMovesCurrentRow();
    void findRow_data();
    void findRow();
    void sortNumericDescending_data();
    void sortNumericDescending();
    void sortKeepsRowValuesWithTheirRows();
    void outline_data();
    void outline();
    void cellColours();
    void autoSizeFitsTheWidestText();
    void outOfRangeRaises();
    void currentCellEvent();
    void csvReadBackByPython();
    void csvBytes();
    void csvSaveFailures();
    void modelFollowsGrid();
    void modelHidesFoldedRows();
    void suspendedDrawingSendsOneReset();
};

void TestGrid::rowCountRules_data() {
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<int>("setTo");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstColumn");
    // Trace from rows h,a,b with one fixed row: setRows(1) keeps only h. setRows(0) empties the
    // grid.
    QTest::newRow("to fixed count removes data rows") << 1 << 1 << 1 << "h";
    QTest::newRow("zero empties") << 1 << 0 << 0 << "";
    // Growing keeps h,a,b and appends two empty rows. With no fixed rows, setRows(2) drops b from
    // the end.
    QTest::newRow("growing keeps data, adds empty rows") << 1 << 5 << 5 << "h,a,b,,";
    QTest::newRow("shrinking cuts from the end") << 0 << 2 << 2 << "h,a";
}

void TestGrid::rowCountRules() {
    QFETCH(int, fixedRows);
    QFETCH(int, setTo);
    QFETCH(int, rows);
    QFETCH(QString, firstColumn);
    Grid grid;
    fill(grid, QStringLiteral("h|x;a|1;b|2"));
    grid.setFixedRows(fixedRows);
    grid.setRows(setTo);
    QCOMPARE(grid.rows(), rows);
    QCOMPARE(column(grid, 0), firstColumn);
    // Setting fewer rows than fixed rows also lowers the fixed count, as the "zero empties" row
    // shows.
    QVERIFY(grid.fixedRows() <= grid.rows());
}

void TestGrid::formatString() {
    Grid grid;
    // '|' separates columns. A leading '^', '>' or '<' sets Center, Right or Left alignment, and
    // no mark gives General. The mark is not part of the caption. The one caption row becomes the
    // fixed row.
    grid.setFormatString(QStringLiteral("^週日|^週一|>金額|名稱|<備註"));
    QCOMPARE(grid.cols(), 5);
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(grid.fixedRows(), 1);
    QCOMPARE(column(grid, 0) + column(grid, 2) + column(grid, 3) + column(grid, 4),
             QStringLiteral("週日金額名稱備註"));
    QCOMPARE(grid.colAlignment(0), CellAlign::Center);
    QCOMPARE(grid.colAlignment(2), CellAlign::Right);
    QCOMPARE(grid.colAlignment(3), CellAlign::General);
    QCOMPARE(grid.colAlignment(4), CellAlign::Left);
    // Data rows below the captions survive a new layout with fewer columns.
    grid.addItem(u"a\tb\tc\td\te");
    // Going from five to two columns, the data row keeps its first two cells, so cell (1,1) is
    // still "b".
    grid.setFormatString(QStringLiteral("部門|合計"));
    QCOMPARE(grid.cols(), 2);
    QCOMPARE(grid.cell(1, 1), QStringLiteral("b"));
}

void TestGrid::addItem_data() {
    QTest::addColumn<QString>("separators");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("cells");
    // An empty separators column keeps the default tab. Otherwise its first character separates
    // cells and its second separates rows.
    QTest::newRow("tab by default") << "" << 3 << "a\tb\tc" << QStringList{"a", "b", "c"};
    QTest::newRow("pipe once set") << "|;" << 3 << "a|b|c" << QStringList{"a", "b", "c"};
    // Once '|' is the cell separator, a tab is ordinary text and the second cell stays empty.
    QTest::newRow("tab is text once pipe is set") << "|;" << 2 << "a\tb" << QStringList{"a\tb", ""};
    QTest::newRow("fewer cells") << "|;" << 3 << "a" << QStringList{"a", "", ""};
    // Cells beyond the column count are dropped, and missing ones are left empty.
    QTest::newRow("extra cells dropped") << "|;" << 2 << "a|b|c" << QStringList{"a", "b"};
    QTest::newRow("empty item, empty row") << "|;" << 2 << "" << QStringList{"", ""};
    QTest::newRow("empty cells kept in place") << "|;" << 3 << "|x|" << QStringList{"", "x", ""};
    // A comma is text to addItem; only the CSV writer quotes it.
    QTest::newRow("comma stays in the cell")
        << "|;" << 2 << "1,234|名稱" << QStringList{"1,234", "名稱"};
}

void TestGrid::addItem() {
    QFETCH(QString, separators);
    QFETCH(int, cols);
    QFETCH(QString, item);
    QFETCH(QStringList, cells);
    Grid grid;
    grid.setCols(cols);
    if (!separators.isEmpty())
        grid.setSeparators(separators.at(0), separators.at(1));
    grid.addItem(item);
    QCOMPARE(grid.rows(), 1);
    QStringList actual;
    for (int c = 0; c < grid.cols(); ++c)
        actual.append(grid.cell(0, c));
    QCOMPARE(actual, cells);
}

void TestGrid::addItemAtIndexMovesCurrentRow() {
    Grid grid;
    fill(grid, QStringLiteral("h;a;b"));
    // The current row is 2, holding "b".
    grid.setRow(2);
    // Inserting at index 1 pushes later rows down, and the current row follows its content to 3,
    // so text() still gives "b".
    grid.addItem(u"new", 1);
    QCOMPARE(column(grid, 0), QStringLiteral("h,new,a,b"));
    QCOMPARE(grid.row(), 3);
    QCOMPARE(grid.text(), QStringLiteral("b"));
}

void TestGrid::findRow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("expected");
    // rows: 0 "品項|店" (fixed), 1 "雞排|A01", 2 "薯條|A02", 3 "雞排|A03"
    QTest::newRow("first match") << "雞排" << 1 << 0 << 1;
    QTest::newRow("from a later row") << "雞排" << 2 << 0 << 3;
    QTest::newRow("start past the match") << "薯條" << 3 << 0 << -1;
    QTest::newRow("other column") << "A02" << 1 << 1 << 2;
    QTest::newRow("whole text only") << "雞" << 1 << 0 << -1;
    QTest::newRow("case matters") << "a01" << 1 << 1 << -1;
    QTest::newRow("caption row when asked from 0") << "品項" << 0 << 0 << 0;
    QTest::newRow("default start skips fixed rows") << "品項" << -1 << 0 << -1;
}

void TestGrid::findRow() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, col);
    QFETCH(int, expected);
    Grid grid;
    fill(grid, QStringLiteral("品項|店;雞排|A01;薯條|A02;雞排|A03"));
    grid.setFixedRows(1);
    QCOMPARE(grid.findRow(text, start, col), expected);
}

void TestGrid::sortNumericDescending_data() {
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("sorted");
    // Rows are ordered by the number at the start of each cell, largest first. "120元" counts as
    // 120 and "12kg" as 12.
    QTest::newRow("numbers, not texts") << "9,100,25"
                                        << "100,25,9";
    QTest::newRow("leading number of the text") << "12kg,3.5,120元"
                                                << "120元,12kg,3.5";
    // Trace: "", 7, "abc" and -2 count as 0, 7, 0 and -2. That sorts to 7, then the two zeros in
    // their old order, then -2.
    QTest::newRow("empty and text count 0") << ",7,abc,-2"
                                            << "7,,abc,-2";
    QTest::newRow("ties keep their order") << "1x,2,1y,1z"
                                           << "2,1x,1y,1z";
}

void TestGrid::sortNumericDescending() {
    QFETCH(QString, values);
    QFETCH(QString, sorted);
    Grid grid;
    grid.setCols(2);
    grid.setSeparators(QLatin1Char('|'), QLatin1Char(';'));
    grid.addItem(u"head|caption");
    grid.setFixedRows(1);
    for (const QString &value : values.split(QLatin1Char(',')))
        grid.addItem(QString(QStringLiteral("n|") + value));
    // The selection gives both the rows to sort (1 to the last) and the key column (1).
    grid.select(1, 1, grid.rows() - 1, 1);
    grid.sort(krv::platform::gridsort::kNumericDescending);
    QCOMPARE(column(grid, 1, 1), sorted);
    // The fixed caption row is not moved.
    QCOMPARE(grid.cell(0, 1), QStringLiteral("caption"));
}

void TestGrid::sortKeepsRowValuesWithTheirRows() {
    Grid grid;
    fill(grid, QStringLiteral("總計|999;甲|10;乙|30;丙|20;尾|5"));
    // Each row's data is its starting index, so rowData shows where a sorted row came from.
    for (int r = 0; r < grid.rows(); ++r)
        grid.setRowData(r, QString::number(r));
    // Row 2 ("乙", value 30) is selected and coloured yellow.
    grid.setSelected(2, true);
    grid.setCellBackColor(2, 0, 2, 1, Qt::yellow);
    // Only rows 1 to 3 are sorted; rows 0 and 4 stay where they are.
    grid.select(1, 1, 3, 1);
    // By column 1, values 10, 30, 20 become 30, 20, 10.
    grid.sort(krv::platform::gridsort::kNumericDescending);
    QCOMPARE(column(grid, 0), QStringLiteral("總計,乙,丙,甲,尾"));
    // "乙" moves to row 1 and brings its row data "2", its selected flag and its yellow cell. Row
    // 2, now "丙", has no colour.
    QCOMPARE(grid.rowData(1), QStringLiteral("2"));
    QVERIFY(grid.isSelected(1));
    QCOMPARE(grid.cellBackColor(1, 0), QColor(Qt::yellow));
    QVERIFY(!grid.cellBackColor(2, 0).isValid());
}

void TestGrid::outline_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("hidden");
    // rows: 0 caption, 1 node A, 2 a1, 3 a2, 4 node B, 5 b1
    QTest::newRow("nothing folded") << ""
                                    << "";
    // A node is a row marked by setIsSubtotal. It owns the rows below it up to the next node, or
    // up to the end for the last node.
    QTest::newRow("outline 0 folds every node") << "outline0"
                                                << "2,3,5";
    QTest::newRow("outline 1 opens again") << "outline0,outline1"
                                           << "";
    QTest::newRow("one node up to the next node") << "collapse1"
                                                  << "2,3";
    QTest::newRow("last node to the end") << "collapse4"
                                          << "5";
}

void TestGrid::outline() {
    QFETCH(QString, action);
    QFETCH(QString, hidden);
    Grid grid;
    fill(grid, QStringLiteral("品項;A;a1;a2;B;b1"));
    grid.setFixedRows(1);
    grid.setIsSubtotal(1, true);
    grid.setIsSubtotal(4, true);
    // Each step ends in one digit. "outlineN" calls outline(N), and "collapseN" folds node row N.
    for (const QString &step : action.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step.startsWith(u"outline"))
            grid.outline(step.right(1).toInt());
        else
            grid.setCollapsed(step.right(1).toInt(), true);
    }
    QStringList folded;
    for (int r = 0; r < grid.rows(); ++r)
        if (grid.isRowHidden(r))
            folded.append(QString::number(r));
    QCOMPARE(folded.join(QLatin1Char(',')), hidden);

    GridItemModel model(&grid);
    // The model leaves out the caption and the hidden rows. Of six grid rows, five are data rows;
    // folding everything hides 2, 3 and 5, which leaves 2 model rows.
    QCOMPARE(model.rowCount(), 5 - static_cast<int>(folded.size()));
}

void TestGrid::cellColours() {
    Grid grid;
    fill(grid, QStringLiteral("a|b|c;d|e|f;g|h|i"));
    const QColor chosen(0x80, 0xFF, 0xFF);
    grid.setCellBackColor(2, 2, 1, 1, chosen); // corners in either order
    QCOMPARE(grid.cellBackColor(1, 1), chosen);
    QCOMPARE(grid.cellBackColor(2, 2), chosen);
    // Cells outside the rectangle give an invalid colour, meaning no colour was set.
    QVERIFY(!grid.cellBackColor(0, 0).isValid());
    QVERIFY(!grid.cellBackColor(1, 0).isValid());
    // An invalid QColor clears the colour from the range.
    grid.setCellBackColor(1, 1, 2, 2, QColor());
    QVERIFY(!grid.cellBackColor(2, 2).isValid());
    // Colours follow a change of the column count.
    grid.setCellBackColor(1, 0, 1, 0, Qt::red);
    // Widening the grid keeps each colour and each text at the same row and column.
    grid.setCols(5);
    QCOMPARE(grid.cellBackColor(1, 0), QColor(Qt::red));
    QCOMPARE(grid.cell(2, 2), QStringLiteral("i"));
}

void TestGrid::autoSizeFitsTheWidestText() {
    Grid grid;
    fill(grid, QStringLiteral("店|名稱|x;A01|招牌雞腿便當加大|1;A02|茶|2"));
    // autoSize(0, 1) covers only columns 0 to 1, so the width set by hand on column 2 must survive
    // it.
    grid.setColWidth(2, 5000);
    grid.autoSize(0, 1);
    // Column 1 holds the longest text: eight full-width characters, against three characters in
    // column 0.
    QVERIFY(grid.colWidth(1) > 2 * grid.colWidth(0));
    // Nine points is 180 twips: seven full-width characters need well over 1200.
    QVERIFY(grid.colWidth(1) > 8 * 180);
    QCOMPARE(grid.colWidth(2), 5000);
}

void TestGrid::outOfRangeRaises() {
    Grid grid;
    fill(grid, QStringLiteral("a|b"));
    // Each call goes one step out of range: row 1 of a one-row grid, column 2 of two columns, a
    // negative row count, and column 5. Each raises KrvError rather than returning an empty value.
    QVERIFY_THROWS_EXCEPTION(krv::KrvError, grid.cell(1, 0));
    QVERIFY_THROWS_EXCEPTION(krv::KrvError, grid.setTextMatrix(0, 2, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(krv::KrvError, grid.setRows(-1));
    QVERIFY_THROWS_EXCEPTION(krv::KrvError, grid.findRow(QStringLiteral("a"), 0, 5));
}

void TestGrid::currentCellEvent() {
    Grid grid;
    fill(grid, QStringLiteral("a|b;c|d;e|f"));
    QSignalSpy spy(&grid, &Grid::currentCellChanged);
    grid.select(2, 1);
    QCOMPARE(spy.size(), 1);
    // Signal arguments 2 and 3 carry the new row and column given to select.
    QCOMPARE(spy.at(0).at(2).toInt(), 2);
    QCOMPARE(spy.at(0).at(3).toInt(), 1);
    grid.setRows(1); // the current row goes with its row
    QCOMPARE(grid.row(), 0);
    // The removal that moves the current row emits the signal a second time.
    QCOMPARE(spy.size(), 2);
}

void TestGrid::csvReadBackByPython() {
    Grid grid;
    grid.setCols(4);
    grid.setSeparators(QLatin1Char('|'), QLatin1Char(';'));
    // A single cell in a four-column grid; Python must read it back as one cell followed by three
    // empty ones.
    grid.addItem(u"部門銷售金額統計表");
    // These cells hold a comma, double quotes, a line feed inside a cell and a cell of only
    // spaces, each of which needs quoting or must be kept as is.
    grid.addItem(u"1,234|say \"hi\"|line1\nline2|  ");
    grid.addItem(u"|,|\"|");
    // An embedded CR LF and a tab, which is ordinary text here because '|' separates the cells.
    grid.addItem(u"單品|crlf\r\ninside|tab\there|end");
    QTemporaryDir dir;
    // The non-ASCII file name checks that saveCsv passes the path through unchanged.
    const QString path = dir.filePath(QStringLiteral("報表.csv"));
    grid.saveCsv(path);
    const QString expected =
        QStringList{
            QStringLiteral("部門銷售金額統計表\x1f\x1f\x1f"),
            QStringLiteral("1,234\x1fsay \"hi\"\x1fline1\nline2\x1f  "),
            QStringLiteral("\x1f,\x1f\"\x1f"),
            QStringLiteral("單品\x1f"
                           "crlf\r\ninside\x1ftab\there\x1f"
                           "end"),
        }
            .join(QChar(0x1e));
    QCOMPARE(readWithPython(path), expected);
}

void TestGrid::csvBytes() {
    Grid grid;
    grid.setCols(2);
    grid.addItem(u"a\t1,5");
    grid.addItem(u"b\tc");
    // The output starts with the UTF-8 byte-order mark and ends each row with CR LF. Only "1,5" is
    // quoted, because of its comma.
    QCOMPARE(grid.toCsv(), QByteArray("\xEF\xBB\xBF"
                                      "a,\"1,5\"\r\nb,c\r\n"));
    Grid empty;
    // Even an empty grid writes the byte-order mark.
    QCOMPARE(empty.toCsv(), QByteArray("\xEF\xBB\xBF"));
}

void TestGrid::csvSaveFailures() {
    Grid grid;
    fill(grid, QStringLiteral("a|b"));
    QTemporaryDir dir;
    // A path whose folder does not exist raises KrvError instead of failing silently.
    QVERIFY_THROWS_EXCEPTION(krv::KrvError,
                             grid.saveCsv(dir.filePath(QStringLiteral("no/such/x.csv"))));
    // An existing file is replaced.
    const QString path = dir.filePath(QStringLiteral("x"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is longer than the new content, so the comparison below also shows that none of
    // the 'z' bytes are left.
    old.write(QByteArray(1000, 'z'));
    old.close();
    grid.saveCsv(path);
    QFile back(path);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("\xEF\xBB\xBF"
                                        "a,b\r\n"));
}

void TestGrid::modelFollowsGrid() {
    Grid grid;
    GridItemModel model(&grid);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setFormatString(QStringLiteral("部門|>金額"));
    // The caption is a fixed row, so it is no model row; its text becomes the horizontal header.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("金額"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    grid.addItem(u"飲料\t100");
    grid.addItem(u"主餐\t200");
    // Each addItem sends one rowsInserted.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(model.rowCount(), 2);
    // Model row 1 is grid row 2, one below because of the caption.
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("200"));
    // The '>' from the format string reaches the view through TextAlignmentRole.
    QCOMPARE(model.index(1, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
             int(Qt::AlignRight));
    grid.setTextMatrix(2, 1, QStringLiteral("250"));
    QCOMPARE(changed.size(), 1);
    // Grid row 2 changed, and dataChanged names model row 1.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    // Writing SelectedRole through the model selects grid row 1, the row behind model row 0.
    QVERIFY(model.setData(model.index(0, 0), true, GridItemModel::SelectedRole));
    QVERIFY(grid.isSelected(1));
    grid.removeItem(1);
    QCOMPARE(model.rowCount(), 1);
    // Only the caption is left, so the model has no rows.
    grid.setRows(1);
    QCOMPARE(model.rowCount(), 0);
}

void TestGrid::modelHidesFoldedRows() {
    Grid grid;
    GridItemModel model(&grid);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Rows: 0 is the caption, 1 and 4 are nodes, 2 and 3 belong to node 1, and 5 belongs to node
    // 4.
    fill(grid, QStringLiteral("分區;北區;A01;A02;南區;B01"));
    grid.setFixedRows(1);
    grid.setRowData(1, QStringLiteral("X"));
    grid.setIsSubtotal(1, true);
    grid.setIsSubtotal(4, true);
    grid.setCollapsed(1, true);
    // Folding node 1 hides grid rows 2 and 3. That leaves 北區, 南區 and B01 as model rows.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("南區"));
    // gridRow and modelRow convert between the two row numberings. Grid row 2 is hidden, so it has
    // no model row (-1).
    QCOMPARE(model.gridRow(2), 5);
    QCOMPARE(model.modelRow(2), -1);
    QCOMPARE(model.index(0, 0).data(GridItemModel::RowDataRole).toString(), QStringLiteral("X"));
    // A row appended while a node is folded still reaches the view.
    grid.addItem(u"B02");
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("B02"));
    // CollapsedRole on model row 0 unfolds node 1, so all six data rows show.
    QVERIFY(model.setData(model.index(0, 0), false, GridItemModel::CollapsedRole));
    QCOMPARE(model.rowCount(), 6);
    grid.setCellBackColor(3, 0, 3, 0, QColor(0x80, 0xFF, 0xFF));
    // With nothing hidden, grid row 3 is model row 2, and its colour comes back through
    // BackgroundRole.
    QCOMPARE(model.index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
             QColor(0x80, 0xFF, 0xFF));
}

void TestGrid::suspendedDrawingSendsOneReset() {
    Grid grid;
    grid.setCols(2);
    GridItemModel model(&grid);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // While redraw is off, the model sends no signal for inserts or edits.
    grid.setRedraw(false);
    for (int i = 0; i < 100; ++i)
        grid.addItem(QString(QString::number(i) + QStringLiteral("\tx")));
    grid.setTextMatrix(5, 1, QStringLiteral("y"));
    QCOMPARE(inserted.size() + changed.size() + reset.size(), 0);
    // Turning redraw back on sends a single modelReset in place of the 101 changes.
    grid.setRedraw(true);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 100);
    // No caption row here, so grid row 5 is model row 5.
    QCOMPARE(model.index(5, 1).data().toString(), QStringLiteral("y"));
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
