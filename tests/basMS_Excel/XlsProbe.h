#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace krv::test {

// What an independent reader sees in an .xls file (tests/basMS_Excel/xlsprobe.py): reader
// "xlrd" or "gnumeric" (ssconvert). Fails the running test when the reader cannot read it.
struct XlsView {
    QJsonObject root;
    QJsonObject sheet(int index) const { return root[u"sheets"].toArray().at(index).toObject(); }
    QStringList sheetNames() const;
    // The shown values of a sheet's row ("" past the row's end).
    QStringList row(int sheetIndex, int row) const;
    int rowCount(int sheetIndex) const { return sheet(sheetIndex)[u"rows"].toArray().size(); }
    QStringList merged(int sheetIndex) const;
    double width(int sheetIndex, const QString &column) const {
        return sheet(sheetIndex)[u"widths"].toObject()[column].toDouble(-1);
    }
    QJsonObject cell(const QString &ref) const { return root[u"cells"].toObject()[ref].toObject(); }
    // "none" also for a cell the reader does not list
    QString border(const QString &ref, const QString &edge) const {
        const QString style = cell(ref)[edge].toObject()[u"style"].toString();
        return style.isEmpty() ? QStringLiteral("none") : style;
    }
    QStringList structureProblems() const;
    // The sheet's print settings as Gnumeric reads them (reader "gnumeric" only).
    QJsonObject print(int sheetIndex) const { return sheet(sheetIndex)[u"print"].toObject(); }
    // The defined names as xlrd reads them (reader "xlrd" only): name, builtin, scope (the
    // sheet's index, -1 for the workbook) and areas [sheet, sheet + 1, row, row past, column,
    // column past].
    QJsonArray names() const { return root[u"names"].toArray(); }
    // The record types of the workbook stream, as four hex digits ("00A1").
    QStringList recordTypes() const;
};

// Data rows "xlrd" and "gnumeric" for a column "reader".
void addReaderRows();

XlsView readXls(const QString &file, const QString &reader, const QStringList &cells = {});

// Runs Debian's python3 with the arguments and gives its output; fails the running test when
// it does not end well.
QByteArray runPython(const QStringList &arguments);

// Runs the template fixture (xlwt) that writes a report template to the path.
void makeXlwtTemplate(const QString &path);

} // namespace krv::test
