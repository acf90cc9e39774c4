#pragma once

#include <QString>

namespace krv::xls {

// What the spreadsheet application makes of a text typed into a cell: numbers (with
// thousands separators or a percent sign) become numeric cells with a matching number format,
// everything else stays text. Texts with a leading zero ("001", store IDs) and date-like texts
// stay text.
struct TypedEntry {
    bool isNumber = false;
    double value = 0.0;
    // The number format the application would give a General cell, or General.
    QString numberFormat = QStringLiteral("General");
};
TypedEntry readAsTyped(const QString &text);

// A number shown in one of the formats this writer gives ("General", "0", "0.00", "#,##0",
// "#,##0.00", "0%", "0.00%"); other formats are shown as General.
QString formatNumber(double value, const QString &numberFormat);

// Width of a text in character units: East Asian wide characters count 2, others 1.
int displayUnits(const QString &text);

} // namespace krv::xls
