/*
 * Checks and parses the date fields' texts in the session's date style, and gives the period the
 * fields start with. Both checks accept an empty field unchanged, and accept a text once its
 * separated form stores as a date; they differ only in the text and message a refusal leaves.
 */
#include "fmKRV0402/DateRules.h"

#include "basADODB/MsgCatalogue.h"
#include "basADODB/Session.h"
#include "basBase/Dates.h"

namespace krv {
namespace {
// A text counts as a date only when its storage form, not just its display form, is one.
bool storesAsDate(const QString &separated, const DateStyle &style) {
    return IsDate(DBDateSave(separated, style));
}
} // namespace

DateCheck comparisonDateCheck(const QString &text, const Session &session) {
    const DateStyle style = session.dateStyle();
    if (text.trimmed().isEmpty())
        return {true, text, {}};
    const QString separated = dateAddSep(text, style);
    if (storesAsDate(separated, style))
        return {true, separated, {}};
    return {false, separated, LocalMsg(session, QStringLiteral("ErrorDate"))};
}

DateCheck departmentDateCheck(const QString &text, const Session &session) {
    const DateStyle style = session.dateStyle();
    if (text.trimmed().isEmpty())
        return {true, text, {}};
    const QString separated = dateAddSep(text, style);
    if (storesAsDate(separated, style))
        return {true, separated, {}};
    return {false, text, QStringLiteral("日期格式錯誤")};
}

std::optional<QDate> dateInField(const QString &text, const DateStyle &style) {
    const auto value = toDateValue(DBDateSave(dateAddSep(text.trimmed(), style), style));
    if (!value)
        return std::nullopt;
    return value->date();
}

ReportPeriod defaultReportPeriod(const QDate &today) {
    // Example: on 2024-03-01 yesterday is 2024-02-29, giving 2024-02-01..2024-02-29.
    const QDate yesterday = today.addDays(-1);
    return {QDate(yesterday.year(), yesterday.month(), 1), yesterday};
}

} // namespace krv
