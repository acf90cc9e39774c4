#include "basBase/Dates.h"

#include "basBase/Errors.h"

#include <QRegularExpression>

#include <cmath>

namespace krv {
namespace {
constexpr int kRocOffset = 1911;

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The ROC year "in two digits": at least two, more when needed (113), a sign when negative.
QString rocYear(int gregorianYear) {
    const int roc = gregorianYear - kRocOffset;
    return roc < 0 ? QStringLiteral("-") + twoDigits(-roc) : twoDigits(roc);
}

QString applyPattern(const QString &pattern, const QDate &date) {
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).mid(i);
        if (rest.startsWith(u"YYYY")) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (rest.startsWith(u"YY")) {
            out += twoDigits(date.year() % 100);
            i += 2;
        } else if (rest.startsWith(u"MM")) {
            out += twoDigits(date.month());
            i += 2;
        } else if (rest.startsWith(u"DD")) {
            out += twoDigits(date.day());
            i += 2;
        } else {
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

ErrWriter errorsOf(const DateStyle &style) {
    return style.ui ? ErrWriter::box(*style.ui) : ErrWriter::silent();
}

int leadingInteger(const QString &text) {
    int value = 0;
    for (const QChar c : text) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}
} // namespace

std::optional<QDateTime> toDateValue(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        if (value.toDate().isValid())
            return QDateTime(value.toDate(), QTime(0, 0));
        return std::nullopt;
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            return value.toDateTime();
        return std::nullopt;
    default:
        break;
    }
    if (!value.canConvert<QString>())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})[/-](\d{1,2})[/-](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.\d+)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(value.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

bool IsDate(const QVariant &value) {
    return toDateValue(value).has_value();
}

QString DBDateDisp(const QVariant &value, const DateStyle &style, const QString &format) {
    QString result;
    guarded(QStringLiteral("DBDateDisp"), errorsOf(style), [&] {
        const auto when = toDateValue(value);
        if (!when)
            return;
        const QDate date = when->date();
        const QString name = format.isEmpty() ? style.calendar : format;
        const QString &sep = style.separator;
        if (name == u"CCMMDD")
            result = rocYear(date.year()) + twoDigits(date.month()) + twoDigits(date.day());
        else if (name == u"YYYY/MM")
            result = applyPattern(QStringLiteral("YYYY/MM"), date);
        else if (name == u"YYMMDD")
            result = applyPattern(QStringLiteral("YYMMDD"), date);
        else if (name == u"CC/MM/DD")
            result =
                rocYear(date.year()) + sep + twoDigits(date.month()) + sep + twoDigits(date.day());
        else if (name == u"YYYY/MM/DD")
            result = applyPattern(QStringLiteral("YYYY") + sep + QStringLiteral("MM") + sep +
                                      QStringLiteral("DD"),
                                  date);
        else if (name == u"YY/MM/DD")
            result = twoDigits(date.year() % 100) + sep + twoDigits(date.month()) + sep +
                     twoDigits(date.day());
        else
            result = applyPattern(name, date);
    });
    return result;
}

QString dateAddSep(const QString &text, const DateStyle &style) {
    QString result;
    guarded(QStringLiteral("dateAddSep"), errorsOf(style), [&] {
        const QString &sep = style.separator;
        if (!sep.isEmpty() && text.contains(sep)) {
            result = text;
            return;
        }
        switch (text.size()) {
        case 6:
            result = text.mid(0, 2) + sep + text.mid(2, 2) + sep + text.mid(4, 2);
            break;
        case 7:
            // Three-digit ROC years (every date since 2011) typed without separators.
            if (style.calendar.startsWith(QLatin1String("CC")))
                result = text.mid(0, 3) + sep + text.mid(3, 2) + sep + text.mid(5, 2);
            break;
        case 8:
            result = text.mid(0, 4) + sep + text.mid(4, 2) + sep + text.mid(6, 2);
            break;
        default:
            break;
        }
    });
    return result;
}

QString DBDateSave(const QString &text, const DateStyle &style) {
    QString result;
    guarded(QStringLiteral("DBDateSave"), errorsOf(style), [&] {
        const QString trimmed = text.trimmed();
        QString candidate;
        if (style.calendar == u"CC/MM/DD") {
            // Two-digit ROC years in 8 characters, three-digit ones (since 2011) in 9.
            const qsizetype yearDigits = text.size() == 8 ? 2 : text.size() == 9 ? 3 : 0;
            if (yearDigits == 0)
                return;
            const int year = leadingInteger(trimmed.left(yearDigits)) + kRocOffset;
            candidate = QString::number(year) + QLatin1Char('/') + trimmed.mid(yearDigits + 1, 2) +
                        QLatin1Char('/') + trimmed.right(2);
        } else if (style.calendar != u"YYYY/MM/DD") {
            candidate = QStringLiteral("20") + trimmed;
        } else {
            if (text.size() != 10)
                return;
            candidate = trimmed;
        }
        if (IsDate(candidate))
            result = candidate;
    });
    return result;
}

QString quoteDateIn(const QVariant &value, const QString &dbType, const QString &dateQuote,
                    const QString &provider) {
    QString result;
    guarded(QStringLiteral("QuotDate"), ErrWriter::silent(), [&] {
        const auto when = toDateValue(value);
        if (!when) {
            result = QStringLiteral("NULL");
            return;
        }
        // Our SQLite databases keep dates as ISO text, so the literal must sort with them.
        const bool iso = dbType == u"SQLITE";
        const QString stamp = when->toString(iso ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                 : QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        const QString toDate =
            QStringLiteral("TO_DATE('") + stamp + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
        if (dateQuote == u"TO_DATE")
            result = toDate;
        else
            result = dateQuote + stamp + dateQuote;
        if (provider == u"MSDAORA")
            result = toDate;
    });
    return result;
}

} // namespace krv
