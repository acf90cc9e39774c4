#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace krv::test {

// What openpyxl (and zipfile, for the chart parts) sees in an .xlsx file
// (tests/basMS_Excel/xlsxprobe.py). Fails the running test when the file cannot be read.
struct XlsxView {
    QJsonObject root;
    QJsonObject sheet(int index) const { return root[u"sheets"].toArray().at(index).toObject(); }
    QStringList sheetNames() const;
    int rowCount(int sheetIndex) const { return sheet(sheetIndex)[u"rows"].toArray().size(); }
    // The shown values of a row, trailing empty cells left out.
    QStringList row(int sheetIndex, int row) const;
    QStringList merged(int sheetIndex) const;
    double width(int sheetIndex, const QString &column) const {
        return sheet(sheetIndex)[u"widths"].toObject()[column].toDouble(-1);
    }
    QJsonObject cell(const QString &ref) const { return root[u"cells"].toObject()[ref].toObject(); }
    QJsonArray charts() const { return root[u"charts"].toArray(); }
    // A worksheet's print settings as openpyxl reads them.
    QJsonObject print(int sheetIndex) const { return sheet(sheetIndex)[u"print"].toObject(); }
    QStringList chartSheets() const;
    bool inlineStrings() const { return root[u"inline_strings"].toBool(); }
};

XlsxView readXlsx(const QString &file, const QStringList &cells = {});

// Rows counted and hashed by openpyxl's streaming reader, per sheet.
struct XlsxDigest {
    QString sheetName;
    int rowCount = 0;
    QByteArray sha256; // hex
};
XlsxDigest digestXlsx(const QString &file);

// The same hash over expected rows: cells joined by U+001F with trailing empty cells dropped,
// rows joined by U+001E.
QByteArray rowsDigest(const QList<QStringList> &rows);

} // namespace krv::test
