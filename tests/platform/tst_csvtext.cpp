// CSV text in the encodings a head office's tools read: UTF-8 behind a mark, or code page 950
// without one, read back by Python's own code page 950; a text that code page cannot hold is
// refused with its first such character and the row it stands on.

#include "platform/CsvText.h"
#include "platform/Grid.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using krv::platform::CsvEncoding;
using krv::platform::CsvUnmappable;
using krv::platform::Grid;

Q_DECLARE_METATYPE(std::optional<CsvEncoding>)

namespace {

// The rows of a CSV file as Python's csv module reads it in the encoding, cells joined by
// U+001F, rows by U+001E.
QString readWithPython(const QString &path, const QString &encoding) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\n"
                                 "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                                 "    rows = list(csv.reader(f))\n"
                                 "sys.stdout.buffer.write('\\x1e'.join('\\x1f'.join(r) for r in "
                                 "rows).encode('utf-8'))\n"),
                  path, encoding});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCsvText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodingNames_data();
    void encodingNames();
    void codepage950ReadBack();
    void unmappableRefused_data();
    void unmappableRefused();
    void refusedSaveKeepsTheEarlierFile();
};

void TestCsvText::encodingNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<CsvEncoding>>("encoding");
    QTest::newRow("utf-8") << "utf-8" << std::optional(CsvEncoding::Utf8);
    QTest::newRow("UTF8") << "UTF8" << std::optional(CsvEncoding::Utf8);
    QTest::newRow("950") << " 950 " << std::optional(CsvEncoding::Codepage950);
    QTest::newRow("Big5") << "Big5" << std::optional(CsvEncoding::Codepage950);
    QTest::newRow("cp950") << "cp950" << std::optional(CsvEncoding::Codepage950);
    QTest::newRow("latin1") << "latin1" << std::optional<CsvEncoding>();
    QTest::newRow("utf-16") << "utf-16" << std::optional<CsvEncoding>();
    QTest::newRow("empty") << "" << std::optional<CsvEncoding>();
}

void TestCsvText::encodingNames() {
    QFETCH(QString, name);
    QFETCH(std::optional<CsvEncoding>, encoding);
    QCOMPARE(krv::platform::csvEncodingNamed(name), encoding);
}

// Windows' own characters of code page 950 (the ETEN additions, the euro), quoting and line
// breaks come back as they were; the file starts without a mark.
void TestCsvText::codepage950ReadBack() {
    Grid grid;
    grid.setCols(3);
    const QList<QStringList> rows = {{"部門銷售金額統計表", "", ""},
                                     {"碁銹裏墻恒粧嫺", "€ 1,000", "say \"hi\""},
                                     {"滷肉飯", "兩行\n文字", "╔═╗"}};
    for (const QStringList &row : rows)
        grid.addItem(row.join(u'\t'));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("950.csv"));
    grid.saveCsv(path, krv::platform::noFeedback(), CsvEncoding::Codepage950);
    const QByteArray bytes = fileBytes(path);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.startsWith("\xB3\xA1")); // 部 in code page 950
    QStringList expected;
    for (const QStringList &row : rows)
        expected << row.join(QChar(0x1f));
    QCOMPARE(readWithPython(path, QStringLiteral("cp950")), expected.join(QChar(0x1e)));
    // The same text as UTF-8 behind its mark.
    grid.saveCsv(path);
    QVERIFY(fileBytes(path).startsWith("\xEF\xBB\xBF"));
    QCOMPARE(readWithPython(path, QStringLiteral("utf-8-sig")), expected.join(QChar(0x1e)));
}

void TestCsvText::unmappableRefused_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("row");
    QTest::addColumn<uint>("character");
    QTest::newRow("second row") << "部門,金額\r\n堃記,100\r\n" << 1 << 2 << 0x5803u;
    QTest::newRow("a quoted line break is no row") << "\"兩\r\n行\",1\r\n\"a\nb\",2\r\nx😀y\r\n"
                                                   << 1 << 3 << 0x1F600u;
    QTest::newRow("a character past the plane, first") << "ok\r\n𠮷野家,1\r\n"
                                                       << 1 << 2 << 0x20BB7u;
    QTest::newRow("counted from the rows before") << "a\r\nb\r\n喆\r\n" << 41 << 43 << 0x5586u;
    QTest::newRow("the first of several") << "甲\r\n乙堃喆\r\n😀\r\n" << 1 << 2 << 0x5803u;
}

void TestCsvText::unmappableRefused() {
    QFETCH(QString, rows);
    QFETCH(int, firstRow);
    QFETCH(int, row);
    QFETCH(uint, character);
    try {
        (void)krv::platform::encodeCsv(rows, CsvEncoding::Codepage950, firstRow);
        QFAIL("not refused");
    } catch (const CsvUnmappable &refusal) {
        QCOMPARE(refusal.row(), row);
        QCOMPARE(uint(refusal.character()), character);
        const QString message = refusal.info().description;
        const char32_t c = character;
        QVERIFY2(message.contains(QStringLiteral("第 %1 列的「%2」(U+%3)")
                                      .arg(row)
                                      .arg(QString::fromUcs4(&c, 1))
                                      .arg(QString::number(character, 16).toUpper())),
                 qPrintable(message));
        QVERIFY(!message.contains(u'?'));
    }
    // UTF-8 holds every one of them.
    QCOMPARE(krv::platform::encodeCsv(rows, CsvEncoding::Utf8), rows.toUtf8());
}

// A refused save writes nothing: an earlier file of that name stays as it was.
void TestCsvText::refusedSaveKeepsTheEarlierFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    Grid grid;
    grid.setCols(2);
    grid.addItem(QStringLiteral("部門\t金額"));
    grid.saveCsv(path, krv::platform::noFeedback(), CsvEncoding::Codepage950);
    const QByteArray before = fileBytes(path);
    grid.addItem(QStringLiteral("堃記\t100"));
    QVERIFY_THROWS_EXCEPTION(
        CsvUnmappable, grid.saveCsv(path, krv::platform::noFeedback(), CsvEncoding::Codepage950));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.csv"});
}

QTEST_APPLESS_MAIN(TestCsvText)
#include "tst_csvtext.moc"
