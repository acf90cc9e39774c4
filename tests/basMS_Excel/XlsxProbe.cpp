/*
 * Turns the JSON printed by the xlsx probe script into XlsxView and XlsxDigest values, and hashes
 * expected rows the same way in C++. readXlsx and digestXlsx run the script through runPython,
 * which fails the running test on a bad run, then parse what it prints. rowsDigest must stay byte
 * for byte in step with the script's --digest hashing.
 */
#include "XlsxProbe.h"

#include "XlsProbe.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace krv::test {
namespace {
// A non-string element becomes an empty string rather than being skipped, so the list keeps the
// array's length.
QStringList texts(const QJsonArray &array) {
    QStringList values;
    for (const QJsonValue &v : array)
        values.append(v.toString());
    return values;
}
} // namespace

QStringList XlsxView::sheetNames() const {
    QStringList names;
    for (const QJsonValue &s : root[u"sheets"].toArray())
        names.append(s.toObject()[u"name"].toString());
    return names;
}

QStringList XlsxView::row(int sheetIndex, int rowIndex) const {
    return texts(sheet(sheetIndex)[u"rows"].toArray().at(rowIndex).toArray());
}

QStringList XlsxView::merged(int sheetIndex) const {
    return texts(sheet(sheetIndex)[u"merged"].toArray());
}

QStringList XlsxView::chartSheets() const {
    return texts(root[u"chartsheets"].toArray());
}

XlsxView readXlsx(const QString &file, const QStringList &cells) {
    XlsxView view;
    // The cell references follow the file so the script reports them under "cells". Output that is
    // not JSON gives an empty root.
    view.root =
        QJsonDocument::fromJson(runPython(QStringList{QStringLiteral(KRV_XLSXPROBE), file} + cells))
            .object();
    return view;
}

XlsxDigest digestXlsx(const QString &file) {
    const QJsonObject root = QJsonDocument::fromJson(runPython({QStringLiteral(KRV_XLSXPROBE), file,
                                                                QStringLiteral("--digest")}))
                                 .object();
    const QJsonObject sheet = root[u"sheets"].toArray().at(0).toObject();
    return {sheet[u"name"].toString(), sheet[u"row_count"].toInt(-1),
            sheet[u"digest"].toString().toLatin1()};
}

QByteArray rowsDigest(const QList<QStringList> &rows) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList row = rows.at(r);
        // {"a", ""} and {"a"} hash alike.
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        // The separator goes between rows, not after each: rows "a" and "b" hash a, 0x1E, b.
        if (r > 0)
            hash.addData(QByteArrayView("\x1e"));
        hash.addData(row.join(QChar(0x1f)).toUtf8());
    }
    return hash.result().toHex();
}

} // namespace krv::test
