// The report workbook exports: a new workbook with the F0.. header, rows appended to a
// template written by another program, long shared string tables, and the refusals.

#include "XlsProbe.h"
#include "basMS_Excel/Biff.h"
#include "basMS_Excel/XlsExport.h"
#include "common/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace krv;
using krv::test::addReaderRows;
using krv::test::readXls;
using krv::test::XlsView;
using Status = xls::XlsResult::Status;

namespace {
// Gives an empty array for a file it cannot open. Tests compare it before and after a refused
// export to show the file was left byte for byte as it was.
QByteArray fileHash(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The pattern has no surrogate pairs, so cutting it with left() gives exactly length characters
// and never half a pair. For example, 299 may end partway through a pattern.
QString longText(int length) {
    QString text;
    const QString pattern = QStringLiteral("牛肉麵 beef-noodle 123 ");
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

// The lines of a report like Report C: title, caption, data lines with printed amounts.
ExportRows reportLines(int dataLines) {
    // The data lines carry leading and trailing spaces and an empty fourth cell, so the export's
    // trimming and trailing-cell handling are exercised. For i = 1 the line is "  A001 台北店 ",
    // "1,037", "1%".
    ExportRows lines;
    lines.columnCount = 4;
    lines.rows.append({QStringLiteral("部門銷售金額統計表"), QString(), QString(), QString()});
    lines.rows.append({QStringLiteral("門市"), QStringLiteral("金額"), QStringLiteral("比率"),
                       QStringLiteral("備註")});
    for (int i = 0; i < dataLines; ++i)
        lines.rows.append({QStringLiteral("  A%1 台北店 ").arg(i, 3, 10, QLatin1Char('0')),
                           QLocale(QLocale::English).toString(1000 + i * 37),
                           QStringLiteral("%1%").arg(i % 100), QString()});
    return lines;
}

// reportLines and longText pad only with plain spaces, so trimming the ends gives what a reader
// shows after export.
QString expectedCell(const QString &cell) {
    return cell.trimmed();
}

// Hidden entries are listed too, so a temporary file left behind by a failed write would make the
// comparison fail.
QStringList entriesOf(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}
} // namespace

// Export tests. Each one writes into its own temporary folder and checks the result with the
// external readers, or checks the refusal and that no file changed.
class TestExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void newWorkbookLayout_data() { addReaderRows(); }
    void newWorkbookLayout();
    void longSharedStringTable_data() { addReaderRows(); }
    void longSharedStringTable();
    void sharedStringsSplitAtRecordBoundaries();
    void tooManyRowsWritesNothing();
    void sizeRefusalBeforeAFile_data();
    void sizeRefusalBeforeAFile();
    void unwritableTargetLeavesNoFile_data();
    void unwritableTargetLeavesNoFile();
    void appendKeepsTheTemplate_data();
    void appendKeepsTheTemplate();
    void appendToOwnAndGnumericWorkbooks_data();
    void appendToOwnAndGnumericWorkbooks();
    void appendRefusedBelowFullTemplate();
    void templateWithoutReportSheet();
    void templateThatIsNoWorkbook();
    void failuresReachTheUser();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Replaced in init before every test function, so file names may repeat across tests.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExport::init() {
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder and
    // contents.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestExport::newWorkbookLayout() {
    QFETCH(QString, reader);
    ExportRows lines;
    lines.columnCount = 3;
    const QString quoted = QStringLiteral("O'Neil \"特製\" 套餐, 大");
    const QString longCell = longText(299) + QStringLiteral("尾");
    lines.rows = {
        {QStringLiteral("部門銷售金額統計表"), QString(), QString()},
        {QStringLiteral("  "), QStringLiteral("1,234"), QStringLiteral("33.33%")},
        {quoted, QString(), QStringLiteral(" 001 ")},
        {longCell},
        {QStringLiteral("合計"), QStringLiteral("12,345,678"), QStringLiteral("x"),
         QStringLiteral("past the column count")},
        // only spaces are trimmed: a full-width space or a tab is part of the text
        {QStringLiteral("豆花\u3000"), QStringLiteral("\t仙草 "), QStringLiteral(" \u3000")},
    };
    const QString file = path(QStringLiteral("out.xls"));
    // Removing any earlier file makes sure the file read below comes from this Save2XLS call.
    QFile::remove(file);
    const xls::XlsResult result = Save2XLS(lines, file);
    QVERIFY2(result.ok(), qPrintable(result.message));

    // B3, C3 and C4 are requested so the reader reports their types and stored values.
    const XlsView v = readXls(file, reader, {"B3", "C3", "C4"});
    QCOMPARE(v.structureProblems(), QStringList());
    QCOMPARE(v.sheetNames(), QStringList{QStringLiteral("REPORT")});
    // Seven rows: the F0..F2 column-name row, then the six lines.
    QCOMPARE(v.rowCount(0), 7);
    QCOMPARE(v.row(0, 0), (QStringList{"F0", "F1", "F2"}));
    QCOMPARE(v.row(0, 1), QStringList{QStringLiteral("部門銷售金額統計表")});
    // A cell of only spaces trims to empty; the row keeps it because later cells are filled.
    QCOMPARE(v.row(0, 2), (QStringList{"", "1,234", "33.33%"}));
    QCOMPARE(v.row(0, 3), (QStringList{quoted, "", "001"}));
    QCOMPARE(v.row(0, 4), QStringList{longCell});
    // The fourth cell lies past columnCount 3 and is not written.
    QCOMPARE(v.row(0, 5), (QStringList{"合計", "12,345,678", "x"}));
    QCOMPARE(v.row(0, 6), (QStringList{"豆花\u3000", "\t仙草", "\u3000"}));
    // amounts stay the printed texts
    QCOMPARE(v.cell("B3")[u"type"].toString(), QStringLiteral("text"));
    QCOMPARE(v.cell("C3")[u"type"].toString(), QStringLiteral("text"));
    // " 001 " is trimmed but stays the text "001", not the number 1.
    QCOMPARE(v.cell("C4")[u"value"].toString(), QStringLiteral("001"));
}

void TestExport::longSharedStringTable() {
    QFETCH(QString, reader);
    // Thousands of distinct texts, narrow and wide, some longer than a record, some with
    // characters outside the basic plane: the table runs over many CONTINUE records.
    ExportRows lines;
    lines.columnCount = 3;
    // A fixed seed gives the same texts on every run, so a failing row number can be reproduced.
    QRandomGenerator random(20001212);
    QStringList expected;
    for (int i = 0; i < 2500; ++i) {
        QString a = QStringLiteral("item-%1-").arg(i) + QString(random.bounded(1, 40), u'x');
        QString b = QStringLiteral("品項%1").arg(i) + longText(random.bounded(0, 60));
        QString c;
        // i = 0 takes this branch. A multiple of both 250 and 97 would also land here, since this
        // test comes first.
        if (i % 250 == 0)
            c = longText(5000) + QString::number(i); // longer than one record
        else if (i % 97 == 0)
            c = QStringLiteral("𠀀𠀁%1𠀂").arg(i).repeated(200); // surrogate pairs
        else
            c = QStringLiteral("%1").arg(i * 7);
        lines.rows.append({a, b, c});
    }
    const QString file = path(QStringLiteral("long.xls"));
    QVERIFY(Save2XLS(lines, file).ok());
    const XlsView v = readXls(file, reader);
    QCOMPARE(v.structureProblems(), QStringList());
    // One more row than lines for the F0.. column-name row.
    QCOMPARE(v.rowCount(0), lines.rows.size() + 1);
    for (int i = 0; i < lines.rows.size(); ++i) {
        // Only column b can end in the pattern's trailing space, which the export trims. Columns a
        // and c never have spaces at their ends.
        const QStringList want{lines.rows.at(i).at(0), expectedCell(lines.rows.at(i).at(1)),
                               lines.rows.at(i).at(2)};
        // Stops at the first differing row and names it, instead of reporting up to 2500
        // comparisons.
        if (v.row(0, i + 1) != want)
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(i + 1)));
    }
}

void TestExport::sharedStringsSplitAtRecordBoundaries() {
    // A wide text whose surrogate pair would straddle the end of the SST record, and texts
    // filling several records: the writer's table reads back exactly, and the characters
    // continue in CONTINUE records that start with the repeated flags byte.
    using namespace xls::biff;
    // 4105 wide characters followed by a surrogate pair and one more character.
    const QString straddling =
        QString(4105, QChar(u'中')) + QStringLiteral("𠀀") + QStringLiteral("尾");
    const QString narrow(9000, u'n');
    QList<SstString> strings{
        {straddling, {}, {}}, {narrow, {}, {}}, {QStringLiteral("短"), {}, {}}};
    Stream stream;
    writeSst(stream, strings, 3);
    QList<QByteArray> parts;
    int continues = 0;
    // Walks the stream record by record: a 2-byte type, a 2-byte data length, then the data.
    for (qsizetype pos = 0; pos < stream.data().size();) {
        const auto type = readU16(stream.data(), pos);
        const auto length = readU16(stream.data(), pos + 2);
        QVERIFY(length <= kMaxRecordData);
        const QByteArray data = stream.data().mid(pos + 4, length);
        // Only the SST body and its CONTINUE bodies are collected, in order, which is the input
        // readSst expects.
        if (type == rt::Sst || type == rt::Continue)
            parts.append(data);
        if (type == rt::Continue) {
            ++continues;
            if (continues == 1)
                QCOMPARE(static_cast<int>(data.at(0)), 1); // wide characters go on
        }
        pos += 4 + length;
    }
    QVERIFY(continues >= 2);
    // Reassembles the strings from the split records, so the texts must match exactly across every
    // split.
    const QList<SstString> back = readSst(parts);
    QCOMPARE(back.size(), 3);
    QCOMPARE(back.at(0).text, straddling);
    QCOMPARE(back.at(1).text, narrow);
    QCOMPARE(back.at(2).text, QStringLiteral("短"));
    // the first record ends before the surrogate pair
    QCOMPARE(parts.first().size(), 8 + 3 + 2 * 4105);
}

void TestExport::tooManyRowsWritesNothing() {
    ExportRows lines;
    lines.columnCount = 1;
    // 65536 lines plus the F0.. column-name row would need 65537 rows.
    lines.rows = QList<QStringList>(65536, QStringList{QStringLiteral("x")});
    const QString file = path(QStringLiteral("big.xls"));
    xls::XlsResult result = Save2XLS(lines, file);
    QCOMPARE(result.status, Status::TooManyRows);
    // The message must give the line count and name both alternatives, CSV and XLSX.
    QVERIFY(result.message.contains(QStringLiteral("65536")));
    QVERIFY(result.message.contains(QStringLiteral("CSV")));
    QVERIFY(result.message.contains(QStringLiteral("「存檔XLSX」")));
    QVERIFY(!QFile::exists(file));
    // Not even a temporary file may be left in the folder.
    QCOMPARE(entriesOf(m_dir->path()), QStringList());

    // an earlier file of that name stays as it was
    QVERIFY(Save2XLS(reportLines(1), file).ok());
    const QByteArray before = fileHash(file);
    result = Save2XLS(lines, file);
    QCOMPARE(result.status, Status::TooManyRows);
    QCOMPARE(fileHash(file), before);
}

void TestExport::sizeRefusalBeforeAFile_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("intoTemplate");
    QTest::addColumn<QString>("said"); // "" when the lines may fit
    // 65535 lines plus the column-name row fill exactly 65536 rows.
    QTest::newRow("a new workbook's most") << 65535 << 4 << false << QString();
    QTest::newRow("one more, with the column-name row")
        << 65536 << 4 << false << QStringLiteral("報表共 65536 列, 超過 XLS 工作表 65536 列的上限");
    // An append writes no column-name row, so 65536 lines pass this check. The template's own used
    // rows are checked later, as appendRefusedBelowFullTemplate shows.
    QTest::newRow("a template may still take them") << 65536 << 4 << true << QString();
    QTest::newRow("no template takes more")
        << 65537 << 4 << true << QStringLiteral("報表共 65537 列, 超過 XLS 工作表 65536 列的上限");
    // 256 columns is still accepted; 257 is the first refused.
    QTest::newRow("256 columns") << 10 << 256 << false << QString();
    QTest::newRow("257 columns") << 10 << 257 << false
                                 << QStringLiteral("報表共 257 欄, 超過 XLS 工作表 256 欄的上限");
}

// What is refused before a file is chosen: the message says why and names both exports that
// hold more.
void TestExport::sizeRefusalBeforeAFile() {
    QFETCH(int, lines);
    QFETCH(int, columns);
    QFETCH(bool, intoTemplate);
    QFETCH(QString, said);
    // An empty optional means the lines may be written; otherwise it holds the refusal to show.
    const std::optional<xls::XlsResult> refusal = sizeRefusal(lines, columns, intoTemplate);
    QCOMPARE(refusal.has_value(), !said.isEmpty());
    if (!refusal)
        return;
    QCOMPARE(refusal->status, Status::TooManyRows);
    // Only the prefix is compared; the text that names the other exports is checked by the
    // endsWith below.
    QVERIFY2(refusal->message.startsWith(said), qPrintable(refusal->message));
    QVERIFY2(refusal->message.endsWith(QStringLiteral("請改用「存檔CSV」或「存檔XLSX」.")),
             qPrintable(refusal->message));
}

void TestExport::unwritableTargetLeavesNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << QStringLiteral("missing");
    QTest::newRow("folder is a file") << QStringLiteral("file");
    QTest::newRow("target is a folder") << QStringLiteral("folder");
    QTest::newRow("read-only folder") << QStringLiteral("readonly");
}

void TestExport::unwritableTargetLeavesNoFile() {
    QFETCH(QString, kind);
    QString target;
    QString folder = m_dir->path();
    // Each kind makes the target impossible to create in a different way.
    if (kind == u"missing") {
        target = path(QStringLiteral("no/such/folder/out.xls"));
    } else if (kind == u"file") {
        // A plain file stands where a folder is needed, so plain.txt/out.xls cannot be created.
        QFile plain(path(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        target = path(QStringLiteral("plain.txt/out.xls"));
    } else if (kind == u"folder") {
        // The target name is already taken by a folder.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("out.xls")));
        target = path(QStringLiteral("out.xls"));
    } else {
#ifdef Q_OS_UNIX
        // A process running as root ignores the missing write permission, so this case cannot fail
        // as wanted.
        if (geteuid() == 0)
            QSKIP("folder permissions do not bind the superuser");
#endif
        folder = path(QStringLiteral("locked"));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("locked")));
        // Read and enter but no write, so creating out.xls inside fails.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        target = folder + QStringLiteral("/out.xls");
    }
    // Snapshot of the folder, to show the failed save leaves no partial or temporary file behind.
    const QStringList before = entriesOf(folder);
    const xls::XlsResult result = Save2XLS(reportLines(3), target);
    QCOMPARE(result.status, Status::CannotOpen);
    // The message is the fixed prefix followed by the target path as given.
    QCOMPARE(result.message, QStringLiteral("無法開啟輸出檔:") + target);
    QCOMPARE(entriesOf(folder), before);
    if (kind != u"folder")
        QVERIFY(!QFileInfo(target).isFile());
    // Gives write permission back so QTemporaryDir can delete the locked folder. It is harmless
    // for the other kinds.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestExport::appendKeepsTheTemplate_data() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("lineCount");
    // Four rows: each reader with a short append and one of 3000 lines.
    for (const char *reader : {"xlrd", "gnumeric"})
        for (const int count : {3, 3000})
            QTest::addRow("%s, %d lines", reader, count) << QString::fromLatin1(reader) << count;
}

void TestExport::appendKeepsTheTemplate() {
    QFETCH(QString, reader);
    QFETCH(int, lineCount);
    const QString templateFile = path(QStringLiteral("Report.xls"));
    // The template is written by xlwt rather than this code, and has two used rows and a second
    // sheet.
    test::makeXlwtTemplate(templateFile);
    // Read before any change, as the reference. "說明!A1" is cell A1 on the second sheet.
    const XlsView original = readXls(templateFile, reader, {"A1", "B2", "說明!A1"});

    const QString target = path(QStringLiteral("export.xls"));
    // The append goes into a copy, so templateFile stays unchanged for comparison.
    QVERIFY(QFile::copy(templateFile, target));
    ExportRows lines = reportLines(lineCount);
    // The caption row gets a fifth cell past columnCount 4, which the append must not write.
    lines.rows[1].append(QStringLiteral("ignored past the column count"));
    const xls::XlsResult result = Save2SampleXLS(lines, target);
    // The error description is added to the failure text because the message alone may not explain
    // a failure.
    QVERIFY2(result.ok(), qPrintable(result.message + u" / " + result.error.description));

    const XlsView v = readXls(target, reader, {"A1", "B2", "說明!A1", "A3"});
    QCOMPARE(v.structureProblems(), QStringList());
    QCOMPARE(v.sheetNames(), original.sheetNames());
    // heading, merged cells, column width and the second sheet as they were
    QCOMPARE(v.cell("A1"), original.cell("A1"));
    QCOMPARE(v.cell("B2"), original.cell("B2"));
    QVERIFY(v.cell("A1")[u"bold"].toBool());
    QCOMPARE(v.cell("A1")[u"fill"].toString(), QStringLiteral("FFFF99"));
    QCOMPARE(v.merged(0), original.merged(0));
    QCOMPARE(v.width(0, "A"), original.width(0, "A"));
    QCOMPARE(v.sheet(1), original.sheet(1));
    QCOMPARE(v.cell("說明!A1"), original.cell("說明!A1"));
    QCOMPARE(v.row(0, 0), original.row(0, 0));
    QCOMPARE(v.row(0, 1), original.row(0, 1));

    // the lines follow below the template's last row, each once, trimmed, as text
    QCOMPARE(v.rowCount(0), 2 + lines.rows.size());
    for (int i = 0; i < lines.rows.size(); ++i) {
        QStringList want;
        // At most four columns, trimmed. The caption's extra cell is left out, and each data
        // line's empty fourth cell is then dropped as the reader drops it.
        for (int c = 0; c < 4 && c < lines.rows.at(i).size(); ++c)
            want.append(expectedCell(lines.rows.at(i).at(c)));
        while (!want.isEmpty() && want.last().isEmpty())
            want.removeLast();
        if (v.row(0, 2 + i) != want)
            QFAIL(qPrintable(QStringLiteral("line %1: %2 instead of %3")
                                 .arg(i)
                                 .arg(v.row(0, 2 + i).join(u'|'), want.join(u'|'))));
    }
    // A3 is the first appended line, the title. It is text and does not take the template
    // heading's bold.
    QCOMPARE(v.cell("A3")[u"type"].toString(), QStringLiteral("text"));
    QCOMPARE(v.cell("A3")[u"bold"].toBool(), false);
}

void TestExport::appendToOwnAndGnumericWorkbooks_data() {
    QTest::addColumn<QString>("writer");
    QTest::newRow("own writer") << QStringLiteral("own");
    QTest::newRow("gnumeric") << QStringLiteral("gnumeric");
}

void TestExport::appendToOwnAndGnumericWorkbooks() {
    // Workbooks with row blocks, an INDEX record and an EXTSST record: after the append the
    // stream positions in them point where they should.
    QFETCH(QString, writer);
    // The name REPORT is what Save2SampleXLS looks for, as templateWithoutReportSheet shows.
    const QString templateFile = path(QStringLiteral("REPORT.xls"));
    if (writer == u"own") {
        QVERIFY(Save2XLS(reportLines(40), templateFile).ok());
    } else {
        // gnumeric's own writer, from a workbook of ours
        const QString source = path(QStringLiteral("source.xls"));
        QVERIFY(Save2XLS(reportLines(40), source).ok());
        QProcess convert;
        // ssconvert rewrites our workbook with gnumeric's own writer, with its own row blocks and
        // index records.
        convert.start(QStringLiteral("ssconvert"), {source, templateFile});
        // Waits at most 60 seconds for the conversion.
        QVERIFY(convert.waitForFinished(60000));
        QCOMPARE(convert.exitCode(), 0);
    }
    const XlsView original = readXls(templateFile, QStringLiteral("xlrd"));
    QCOMPARE(original.sheetNames().first(), QStringLiteral("REPORT"));
    // For the own writer this is 41 rows: the column-name row and 40 lines.
    const int before = original.rowCount(0);

    ExportRows lines = reportLines(100);
    QVERIFY(Save2SampleXLS(lines, templateFile).ok());
    for (const QString &reader : {QStringLiteral("xlrd"), QStringLiteral("gnumeric")}) {
        const XlsView v = readXls(templateFile, reader);
        QCOMPARE(v.structureProblems(), QStringList());
        // Both readers must find the appended rows; each reader follows the stream positions in
        // its own way.
        QCOMPARE(v.rowCount(0), before + lines.rows.size());
        QCOMPARE(v.row(0, 0), original.row(0, 0));
        // The template's last row must be untouched by the append.
        QCOMPARE(v.row(0, before - 1), original.row(0, before - 1));
        // Row before is the title and before + 1 the caption. before + 2 is the first data line,
        // whose "  A000 台北店 " reads trimmed.
        QCOMPARE(v.row(0, before + 2).first(), QStringLiteral("A000 台北店"));
    }
    // a second append lands below the first
    QVERIFY(Save2SampleXLS(reportLines(1), templateFile).ok());
    const XlsView twice = readXls(templateFile, QStringLiteral("xlrd"));
    QCOMPARE(twice.structureProblems(), QStringList());
    // reportLines(1) adds three more rows: title, caption and one data line.
    QCOMPARE(twice.rowCount(0), before + lines.rows.size() + 3);
}

void TestExport::appendRefusedBelowFullTemplate() {
    const QString templateFile = path(QStringLiteral("Report.xls"));
    test::makeXlwtTemplate(templateFile); // two rows used
    const QByteArray before = fileHash(templateFile);
    ExportRows lines;
    lines.columnCount = 1;
    // 65535 lines below the template's two used rows would need 65537 rows.
    lines.rows = QList<QStringList>(65535, QStringList{QStringLiteral("x")});
    const xls::XlsResult result = Save2SampleXLS(lines, templateFile);
    QCOMPARE(result.status, Status::TooManyRows);
    QVERIFY(result.message.contains(QStringLiteral("65535")));
    // The refusal comes before the file is written; neither the file nor the folder changes.
    QCOMPARE(fileHash(templateFile), before);
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("Report.xls")});
}

void TestExport::templateWithoutReportSheet() {
    // a workbook of another program whose only sheet is called differently
    const QString file = path(QStringLiteral("other.xls"));
    QProcess python;
    // Uses xlwt to write a workbook whose only sheet is named Data.
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import xlwt,sys; b=xlwt.Workbook(); b.add_sheet('Data').write(0,0,'x'); "
                        "b.save(sys.argv[1])"),
         file});
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QByteArray before = fileHash(file);
    const xls::XlsResult result = Save2SampleXLS(reportLines(2), file);
    // Failed, not CannotOpen: the file is a readable workbook, and the description names the
    // missing REPORT sheet.
    QCOMPARE(result.status, Status::Failed);
    QVERIFY(result.error.description.contains(QStringLiteral("REPORT")));
    QCOMPARE(fileHash(file), before);
}

void TestExport::templateThatIsNoWorkbook() {
    const QString file = path(QStringLiteral("text.xls"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Plain text with an .xls name, not a workbook.
    f.write("門市,金額\n");
    f.close();
    const QByteArray before = fileHash(file);
    xls::XlsResult result = Save2SampleXLS(reportLines(2), file);
    // The same CannotOpen result and message as an unwritable target, and the file is untouched.
    QCOMPARE(result.status, Status::CannotOpen);
    QCOMPARE(result.message, QStringLiteral("無法開啟輸出檔:") + file);
    QCOMPARE(fileHash(file), before);
    // A missing template is also CannotOpen, and no file is created at that path.
    result = Save2SampleXLS(reportLines(2), path(QStringLiteral("missing.xls")));
    QCOMPARE(result.status, Status::CannotOpen);
    QVERIFY(!QFile::exists(path(QStringLiteral("missing.xls"))));
}

void TestExport::failuresReachTheUser() {
    test::RecordingUi recorder;
    // A default XlsResult raises neither a confirmation nor a message box.
    reportXlsFailure(recorder, xls::XlsResult{});
    QVERIFY(recorder.confirms.isEmpty() && recorder.boxes.isEmpty());

    // The folder "none" does not exist, so Save2XLS gives CannotOpen, which is shown as a
    // confirmation request.
    reportXlsFailure(recorder, Save2XLS(reportLines(1), path(QStringLiteral("none/x.xls"))));
    QCOMPARE(recorder.confirms.size(), 1);
    const SureRequest &sure = recorder.confirms.first();
    QCOMPARE(sure.pvMsg, QStringLiteral("無法開啟輸出檔:") + path(QStringLiteral("none/x.xls")));
    QCOMPARE(sure.pvTitle, QString());
    // The request's default answer is "N", with OK and Cancel button titles.
    QCOMPARE(sure.pvReturn, QStringLiteral("N"));
    QCOMPARE(sure.pvButtonOKTitle, QStringLiteral("確定"));
    QCOMPARE(sure.pvButtonCancelTitle, QStringLiteral("取消"));

    // A Failed result with error details goes to a message box that names the procedure tag.
    reportXlsFailure(recorder, xls::XlsResult{Status::Failed, QStringLiteral("x"),
                                              ErrInfo{5, QStringLiteral("broken")}});
    QCOMPARE(recorder.boxes.size(), 1);
    QVERIFY(recorder.boxes.first().text.contains(QStringLiteral("(frmVSPBlank_Save2XLS)")));

    ExportRows many;
    // columnCount is left at its default, and the 70000 rows give TooManyRows. That is shown as a
    // box that gives the count.
    many.rows = QList<QStringList>(70000, QStringList{QStringLiteral("x")});
    reportXlsFailure(recorder, Save2XLS(many, path(QStringLiteral("big.xls"))));
    QCOMPARE(recorder.boxes.size(), 2);
    QVERIFY(recorder.boxes.last().text.contains(QStringLiteral("70000")));
}

// QTEST_GUILESS_MAIN needs no display, since the tests only drive the writers and the recording
// UI.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
