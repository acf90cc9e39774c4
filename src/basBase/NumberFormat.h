#pragma once

#include <QString>

namespace krv {

// A number through a format pattern of the suite ("#,##0", "#,##0.00", "0.0", "00", "0%"):
// "0" a digit always shown, "#" a digit shown when significant, "," thousands grouping, "."
// the decimal point, "%" percent (the value times 100); other characters stand for
// themselves. Halves round away from zero, as the suite's formatter does.
QString formatNumber(double value, const QString &pattern);
// A cell text through the pattern: its leading number formatted; an empty text stays empty.
QString formatCell(const QString &text, const QString &pattern);

} // namespace krv
