#include "fmKRV0402/DateRules.h"

#include "basADODB/MsgCatalogue.h"
#include "basBase/Dates.h"

namespace krv {
namespace {
bool storesAsDate(const QString &separated) {
    return IsDate(DBDateSave(separated));
}
} // namespace

DateCheck comparisonDateCheck(const QString &text) {
    if (text.trimmed().isEmpty())
        return {true, text, {}};
    const QString separated = dateAddSep(text);
    if (storesAsDate(separated))
        return {true, separated, {}};
    return {false, separated, LocalMsg(QStringLiteral("ErrorDate"))};
}

DateCheck departmentDateCheck(const QString &text) {
    if (text.trimmed().isEmpty())
        return {true, text, {}};
    const QString separated = dateAddSep(text);
    if (storesAsDate(separated))
        return {true, separated, {}};
    return {false, text, QStringLiteral("日期格式錯誤")};
}

ReportPeriod defaultReportPeriod(const QDate &today) {
    const QDate yesterday = today.addDays(-1);
    return {QDate(yesterday.year(), yesterday.month(), 1), yesterday};
}

} // namespace krv
