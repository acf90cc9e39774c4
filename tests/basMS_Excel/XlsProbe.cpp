/*
 * Runs a Python reader script on a spreadsheet file and wraps its JSON output in XlsView.
 * XlsView's accessors take lists of names, row values, merged ranges, structure problems and
 * record types from that JSON. Failures of the script are reported through QTest::qFail in the
 * running test. addReaderRows makes a test run once per reader name.
 */
#include "XlsProbe.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace krv::test {
namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
} // namespace

QByteArray runPython(const QStringList &arguments) {
    QProcess process;
    process.start(kPython, arguments);
    // The reader gets 300000 ms, five minutes; on timeout it is killed so the test does not hang.
    if (!process.waitForFinished(300000)) {
        process.kill();
        // qFail records the failure and returns, so callers receive an empty array; its JSON
        // parses to an empty object, and every accessor then yields an empty list.
        QTest::qFail("the reader did not finish", __FILE__, __LINE__);
        return {};
    }
    // A crash or a non-zero exit fails the test with the script's standard error as the message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QByteArray why = process.readAllStandardError();
        QTest::qFail(why.constData(), __FILE__, __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

QStringList XlsView::sheetNames() const {
    QStringList names;
    for (const QJsonValue &s : root[u"sheets"].toArray())
        names.append(s.toObject()[u"name"].toString());
    return names;
}

QStringList XlsView::row(int sheetIndex, int rowIndex) const {
    QStringList values;
    for (const QJsonValue &v : sheet(sheetIndex)[u"rows"].toArray().at(rowIndex).toArray())
        values.append(v.toString());
    return values;
}

QStringList XlsView::merged(int sheetIndex) const {
    QStringList ranges;
    for (const QJsonValue &v : sheet(sheetIndex)[u"merged"].toArray())
        ranges.append(v.toString());
    return ranges;
}

QStringList XlsView::structureProblems() const {
    QStringList problems;
    for (const QJsonValue &v : root[u"structure"].toArray())
        problems.append(v.toString());
    return problems;
}

QStringList XlsView::recordTypes() const {
    QStringList types;
    for (const QJsonValue &v : root[u"record_types"].toArray())
        types.append(v.toString());
    return types;
}

XlsView readXls(const QString &file, const QString &reader, const QStringList &cells) {
    const QByteArray out =
        runPython(QStringList{QStringLiteral(KRV_XLSPROBE), file, reader} + cells);
    XlsView view;
    view.root = QJsonDocument::fromJson(out).object();
    return view;
}

// Each test using these rows runs once with "xlrd" and once with "gnumeric" as the reader
// argument.
void addReaderRows() {
    QTest::addColumn<QString>("reader");
    QTest::newRow("xlrd") << QStringLiteral("xlrd");
    QTest::newRow("gnumeric") << QStringLiteral("gnumeric");
}

void makeXlwtTemplate(const QString &path) {
    // The script's output is ignored; only a failure to run or a non-zero exit is reported.
    runPython({QStringLiteral(KRV_MAKE_TEMPLATE), path});
}

} // namespace krv::test
