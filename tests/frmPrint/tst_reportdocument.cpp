/*
 * Tests ReportDocument: the export grid that AddFGLine fills, the set-up that ResetPage restores,
 * the letterhead and logo stamped on every page, and CSV export in code page 950. Most tests build
 * a report with composeReport, which resets the report, lays out text and table rows on vsp() and
 * copies each line into the export grid. Page content is checked in two ways: from the draw ops
 * kept per page, or by running pdftotext and pdfimages on a saved PDF. A RecordingUi collects
 * message boxes, so a test can check that none was shown.
 */
#include "basBase/Log.h"
#include "common/TestSupport.h"
#include "frmPrint/ReportDocument.h"
#include "frmPrint/ReportExport.h"
#include "platform/Fonts.h"
#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using krv::ReportDocument;
using krv::platform::DrawOp;

namespace {

// Nine column entries, one for each of kCaption's nine cells; kCaption uses | between cells and ;
// to end the row, the separators composeReport sets.
const QString kLayout = QStringLiteral("<1100|<1100|^900|^900|<900|<2200|>800|>800|>1000;");
const QString kCaption =
    QStringLiteral("店別|帳單號碼|交易方式|交易時間|菜色類別|菜色名稱|數量|單價|總金額;");

// Returns the tool's standard output; if it does not finish within 60 seconds, or cannot start, it
// returns a marker text instead, so the following text check fails with a readable value.
QString run(const QString &program, const QStringList &args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// -f and -l set the first and last page to the same number, so only that page is extracted;
// -layout keeps columns side by side and "-" sends the text to standard output.
QString pdfPageText(const QString &path, int page) {
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
}

// Composes a report the way the report procedures do, with `lines` table lines.
void composeReport(ReportDocument &report, int lines,
                   const QString &title = QStringLiteral("單品明細表")) {
    // Resetting first means that a second compose on the same report starts from an empty export
    // grid and a new page set; the argument becomes the grid's column count, as
    // resetPageRestoresTheSetUp shows with 4.
    report.ResetPage(9);
    report.fvHeader = title;
    // The title, the heading, the caption and each table line all go into the export grid, so n
    // lines give n + 3 grid rows, e.g. 80 lines give 83.
    report.AddFGLine(title);
    report.fvProgID = QStringLiteral("KRV0402(E)");
    auto &vsp = report.vsp();
    vsp.setOrientation(0);
    vsp.setFontName(QStringLiteral("新細明體"));
    // Set after ResetPage, which puts back "#;"; without this the | and ; in the rows below would
    // not split cells.
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.startDoc();
    vsp.setFontSize(12);
    vsp.setTextAlign(6);
    const QString heading = QStringLiteral("統計日期：2024/01/01 - 2024/01/31");
    vsp.paragraph(heading);
    report.AddFGLine(heading);
    vsp.setCurrentY(vsp.currentY() + 200);
    vsp.setFontSize(10);
    vsp.addTable(kLayout, {}, kCaption, {}, {}, true);
    report.AddFGLine(kCaption);
    for (int i = 0; i < lines; ++i) {
        // Bill numbers start at 1000, so every row differs; the third line carries 1002, which
        // secondReportReplacesTheFirst looks for.
        const QString line = QStringLiteral("A01|%1|1|2|10|雞腿便當|1|85|85;").arg(1000 + i);
        vsp.addTable(kLayout, kCaption, line, {}, {}, true);
        report.AddFGLine(line);
    }
    vsp.endDoc();
}

QStringList rowOf(const krv::platform::Grid &grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid.cols(); ++c)
        cells.append(grid.cell(row, c));
    return cells;
}

// Returns the first picture op on the page, or nullptr if there is none; callers number pages from
// 1.
const DrawOp *pictureOf(const ReportDocument &report, int page) {
    for (const DrawOp &op : report.vsp().page(page).ops)
        if (op.kind == DrawOp::Kind::Picture)
            return &op;
    return nullptr;
}

} // namespace

class TestReportDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so every report in the run is laid out with the same font
    // substitutions.
    void initTestCase() { krv::platform::installFontSubstitutions(); }
    void addFGLine_data();
    void addFGLine();
    void csvIn950_data();
    void csvIn950();
    void resetPageRestoresTheSetUp();
    void secondReportReplacesTheFirst();
    void everyPageIsStamped();
    void logo_data();
    void logo();
    void resetFailureIsRecordedSilently();
    void defaultExportName();
};

// Each row is split into three cells because addFGLine resets to three columns; missing cells come
// back empty and a line with no cell separator lands whole in the first cell.
void TestReportDocument::addFGLine_data() {
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("three texts") << "|;"
                                 << "甲|乙|丙;" << QStringList{"甲", "乙", "丙"};
    QTest::newRow("no row end") << "|;"
                                << "甲|乙|丙" << QStringList{"甲", "乙", "丙"};
    QTest::newRow("empty line, empty row") << "|;"
                                           << "" << QStringList{"", "", ""};
    QTest::newRow("no separator, first cell only")
        << "|;"
        << "統計日期：2024/01/01" << QStringList{"統計日期：2024/01/01", "", ""};
    // Only one trailing row end is removed, so the second ; stays as text in the second cell.
    QTest::newRow("only one row end dropped") << "|;"
                                              << "a|b;;" << QStringList{"a", "b;", ""};
    // With "#;" as separators, | is plain text and does not split the line.
    QTest::newRow("title under #; stays one cell")
        << "#;"
        << "部門|統計表" << QStringList{"部門|統計表", "", ""};
    QTest::newRow("spaces kept") << "|;"
                                 << "  |1,234|;" << QStringList{"  ", "1,234", ""};
    QTest::newRow("row end alone") << "|;"
                                   << ";" << QStringList{"", "", ""};
}

void TestReportDocument::addFGLine() {
    QFETCH(QString, separators);
    QFETCH(QString, line);
    QFETCH(QStringList, cells);
    krv::test::RecordingUi ui;
    ReportDocument report(ui);
    report.ResetPage(3);
    report.vsp().setTableSeparators(separators);
    report.AddFGLine(line);
    QCOMPARE(report.fgList().rows(), 1);
    QCOMPARE(rowOf(report.fgList(), 0), cells);
    QVERIFY(ui.boxes.isEmpty());
}

void TestReportDocument::resetPageRestoresTheSetUp() {
    krv::ConsoleUserInterface console;
    ReportDocument report(console);
    // The spy is made after construction, so the two signals counted at the end come from
    // composeReport's ResetPage(9) and the explicit ResetPage(4).
    QSignalSpy reset(&report, &ReportDocument::pageReset);
    QVERIFY(!report.exportReady());
    auto &vsp = report.vsp();
    // Creation already applies the set-up.
    QCOMPARE(vsp.marginTop(), 1200);
    QCOMPARE(vsp.marginBottom(), 1000);
    QCOMPARE(vsp.tableSeparators(), QStringLiteral("#;"));
    // The left and right margins are not fixed numbers here, so the fresh report's values are kept
    // and compared after the reset.
    const int left = vsp.marginLeft();
    const int right = vsp.marginRight();

    composeReport(report, 60);
    vsp.setMarginTop(100);
    vsp.setFontBold(true);
    vsp.setFontSize(15);
    vsp.setTextAlign(8);
    report.ResetPage(4);

    QCOMPARE(vsp.tableSeparators(), QStringLiteral("#;"));
    QCOMPARE(vsp.tableBorder(), 7);
    QCOMPARE(vsp.marginTop(), 1200);
    QCOMPARE(vsp.marginBottom(), 1000);
    QCOMPARE(vsp.marginLeft(), left);
    QCOMPARE(vsp.marginRight(), right);
    // The reset brings back 標楷體, although composeReport set 新細明體.
    QCOMPARE(vsp.fontName(), QStringLiteral("標楷體"));
    QCOMPARE(vsp.fontSize(), 10.0);
    QVERIFY(!vsp.fontBold());
    QCOMPARE(vsp.textAlign(), 6);
    QCOMPARE(report.fgList().cols(), 4);
    QCOMPARE(report.fgList().rows(), 0);
    QCOMPARE(report.fgList().columnSeparator(), QLatin1Char('#'));
    QVERIFY(report.exportReady());
    QCOMPARE(reset.size(), 2);
}

void TestReportDocument::secondReportReplacesTheFirst() {
    krv::ConsoleUserInterface console;
    ReportDocument report(console);
    // 80 lines run past one page; the grid holds 83 rows: the lines plus title, heading and
    // caption.
    composeReport(report, 80, QStringLiteral("部門銷售金額統計表"));
    QVERIFY(report.vsp().pageCount() > 1);
    QCOMPARE(report.fgList().rows(), 83);

    composeReport(report, 2, QStringLiteral("單品明細表"));
    // Two lines fit on one page; neither the first report's title nor its bill number 1002 may
    // appear there.
    QCOMPARE(report.vsp().pageCount(), 1);
    QCOMPARE(report.fgList().rows(), 5);
    QCOMPARE(report.fgList().cell(0, 0), QStringLiteral("單品明細表"));
    for (const DrawOp &op : report.vsp().page(1).ops)
        QVERIFY(op.text != u"部門銷售金額統計表" && op.text != u"1002");
}

void TestReportDocument::everyPageIsStamped() {
    krv::test::TempSite site;
    krv::ConsoleUserInterface console;
    ReportDocument report(krv::Letterhead{QStringLiteral("美味餐飲股份有限公司"), {}}, console);
    // A fixed clock makes the printed time known, so each page's time line can be matched against
    // 13:45:07.
    report.now = [] { return QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)); };
    composeReport(report, 130);
    const int pages = report.vsp().pageCount();
    // 130 lines fill exactly three pages here, which the footer's page counts 1/3 to 3/3 depend
    // on.
    QCOMPARE(pages, 3);

    const QString path = site.root() + QStringLiteral("/單品明細表.pdf");
    const krv::Outcome saved = report.savePdf(path);
    QVERIFY2(saved.ok(), qPrintable(saved.message()));
    for (int i = 1; i <= pages; ++i) {
        const QString text = pdfPageText(path, i);
        QStringList lines = text.split(QLatin1Char('\n'));
        // Blank lines are dropped so that the footer, drawn at the bottom, is the last line left.
        lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
        auto lineOf = [&](const QString &what) {
            for (int n = 0; n < lines.size(); ++n)
                if (lines[n].contains(what))
                    return n;
            return -1;
        };
        const int custLine = lineOf(QStringLiteral("美味餐飲股份有限公司"));
        const int titleLine = lineOf(QStringLiteral("單品明細表"));
        const int timeLine = lineOf(QStringLiteral("列印時間:"));
        const int footLine = lineOf(QStringLiteral("程式編號:KRV0402(E)"));
        // The title (700 from the top, 15 pt) and the print time (900, 8 pt) overlap in height,
        // so a text reader may put them on one line; the print time stays right of the title.
        QVERIFY2(custLine >= 0 && custLine < titleLine && titleLine <= timeLine, qPrintable(text));
        QVERIFY2(lines[timeLine].contains(QStringLiteral("13:45:07")), qPrintable(lines[timeLine]));
        // Footer: program, customer and page number on one line, at the bottom of the page.
        QVERIFY2(footLine == lines.size() - 1, qPrintable(text));
        QVERIFY2(lines[footLine].contains(QRegularExpression(
                     QStringLiteral("程式編號:KRV0402\\(E\\)\\s+美味餐飲股份有限公司\\s+頁次:%1/%2")
                         .arg(i)
                         .arg(pages))),
                 qPrintable(lines[footLine]));
        // The customer name appears twice per page: once in the letterhead and once in the footer.
        QCOMPARE(text.count(QStringLiteral("美味餐飲股份有限公司")), 2);
        if (timeLine == titleLine)
            QVERIFY(lines[timeLine].indexOf(QStringLiteral("列印時間:")) >
                    lines[titleLine].indexOf(QStringLiteral("單品明細表")));
    }
    // The picture goes on every page at 800, 500.
    const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    // pdfimages -list prints one row per image, starting with its page number; three rows for
    // pages 1 to 3 means one image per page.
    QCOMPARE(images.count(QRegularExpression(QStringLiteral("\\n\\s+[1-3]\\s+\\d+\\s+image"))), 3);
    for (int i = 1; i <= pages; ++i) {
        const DrawOp *picture = pictureOf(report, i);
        QVERIFY(picture);
        // With no logo file in the letterhead, the drawn picture keeps the 480 × 480 box at 800,
        // 500.
        QCOMPARE(QRect(picture->x, picture->y, picture->w, picture->h), QRect(800, 500, 480, 480));
    }
}

// Only a readable picture changes the drawn size; a missing file, a directory, an empty setting
// and a broken file all fall back to the 480 × 480 box.
void TestReportDocument::logo_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QSize>("drawnSize");
    QTest::addColumn<bool>("fromFile");
    // The test picture is 40 × 20 pixels at 96 dots per inch: 600 × 300 twips.
    QTest::newRow("configured file") << "logo.png" << QSize(600, 300) << true;
    QTest::newRow("missing file") << "none.png" << QSize(480, 480) << false;
    QTest::newRow("a directory") << "LOG" << QSize(480, 480) << false;
    QTest::newRow("no setting") << "" << QSize(480, 480) << false;
    QTest::newRow("not a picture") << "broken.png" << QSize(480, 480) << false;
}

void TestReportDocument::logo() {
    QFETCH(QString, setting);
    QFETCH(QSize, drawnSize);
    QFETCH(bool, fromFile);
    krv::test::TempSite site;
    krv::test::RecordingUi ui;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // 3780 dots per metre is 96 dots per inch, so 40 pixels are 40 × 1440 / 96 = 600 twips and 20
    // pixels are 300.
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    QVERIFY(picture.save(site.root() + QStringLiteral("/logo.png")));
    QFile broken(site.root() + QStringLiteral("/broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();
    // An empty setting gives an empty logo path, not the site folder followed by a slash.
    const QString logoFile = setting.isEmpty() ? QString() : site.root() + u'/' + setting;

    ReportDocument report(krv::Letterhead{{}, logoFile}, ui);
    QCOMPARE(report.letterhead().logoFile, logoFile);
    composeReport(report, 80);
    QVERIFY(report.vsp().pageCount() >= 2);
    for (int i = 1; i <= report.vsp().pageCount(); ++i) {
        const DrawOp *op = pictureOf(report, i);
        QVERIFY(op);
        QCOMPARE(QPoint(op->x, op->y), QPoint(800, 500));
        QCOMPARE(QSize(op->w, op->h), drawnSize);
    }
    // Pixel 5, 5 is red only when the file was loaded; the fallback picture has another colour
    // there.
    QCOMPARE(report.logo().pixelColor(5, 5) == QColor(Qt::red), fromFile);
    QVERIFY(ui.boxes.isEmpty());
}

void TestReportDocument::resetFailureIsRecordedSilently() {
    krv::test::TempSite site;
    krv::test::RecordingUi ui;
    // The normal log stays where it is; the error log moves into the test site so the test can
    // read it.
    krv::setLogFiles({krv::logFiles().log, site.log() + QStringLiteral("/KRV0402.ERR")});
    ReportDocument report(ui);
    composeReport(report, 3);
    // A negative count makes the reset fail; the failure goes to the error log, and no box is
    // shown.
    report.ResetPage(-1);
    QVERIFY(ui.boxes.isEmpty());
    QVERIFY(site.readAnsi(krv::logFiles().err).contains(QStringLiteral("frmPrint_ResetPage")));
    // The rest of the reset is skipped: the export grid keeps the lines.
    QCOMPARE(report.fgList().rows(), 6);
}

void TestReportDocument::defaultExportName() {
    krv::test::TempSite site;
    krv::ConsoleUserInterface console;
    ReportDocument report(console);
    // With fvHeader still empty, the name falls back to this fixed one; once a header is set, the
    // header is used.
    QCOMPARE(report.defaultExportName(), QStringLiteral("KRV0402報表輸出"));
    report.fvHeader = QStringLiteral("部門統計分析表");
    QCOMPARE(report.defaultExportName(), QStringLiteral("部門統計分析表"));
}

void TestReportDocument::csvIn950_data() {
    QTest::addColumn<int>("badLine"); // 0: none
    QTest::newRow("every line held") << 0;
    QTest::newRow("a line it cannot hold, past the first piece written") << 3001;
}

// "存檔CSV" in code page 950, from the preview's export grid and streamed line by line, gives
// the same bytes, without a mark; a line the code page cannot hold is refused both ways with
// its line and character named, and no file is made.
void TestReportDocument::csvIn950() {
    // With 3200 lines, a bad line at 3001 lets the streaming writer write part of the file before
    // it meets that line, yet no file may remain afterwards.
    QFETCH(int, badLine);
    krv::test::RecordingUi ui;
    ReportDocument report(ui);
    report.ResetPage(3);
    report.csvEncoding = krv::platform::CsvEncoding::Codepage950;
    report.vsp().setTableSeparators(QStringLiteral("|;"));
    QStringList lines;
    for (int i = 1; i <= 3200; ++i)
        lines << (i == badLine ? QStringLiteral("堃記|%1|碁銹裏;")
                               : QStringLiteral("飯類|%1|碁銹裏;"))
                     .arg(i);
    for (const QString &line : lines)
        report.AddFGLine(line);
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.csv"));
    const QString streamed = dir.filePath(QStringLiteral("streamed.csv"));
    bool refused = false;
    try {
        // saveCsv reports an unmappable character by throwing; the row it gives counts lines from
        // 1, like badLine.
        report.saveCsv(whole);
    } catch (const krv::platform::CsvUnmappable &refusal) {
        refused = true;
        QCOMPARE(refusal.row(), badLine);
    }
    QCOMPARE(refused, badLine > 0);
    bool finished = false;
    {
        krv::platform::OutputFiles outputs;
        const auto writer = krv::csvLineWriter(outputs, streamed, 3, report.csvEncoding);
        for (const QString &line : lines)
            writer->addLine(line, u'|', u';', 3);
        finished = writer->finish(ui);
        // commit must report the same result as finish.
        QCOMPARE(outputs.commit(), finished);
    }
    QCOMPARE(finished, badLine == 0);
    if (badLine > 0) {
        QVERIFY(!QFile::exists(whole));
        QVERIFY(!QFile::exists(streamed));
        // Both refusals together leave exactly one box, and it names the line number and the
        // character.
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY2(ui.boxes[0].text.contains(QStringLiteral("第 %1 列的「堃」").arg(badLine)),
                 qPrintable(ui.boxes[0].text));
        return;
    }
    QFile a(whole);
    QFile b(streamed);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    QCOMPARE(b.readAll(), bytes);
    QVERIFY(bytes.startsWith("\xB6\xBA\xC3\xFE,1,")); // 飯類 in code page 950, no mark
    QVERIFY(ui.boxes.isEmpty());
}

QTEST_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
