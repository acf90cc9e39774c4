#include "../basMS_Excel/XlsProbe.h"
#include "../basMS_Excel/XlsxProbe.h"
#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basBase/Config.h"
#include "basMS_Excel/CellAddress.h"
#include "basMS_Excel/basMS_Excel.h"
#include "common/TestSupport.h"
#include "fmKRV0402/Comparison.h"
#include "platform/Feedback.h"
#include "platform/Grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace krv;

namespace {
const QDate kToday(2024, 6, 3);
const QString kPlainName = QStringLiteral("20240603期間單品銷售比較表.xls");

// A grid as the comparison leaves it: items by stores, amounts formatted.
void fillGrid(platform::Grid &grid, const QStringList &stores, const QStringList &items,
              const QString &typeLabel = QStringLiteral("類型：依金額統計")) {
    const int n = static_cast<int>(stores.size());
    grid.setRows(0);
    grid.setCols(n + 2);
    grid.setRows(6 * static_cast<int>(items.size()));
    grid.setTextMatrix(0, 0, typeLabel);
    for (int k = 0; k < items.size(); ++k) {
        const int b = 6 * k;
        grid.setTextMatrix(b + 1, 0, QStringLiteral("單品：") + items.at(k));
        for (int c = 1; c <= n; ++c) {
            grid.setTextMatrix(b + 2, c, stores.at(c - 1));
            grid.setTextMatrix(b + 3, c, QStringLiteral("1,235"));
            grid.setTextMatrix(b + 4, c, QStringLiteral("1,000"));
            grid.setTextMatrix(b + 5, c, c == 1 ? QStringLiteral("33.33%") : QStringLiteral("0%"));
        }
        grid.setTextMatrix(b + 2, n + 1, QStringLiteral("合計"));
        grid.setTextMatrix(b + 3, 0, QStringLiteral("2024/05/01-2024/05/31"));
        grid.setTextMatrix(b + 4, 0, QStringLiteral("2024/04/01-2024/04/30"));
        grid.setTextMatrix(b + 5, 0, QStringLiteral("差異數"));
        grid.setTextMatrix(b + 3, n + 1, QStringLiteral("1,234,567"));
        grid.setTextMatrix(b + 4, n + 1, QStringLiteral("150"));
        grid.setTextMatrix(b + 5, n + 1, QStringLiteral("150%"));
    }
}

QStringList storeIds(int count) {
    QStringList stores;
    for (int s = 1; s <= count; ++s)
        stores << QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0'));
    return stores;
}

QStringList itemNames(int count) {
    QStringList items;
    for (int k = 1; k <= count; ++k)
        items << QStringLiteral("品項%1").arg(k);
    return items;
}

// What a text takes of a column's width, in characters of the sheet's default font: a
// full-width (Chinese) character takes two.
int widthUnits(const QString &text) {
    int n = 0;
    for (const char32_t c : text.toUcs4())
        n += c >= 0x1100 ? 2 : 1;
    return n;
}

struct Fixture {
    Fixture() : db(QStringLiteral("sqlite"), site.root()) {
        db.createHeadOffice();
        InitGlobal(session);
        test::openMainConnection(session, db.connectionString());
        recorder.opener = [this](const QString &path) {
            opened << path;
            return true;
        };
        options.dateB = QStringLiteral("2024/05/01");
        options.today = kToday;
        host.beginWork = [this] { ++begun; };
        host.endWork = [this] { ++ended; };
        host.spreadsheetRunning = [this] { return spreadsheetRunning; };
        fillGrid(fgList, {"A01", "B02", "C03"}, {"滷肉飯", "O'Neil 漢堡"});
    }
    bool run() {
        saved.clear();
        return fmKRV0301_PrintToExcel(session, fgList, options, saved, host);
    }
    // The running numbers drawn: "NoCode|NoBy|NoNext".
    QStringList rows() const {
        QStringList result;
        for (Recordset rs = session.main().query(SqlText("Select NoCode, NoBy, NoNext From xxNO"));
             !rs.eof(); rs.moveNext())
            result << rs.text(0) + QLatin1Char('|') + rs.text(1) + QLatin1Char('|') + rs.text(2);
        return result;
    }
    QString report(const QString &name) const { return site.report() + QLatin1Char('/') + name; }
    QStringList reportFiles() const {
        return QDir(site.report()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase db;
    Session session{recorder};
    platform::Grid fgList;
    ComparisonWorkbookOptions options;
    ComparisonWorkbookHost host;
    bool spreadsheetRunning = false;
    QStringList opened;
    QString saved;
    int begun = 0;
    int ended = 0;
};
} // namespace

class TestComparisonWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout() {
        Fixture f;
        QVERIFY(f.run());
        QCOMPARE(f.saved, QDir::toNativeSeparators(QDir::cleanPath(f.report(kPlainName))));
        QCOMPARE(f.opened, QStringList{f.saved});
        QCOMPARE(f.begun, 1);
        QCOMPARE(f.ended, 1);
        QVERIFY(f.recorder.statuses.contains(QStringLiteral("載入Excel APP...")));
        QVERIFY(f.recorder.statuses.contains(QStringLiteral("存檔: ") + f.saved));

        const test::XlsView xls =
            test::readXls(f.saved, QStringLiteral("xlrd"),
                          {"A1", "E1", "A4", "B4", "C4", "E4",  "A5",  "A6",  "A7", "B5", "E5",
                           "B7", "C7", "E7", "D7", "E6", "A10", "C10", "A11", "B8", "A9"});
        QVERIFY(xls.structureProblems().isEmpty());
        QCOMPARE(xls.merged(0), QStringList{"A1:E1"});
        QCOMPARE(xls.row(0, 0), QStringList{"期間單品銷售比較表"});
        QCOMPARE(xls.row(0, 1), QStringList{"類型：依金額統計"});
        QCOMPARE(xls.row(0, 2), QStringList{"單品：滷肉飯"});
        QCOMPARE(xls.row(0, 3), (QStringList{"", "A01", "B02", "C03", "合計"}));
        QCOMPARE(xls.row(0, 4),
                 (QStringList{"2024/05/01-2024/05/31", "1235", "1235", "1235", "1234567"}));
        QCOMPARE(xls.row(0, 8), QStringList{"單品：O'Neil 漢堡"});
        QCOMPARE(xls.row(0, 9), (QStringList{"", "A01", "B02", "C03", "合計"}));
        // The last block's formatting reaches as many rows below its header as the grid has.
        QCOMPARE(xls.rowCount(0), 10 + 12 - 1);

        const QJsonObject title = xls.cell("A1");
        QCOMPARE(title["bold"].toBool(), true);
        QCOMPARE(title["size"].toDouble(), 16.0);
        QCOMPARE(title["fill"].toString(), QStringLiteral("FFFF99"));
        QCOMPARE(title["halign"].toString(), QStringLiteral("center"));
        QCOMPARE(xls.border("A1", "bottom"), QStringLiteral("double"));

        // The header rows of both blocks (4 and 10): pale blue, centred, medium outline.
        for (const char *ref : {"A4", "C4", "E4", "A10", "C10"}) {
            const QJsonObject cell = xls.cell(ref);
            QCOMPARE(cell["fill"].toString(), QStringLiteral("99CCFF"));
            QCOMPARE(cell["halign"].toString(), QStringLiteral("center"));
            QCOMPARE(cell["size"].toDouble(), 12.0);
            QCOMPARE(cell["bold"].toBool(), false);
            QCOMPARE(xls.border(ref, "top"), QStringLiteral("medium"));
            QCOMPARE(xls.border(ref, "bottom"), QStringLiteral("medium"));
        }
        QCOMPARE(xls.border("A4", "left"), QStringLiteral("medium"));
        QCOMPARE(xls.border("E4", "right"), QStringLiteral("medium"));
        QCOMPARE(xls.border("C4", "left"), QStringLiteral("none"));
        // Labels light green and left-aligned, outlined on both sides.
        for (const char *ref : {"A5", "A6", "A7", "A11"}) {
            QCOMPARE(xls.cell(ref)["fill"].toString(), QStringLiteral("CCFFCC"));
            QCOMPARE(xls.cell(ref)["halign"].toString(), QStringLiteral("left"));
            QCOMPARE(xls.border(ref, "left"), QStringLiteral("medium"));
            QCOMPARE(xls.border(ref, "right"), QStringLiteral("medium"));
        }
        QCOMPARE(xls.border("A7", "bottom"), QStringLiteral("medium"));
        QCOMPARE(xls.border("D7", "bottom"), QStringLiteral("medium"));
        QCOMPARE(xls.border("E6", "right"), QStringLiteral("medium"));
        QVERIFY(xls.cell("B8")["fill"].isNull());
        QVERIFY(xls.cell("A9")["fill"].isNull());

        // Numbers are numbers, right-aligned, in the form they were typed.
        const QJsonObject amount = xls.cell("B5");
        QCOMPARE(amount["type"].toString(), QStringLiteral("number"));
        QCOMPARE(amount["value"].toString(), QStringLiteral("1235"));
        QCOMPARE(amount["format"].toString(), QStringLiteral("#,##0"));
        QCOMPARE(amount["halign"].toString(), QStringLiteral("right"));
        QCOMPARE(xls.cell("E5")["value"].toString(), QStringLiteral("1234567"));
        const QJsonObject percent = xls.cell("B7");
        QCOMPARE(percent["type"].toString(), QStringLiteral("number"));
        QCOMPARE(percent["value"].toString(), QStringLiteral("0.3333"));
        QCOMPARE(percent["format"].toString(), QStringLiteral("0.00%"));
        QCOMPARE(xls.cell("C7")["format"].toString(), QStringLiteral("0%"));
        QCOMPARE(xls.cell("E7")["value"].toString(), QStringLiteral("1.5"));
        QCOMPARE(xls.cell("E7")["format"].toString(), QStringLiteral("0%"));
    }

    // The .xlsx workbook holds what the classic one holds, cell for cell (values, number
    // formats, fonts, fills, alignment, outlines, the merged title), and for every item a
    // clustered column chart of its two periods per store: a chart sheet of its own after the
    // figures, named by the item, a whole window (and page) in size, the series named by their
    // periods, one pair of bars per store.
    void xlsxAsTheClassicWithCharts_data() {
        QTest::addColumn<QStringList>("stores");
        QTest::newRow("three stores") << QStringList{"A01", "B02", "C03"};
        QTest::newRow("one store") << QStringList{"A01"};
    }
    void xlsxAsTheClassicWithCharts() {
        QFETCH(QStringList, stores);
        Fixture f;
        const QStringList items = {"滷肉飯", "O'Neil 漢堡", "紅茶"};
        fillGrid(f.fgList, stores, items);
        const int n = static_cast<int>(stores.size());
        const QString lastStore = QString(QChar(u'A' + n)); // the column of the last store
        QVERIFY(f.run());
        const QString classic = f.saved;
        f.options.format = WorkbookFormat::Xlsx;
        QVERIFY(f.run());
        QCOMPARE(f.saved, QDir::toNativeSeparators(QDir::cleanPath(
                              f.report(QStringLiteral("20240603期間單品銷售比較表.xlsx")))));
        QCOMPARE(f.opened, (QStringList{classic, f.saved}));
        QVERIFY(f.recorder.boxes.isEmpty());

        QStringList refs;
        for (int row = 1; row <= 6 * 3 + 3 + 1; ++row)
            for (int column = 0; column < n + 2; ++column) // the labels, the stores, the total
                refs << QChar(u'A' + column) + QString::number(row);
        const test::XlsView xls = test::readXls(classic, QStringLiteral("xlrd"), refs);
        const test::XlsxView xlsx = test::readXlsx(f.saved, refs);
        QCOMPARE(xlsx.rowCount(0), xls.rowCount(0));
        for (int r = 0; r < xls.rowCount(0); ++r)
            QCOMPARE(xlsx.row(0, r), xls.row(0, r));
        QCOMPARE(xlsx.merged(0), xls.merged(0));
        for (const QString &ref : refs) {
            // The title's merged cells show A1's format; how the covered cells B1 to E1 keep it
            // is each writer's own.
            if (ref.size() == 2 && ref.endsWith(u'1') && ref != u"A1")
                continue;
            const QJsonObject a = xls.cell(ref);
            const QJsonObject b = xlsx.cell(ref);
            const QByteArray where = ref.toUtf8();
            QVERIFY2(a[u"value"].toString() == b[u"value"].toString(), where);
            // (a cell never written has each format's own default font)
            if (!a[u"value"].toString().isEmpty()) {
                QVERIFY2(a[u"type"].toString() == b[u"type"].toString(), where);
                QVERIFY2(a[u"format"].toString() == b[u"format"].toString(), where);
                QVERIFY2(a[u"bold"].toBool() == b[u"font"].toObject()[u"bold"].toBool(), where);
                QVERIFY2(a[u"size"].toDouble() == b[u"font"].toObject()[u"size"].toDouble(), where);
            }
            QVERIFY2(a[u"fill"].toString() == b[u"fill"].toString(), where);
            QVERIFY2(a[u"halign"].toString() == b[u"halign"].toString(), where);
            for (const QString edge : {"left", "right", "top", "bottom"})
                QVERIFY2(xls.border(ref, edge) == b[u"borders"].toObject()[edge].toString(),
                         QByteArray(where + ' ' + edge.toUtf8()).constData());
        }
        // a few that say the comparison was real
        QCOMPARE(xlsx.cell("B5")[u"format"].toString(), QStringLiteral("#,##0"));
        QCOMPARE(xlsx.cell("A4")[u"fill"].toString(), QStringLiteral("99CCFF"));
        QCOMPARE(xlsx.cell("A1")[u"borders"].toObject()[u"bottom"].toString(),
                 QStringLiteral("double"));

        const QString sheet = xlsx.sheetNames().value(0);
        const auto absolute = [&](const QString &from, const QString &to = {}) -> QString {
            const auto one = [](const QString &address) -> QString {
                return u'$' + address.left(1) + u'$' + address.mid(1);
            };
            // a range of one cell is written as that cell
            return sheet + u'!' + one(from) +
                   (to.isEmpty() || to == from ? QString() : u':' + one(to));
        };
        const QJsonArray charts = xlsx.charts();
        QCOMPARE(charts.size(), items.size());
        for (int k = 0; k < charts.size(); ++k) {
            const int h = 4 + 6 * k;
            const QJsonObject chart = charts.at(k).toObject();
            QCOMPARE(chart[u"barDir"].toString(), QStringLiteral("col"));
            QCOMPARE(chart[u"grouping"].toString(), QStringLiteral("clustered"));
            QCOMPARE(chart[u"title"].toString(), items.at(k));
            const QJsonArray series = chart[u"series"].toArray();
            QCOMPARE(series.size(), 2);
            for (int s = 0; s < 2; ++s) {
                const QJsonObject one = series.at(s).toObject();
                const QString row = QString::number(h + 1 + s);
                QCOMPARE(one[u"categories"].toString(),
                         absolute("B" + QString::number(h), lastStore + QString::number(h)));
                QCOMPARE(one[u"values"].toString(), absolute("B" + row, lastStore + row));
                QCOMPARE(one[u"name_ref"].toString(), absolute("A" + row));
                QCOMPARE(one[u"name"].toString(), s == 0 ? QStringLiteral("2024/05/01-2024/05/31")
                                                         : QStringLiteral("2024/04/01-2024/04/30"));
                QCOMPARE(one[u"categories_cache"].toArray().toVariantList(),
                         QVariant(stores).toList());
            }
            // Its own sheet, after the figures and the charts of the items before it, of a size
            // to read: not a strip beside the figures.
            QVERIFY(chart[u"chartsheet"].toBool());
            QCOMPARE(chart[u"sheet"].toInt(), 1 + k);
            QVERIFY(!chart.contains(u"anchor_to"));
            const QJsonObject size = chart[u"size"].toObject();
            QVERIFY2(size[u"width"].toInt() >= 800 && size[u"height"].toInt() >= 500,
                     qPrintable(QJsonDocument(size).toJson()));
        }
        QCOMPARE(xlsx.sheetNames(), QStringList{sheet});
        QCOMPARE(xlsx.chartSheets(), items);
    }

    // Every figure of every block is readable: each column is at least as wide as the widest
    // text it shows, also when a later block has only short figures in it (a store that sold
    // nothing of the last item).
    void columnsFitEveryBlock() {
        Fixture f;
        fillGrid(f.fgList, {"A01", "B02"}, {"滷肉飯", "紅茶"});
        const QStringList wide = {"11,160", "9,000", "124%"};
        const QStringList none = {"0", "0", "0%"};
        for (int row = 0; row < 3; ++row) {
            f.fgList.setTextMatrix(3 + row, 2, wide[row]);
            f.fgList.setTextMatrix(9 + row, 2, none[row]);
            f.fgList.setTextMatrix(9 + row, 3, none[row]);
        }
        QVERIFY(f.run());
        const test::XlsView xls = test::readXls(f.saved, QStringLiteral("xlrd"));
        for (int c = 0; c < f.fgList.cols(); ++c) {
            const QString letter = QString(QChar(u'A' + c));
            const double characters = xls.width(0, letter) / 256.0;
            for (int block = 0; block < 2; ++block) {
                for (int r = 6 * block + 2; r <= 6 * block + 5; ++r) {
                    const QString text = f.fgList.cell(r, c);
                    QVERIFY2(characters >= widthUnits(text),
                             qPrintable(QStringLiteral("column %1 is %2 wide, \"%3\" needs %4")
                                            .arg(letter)
                                            .arg(characters)
                                            .arg(text)
                                            .arg(widthUnits(text))));
                }
            }
        }
    }

    // The widths are exact: each column fits the widest text from the first block's store
    // row down, one character to spare; the title and the first item's name above it take no
    // part, later items' names do.
    // Both workbooks print readably: landscape A4, the title and type rows and the label column
    // on every page (print titles), "第 n 頁，共 N 頁" at the foot, every column on one page wide
    // while the figures keep a readable size (else on the fewest pages wide that keep it,
    // across then down, the title at the left of the first page), and pages that end between
    // blocks. Read back by xlrd and Gnumeric (.xls) and openpyxl (.xlsx).
    void printSetup_data() {
        QTest::addColumn<int>("stores");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("pagesWide");
        QTest::newRow("3 stores, 2 items: one page") << 3 << 2 << 1;
        QTest::newRow("12 stores, 9 items: one page wide") << 12 << 9 << 1;
        QTest::newRow("28 stores, 9 items: two pages wide") << 28 << 9 << 2;
    }
    void printSetup() {
        QFETCH(int, stores);
        QFETCH(int, items);
        QFETCH(int, pagesWide);
        Fixture f;
        fillGrid(f.fgList, storeIds(stores), itemNames(items));
        QVERIFY(f.run());
        const QString classic = f.saved;
        f.options.format = WorkbookFormat::Xlsx;
        QVERIFY(f.run());
        const QString modern = f.saved;

        // The titles: rows 1 and 2, column A, of the first sheet.
        const test::XlsView names = test::readXls(classic, QStringLiteral("xlrd"), {"A1"});
        QCOMPARE(names.names().size(), 1);
        const QJsonObject titles = names.names().at(0).toObject();
        QCOMPARE(titles[u"name"].toString(), QStringLiteral("Print_Titles"));
        QVERIFY(titles[u"builtin"].toBool());
        QCOMPARE(titles[u"scope"].toInt(), 0);
        QCOMPARE(QJsonDocument(titles[u"areas"].toArray()).toJson(QJsonDocument::Compact),
                 QByteArray("[[0,1,0,65536,0,1],[0,1,0,2,0,256]]"));
        // Centred over its columns when they print on one page; at the left of the first
        // page otherwise.
        QCOMPARE(names.cell("A1")[u"halign"].toString(),
                 pagesWide == 1 ? QStringLiteral("center") : QStringLiteral("left"));
        QCOMPARE(names.merged(0).value(0),
                 QStringLiteral("A1:") + xls::columnName(stores + 2) + u'1');

        const QJsonObject gnumeric = test::readXls(classic, QStringLiteral("gnumeric")).print(0);
        QCOMPARE(gnumeric[u"orientation"].toString(), QStringLiteral("landscape"));
        QCOMPARE(gnumeric[u"paper"].toString(), QStringLiteral("iso_a4"));
        QCOMPARE(gnumeric[u"scale"].toObject()[u"type"].toString(), QStringLiteral("size_fit"));
        QCOMPARE(gnumeric[u"scale"].toObject()[u"cols"].toString(), QString::number(pagesWide));
        QCOMPARE(gnumeric[u"scale"].toObject()[u"rows"].toString(), QStringLiteral("0"));
        QCOMPARE(gnumeric[u"order"].toString(),
                 pagesWide == 1 ? QStringLiteral("d_then_r") : QStringLiteral("r_then_d"));
        QCOMPARE(gnumeric[u"footer"].toString(), QStringLiteral("第 &[PAGE] 頁，共 &[PAGES] 頁"));
        QCOMPARE(gnumeric[u"margins"].toObject()[u"left"].toDouble(), 36.0);

        const QJsonObject openpyxl = test::readXlsx(modern).print(0);
        QCOMPARE(openpyxl[u"orientation"].toString(), QStringLiteral("landscape"));
        QCOMPARE(openpyxl[u"paper"].toInt(), 9);
        QVERIFY(openpyxl[u"fit"].toBool());
        QCOMPARE(openpyxl[u"fit_width"].toInt(), pagesWide);
        QCOMPARE(openpyxl[u"fit_height"].toInt(), 0);
        QCOMPARE(openpyxl[u"order"].toString(),
                 pagesWide == 1 ? QStringLiteral("downThenOver") : QStringLiteral("overThenDown"));
        QCOMPARE(openpyxl[u"title_rows"].toString(), QStringLiteral("$1:$2"));
        QCOMPARE(openpyxl[u"title_cols"].toString(), QStringLiteral("$A:$A"));
        QCOMPARE(openpyxl[u"footer"].toString(), QStringLiteral("第 &P 頁，共 &N 頁"));

        // Both break pages before a block's first row only, the same rows, and a page takes
        // at least two blocks.
        const QJsonArray classicBreaks = gnumeric[u"row_breaks"].toArray();
        QCOMPARE(openpyxl[u"row_breaks"].toArray(), classicBreaks);
        QCOMPARE(classicBreaks.isEmpty(), items <= 4);
        int previous = 2;
        for (const QJsonValue &row : classicBreaks) {
            QCOMPARE((row.toInt() - 2) % 6, 0);
            QVERIFY(row.toInt() - previous >= 12);
            previous = row.toInt();
        }
    }

    // LibreOffice prints both workbooks with the title on the first page and the item's name
    // and its stores above the figures on every page. Only when asked for with
    // KRV_TEST_LIBREOFFICE=1 where LibreOffice is installed: a running LibreOffice is what the
    // comparison takes for an open spreadsheet program, so it must not run beside the other
    // tests; the suite's independent readers check the settings it prints by.
    void libreOfficePrintsNamesOnEveryPage_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("xls") << int(WorkbookFormat::Xls);
        QTest::newRow("xlsx") << int(WorkbookFormat::Xlsx);
    }
    void libreOfficePrintsNamesOnEveryPage() {
        QFETCH(int, format);
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (qEnvironmentVariable("KRV_TEST_LIBREOFFICE") != u"1" || soffice.isEmpty())
            QSKIP("KRV_TEST_LIBREOFFICE=1 and LibreOffice to print through it");
        Fixture f;
        const QStringList stores = storeIds(28);
        const QStringList items = itemNames(9);
        fillGrid(f.fgList, stores, items);
        f.options.format = WorkbookFormat(format);
        QVERIFY(f.run());
        QTemporaryDir out;
        QProcess convert;
        convert.start(soffice,
                      {QStringLiteral("-env:UserInstallation=file://") + out.path() +
                           QStringLiteral("/profile"),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("pdf"), QStringLiteral("--outdir"), out.path(), f.saved});
        QVERIFY(convert.waitForFinished(300000));
        const QString pdf = out.filePath(QFileInfo(f.saved).completeBaseName() + ".pdf");
        const int pages = test::pdfPageCount(pdf);
        // Two pages wide, three blocks of four, four of four, one of one... : the figures'
        // pages, then (.xlsx) a page per chart.
        const int figurePages = format == int(WorkbookFormat::Xls) ? pages : pages - items.size();
        QVERIFY2(figurePages >= 4 && figurePages % 2 == 0, qPrintable(QString::number(pages)));
        QSet<QString> storesSeen;
        QSet<QString> itemsSeen;
        for (int p = 1; p <= figurePages; ++p) {
            const QStringList lines = test::pdfText(pdf, p, p).split(u'\n', Qt::SkipEmptyParts);
            QVERIFY(lines.size() > 4);
            QCOMPARE(lines[0].trimmed(), QStringLiteral("期間單品銷售比較表"));
            QCOMPARE(lines[1].trimmed(), QStringLiteral("類型：依金額統計"));
            // The page's figures start with an item's name, then its stores.
            QVERIFY2(lines[2].trimmed().startsWith(QStringLiteral("單品：")), qPrintable(lines[2]));
            const QStringList storeLine = lines[3].split(u' ', Qt::SkipEmptyParts);
            QVERIFY2(!storeLine.isEmpty() && stores.contains(storeLine.first()),
                     qPrintable(lines[3]));
            for (const QString &line : lines) {
                if (line.trimmed().startsWith(QStringLiteral("單品：")))
                    itemsSeen.insert(line.trimmed().mid(3));
                for (const QString &word : line.split(u' ', Qt::SkipEmptyParts))
                    if (stores.contains(word) || word == u"合計")
                        storesSeen.insert(word);
            }
            const QString footer = QStringLiteral("第 %1 頁，共 %2 頁").arg(p).arg(pages);
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                 [&](const QString &line) { return line.trimmed() == footer; }),
                     qPrintable(footer));
        }
        QCOMPARE(itemsSeen.size(), items.size());
        QCOMPARE(storesSeen.size(), stores.size() + 1);
    }

    void columnsFitTheirWidestText() {
        Fixture f;
        fillGrid(f.fgList, {"A01", "B02"},
                 {QStringLiteral("一個名字很長很長很長很長的單品"), "紅茶", "咖啡"});
        f.fgList.setTextMatrix(3, 1, QStringLiteral("12,345,678"));
        f.fgList.setTextMatrix(16, 2, QStringLiteral("-12345.25"));
        f.fgList.setTextMatrix(15, 3, QStringLiteral("98,765,432,100"));
        QVERIFY(f.run());
        const test::XlsView xls = test::readXls(f.saved, QStringLiteral("xlrd"));
        for (int c = 0; c < f.fgList.cols(); ++c) {
            int widest = 0;
            for (int r = 2; r < f.fgList.rows(); ++r)
                widest = std::max(widest, widthUnits(f.fgList.cell(r, c)));
            const QString letter = QString(QChar(u'A' + c));
            // Stored in 256ths of a character, with the cell padding's 182 added.
            QCOMPARE(xls.width(0, letter), (widest + 1) * 256.0 + 182.0);
        }
    }

    void gnumericReadsTheSame() {
        Fixture f;
        QVERIFY(f.run());
        const test::XlsView xls = test::readXls(f.saved, QStringLiteral("gnumeric"), {"B7"});
        QCOMPARE(xls.merged(0), QStringList{"A1:E1"});
        QCOMPARE(xls.row(0, 3), (QStringList{"", "A01", "B02", "C03", "合計"}));
        QCOMPARE(xls.row(0, 4),
                 (QStringList{"2024/05/01-2024/05/31", "1235", "1235", "1235", "1234567"}));
        QCOMPARE(xls.cell("B7")["type"].toString(), QStringLiteral("number"));
    }

    void oneItemOneStore() {
        Fixture f;
        fillGrid(f.fgList, {"A01"}, {"紅茶"}, QStringLiteral("類型：依數量統計"));
        QVERIFY(f.run());
        const test::XlsView xls = test::readXls(f.saved, QStringLiteral("xlrd"), {"B4", "C4"});
        QCOMPARE(xls.merged(0), QStringList{"A1:C1"});
        QCOMPARE(xls.row(0, 1), QStringList{"類型：依數量統計"});
        QCOMPARE(xls.row(0, 3), (QStringList{"", "A01", "合計"}));
        QCOMPARE(xls.cell("B4")["fill"].toString(), QStringLiteral("99CCFF"));
        QCOMPARE(xls.border("C4", "right"), QStringLiteral("medium"));
    }

    void oneFilePerDay() {
        Fixture f;
        f.options.oneFile = true;
        QVERIFY(f.run());
        const QString first = f.saved;
        fillGrid(f.fgList, {"A01"}, {"紅茶"}, QStringLiteral("類型：依數量統計"));
        QVERIFY(f.run());
        QCOMPARE(f.saved, first);
        QCOMPARE(f.reportFiles(), QStringList{kPlainName});
        const test::XlsView xls = test::readXls(f.saved, QStringLiteral("xlrd"));
        QCOMPARE(xls.row(0, 1), QStringList{"類型：依數量統計"}); // the second run's
        QVERIFY(f.rows().isEmpty());
    }

    void numberedFiles() {
        Fixture f;
        QVERIFY(f.run());
        QVERIFY(f.run());
        QVERIFY(f.run());
        QCOMPARE(f.reportFiles(), (QStringList{kPlainName, "20240603期間單品銷售比較表_01.xls",
                                               "20240603期間單品銷售比較表_02.xls"}));
        QCOMPARE(QFileInfo(f.saved).fileName(),
                 QStringLiteral("20240603期間單品銷售比較表_02.xls"));
        // Numbers count per base period: the program number with "A", the first day as YYMMDD.
        QCOMPARE(f.rows(), QStringList{"KRV0402A|240501|3"});
        // Another base period counts from 1 again, but the names _01 and _02 are taken: it
        // draws on to a free one and every earlier workbook stays.
        f.options.dateB = QStringLiteral("2024/04/01");
        QVERIFY(f.run());
        QCOMPARE(QFileInfo(f.saved).fileName(),
                 QStringLiteral("20240603期間單品銷售比較表_03.xls"));
        QCOMPARE(f.reportFiles().size(), 4);
        QCOMPARE(f.rows(), (QStringList{"KRV0402A|240501|3", "KRV0402A|240401|4"}));
    }

    // Cancelled while its cells are written: no workbook, in either mode; the day's earlier
    // workbook stays as it was, a name claimed for this run goes again, and the window is
    // given back (pointer and enabled state) as after any end.
    void cancelWritesNoWorkbook_data() {
        QTest::addColumn<bool>("oneFile");
        QTest::newRow("one file a day") << true;
        QTest::newRow("numbered") << false;
    }
    void cancelWritesNoWorkbook() {
        QFETCH(bool, oneFile);
        Fixture f;
        f.options.oneFile = oneFile;
        QVERIFY(f.run());
        QFile earlier(f.report(kPlainName));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray before = earlier.readAll();
        earlier.close();
        f.opened.clear();
        f.saved.clear();
        QList<long long> rowsDone;
        platform::Feedback feedback(
            [&](const platform::Feedback::Progress &p) {
                if (p.stage != u"寫入 Excel 檔")
                    return;
                QCOMPARE(p.total, 12);
                rowsDone << p.done;
                if (p.done == 4)
                    feedback.cancel();
            },
            0);
        QVERIFY_THROWS_EXCEPTION(
            platform::Canceled,
            fmKRV0301_PrintToExcel(f.session, f.fgList, f.options, f.saved, f.host, feedback));
        // Counted up row by row, and stopped at the row where the cancel came.
        QVERIFY(std::is_sorted(rowsDone.cbegin(), rowsDone.cend()));
        QCOMPARE(rowsDone.last(), 4);
        QCOMPARE(f.reportFiles(), QStringList{kPlainName});
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), before);
        QVERIFY(f.saved.isEmpty());
        QVERIFY(f.opened.isEmpty());
        QCOMPARE(f.begun, 2);
        QCOMPARE(f.ended, 2);
    }

    void noNumberGivesZeroSuffix() {
        Fixture f;
        QVERIFY(f.run());
        f.db.exec("DROP TABLE xxNO");
        QVERIFY(f.run());
        QCOMPARE(QFileInfo(f.saved).fileName(),
                 QStringLiteral("20240603期間單品銷售比較表_00.xls"));
        QCOMPARE(f.recorder.boxes.size(), 0);
    }

    void reportFolderMissing() {
        Fixture f;
        QVERIFY(QDir(f.site.report()).removeRecursively());
        QVERIFY(!f.run());
        QCOMPARE(f.recorder.boxes.size(), 1);
        QVERIFY(f.recorder.boxes.first().text.startsWith(
            QStringLiteral("處理程序: (fmKRV0301_PrintToExcel)")));
        QVERIFY(f.saved.isEmpty());
        QVERIFY(!QFileInfo::exists(f.site.report()));
        QCOMPARE(f.begun, 1);
        QCOMPARE(f.ended, 1);
        QVERIFY(f.opened.isEmpty());
    }

    // A running spreadsheet application only stops the export when it shows the very file
    // that would be replaced.
    void fileOpenInSpreadsheet_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("lockFile");
        QTest::addColumn<bool>("refused");
        QTest::newRow("shown in the application") << true << true << true;
        QTest::newRow("application runs, file not open") << true << false << false;
        QTest::newRow("stale lock, no application") << false << true << false;
    }
    void fileOpenInSpreadsheet() {
        QFETCH(bool, running);
        QFETCH(bool, lockFile);
        QFETCH(bool, refused);
        Fixture f;
        f.options.oneFile = true;
        QVERIFY(f.run());
        const QByteArray before = [&] {
            QFile file(f.saved);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        if (lockFile) {
            QFile lock(f.report(QStringLiteral(".~lock.") + kPlainName + QLatin1Char('#')));
            QVERIFY(lock.open(QIODevice::WriteOnly));
        }
        f.spreadsheetRunning = running;
        f.opened.clear();
        f.recorder.boxes.clear();
        fillGrid(f.fgList, {"A01"}, {"紅茶"});
        QCOMPARE(f.run(), !refused);
        QFile file(f.report(kPlainName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll() == before, refused);
        if (refused) {
            QCOMPARE(f.recorder.boxes.size(), 1);
            QCOMPARE(f.recorder.boxes.first().text,
                     QStringLiteral("Excel 程式已經在執行中, 請先把Excel關掉."));
            QVERIFY(f.opened.isEmpty());
        } else {
            QVERIFY(f.recorder.boxes.isEmpty());
            QCOMPARE(f.opened.size(), 1);
        }
    }

    // A workbook that nothing opens is still saved: the status line says so, and why, in the
    // desktop opener's own words.
    void savedButNotOpened_data() {
        QTest::addColumn<QString>("opener"); // xdg-open's script; none on the path when empty
        QTest::addColumn<QString>("reason"); // empty when the file opened
        QTest::newRow("no desktop opener") << ""
                                           << "找不到 xdg-open";
        QTest::newRow("opener refuses")
            << "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3"
            << "xdg-open: no method available for opening '";
        QTest::newRow("opener fails silently") << "exit 4"
                                               << "xdg-open 結束碼 4";
        QTest::newRow("opened") << "exit 0"
                                << "";
        QTest::newRow("application stays open") << "/bin/sleep 4"
                                                << "";
    }
    void savedButNotOpened() {
        QFETCH(QString, opener);
        QFETCH(QString, reason);
        Fixture f;
        f.recorder.opener = {};
        const QString tools = f.site.root() + QStringLiteral("/tools");
        QVERIFY(QDir().mkpath(tools));
        if (!opener.isEmpty()) {
            QFile script(tools + QStringLiteral("/xdg-open"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n" + opener.toUtf8() + "\n");
            script.close();
            QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", tools.toUtf8());
        const bool saved = f.run();
        qputenv("PATH", path);
        QVERIFY(saved);
        QVERIFY(QFileInfo::exists(f.saved));
        const QStringList said = f.recorder.statuses.filter(QStringLiteral("已存檔"));
        if (reason.isEmpty()) {
            QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
        } else {
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().startsWith(QStringLiteral("已存檔，但無法開啟 (") + reason),
                     qPrintable(said.first()));
            QVERIFY2(said.first().endsWith(QStringLiteral("): ") + f.saved),
                     qPrintable(said.first()));
        }
        QCOMPARE(f.ended, 1);
    }

    void notOpenedWhenNotAsked() {
        Fixture f;
        f.options.open = false;
        QVERIFY(f.run());
        QVERIFY(QFileInfo::exists(f.saved));
        QVERIFY(f.opened.isEmpty());
    }
};

QTEST_MAIN(TestComparisonWorkbook)
#include "tst_comparisonworkbook.moc"
