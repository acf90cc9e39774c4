#pragma once

#include <QString>

namespace krv {

// A number through a format pattern of the suite ("#,##0", "#,##0.00", "0.0", "00", "0%"):
// "0" a digit always shown, "#" a digit shown when significant, "," thousands grouping, "."
// the decimal point, "%" percent (the value times 100); other characters stand for
// themselves. Halves round away from zero, as the suite's formatter does.
QString formatNumber(double value, const QString &pattern);
// Whole-number digits with a comma before every third one counted from the right ("1234567"
// gives "1,234,567"): the one thousands grouping of the figures we write.
QString groupThousands(const QString &digits);
// A cell text through the pattern: its leading number formatted; an empty text stays empty.
QString formatCell(const QString &text, const QString &pattern);

} // namespace krv
