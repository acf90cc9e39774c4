/*
 * Parses and formats dates for display, storage and SQL literals. toDateValue accepts a QDate, a
 * QDateTime, or text read by the hand-written DateReader; the display, separator, save and quoting
 * functions build on it. Each of these runs its work through guarded, with a writer chosen from
 * the DateStyle or a silent one. Each returns an empty string when the input does not fit.
 */
#include "basBase/Dates.h"

#include "basBase/Errors.h"

#include <cmath>

namespace krv {
namespace {
// A Gregorian year minus this gives the ROC year used by the CC calendars.
constexpr int kRocOffset = 1911;

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The ROC year "in two digits": at least two, more when needed (113), a sign when negative.
QString rocYear(int gregorianYear) {
    const int roc = gregorianYear - kRocOffset;
    // 2024 gives "113", 1920 gives "09", and 1900 gives "-11".
    return roc < 0 ? QStringLiteral("-") + twoDigits(-roc) : twoDigits(roc);
}

QString applyPattern(const QString &pattern, const QDate &date) {
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).mid(i);
        // YYYY is tried before YY, so four Y's are never read as two two-digit years.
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
            // Any other character, including lower-case letters, is copied as it is.
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

ErrWriter errorsOf(const DateStyle &style) {
    return style.ui ? ErrWriter::box(*style.ui) : ErrWriter::silent();
}

// Reads digits up to the first non-digit: "12ab" gives 12, and text that starts with no digit
// gives 0.
int leadingInteger(const QString &text) {
    int value = 0;
    for (const QChar c : text) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// The parts of a date text: "yyyy/m/d" (or "-", mixed as they come), optionally followed by
// spaces or "T"s and "h:m", ":s" and a fraction of a second; ASCII blanks around it. Read by
// hand: a date is read at every statement and check, and this costs less than a pattern.
struct DateText {
    int year = 0;
    int month = 0;
    int day = 0;
    bool hasTime = false;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

bool isBlank(char16_t c) {
    // Blanks are the space and tab through carriage return, that is \t, \n, \v, \f and \r.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

class DateReader {
public:
    explicit DateReader(QStringView text) : m_text(text) {}

    qsizetype position() const { return m_at; }
    void moveTo(qsizetype at) { m_at = at; }
    bool at(char16_t c) const { return m_at < m_text.size() && m_text[m_at].unicode() == c; }
    bool take(char16_t c) {
        if (!at(c))
            return false;
        ++m_at;
        return true;
    }
    bool takeSeparator() { return take(u'/') || take(u'-'); }
    // From least to most digits, as many as there are; false when fewer than least.
    bool digits(int least, int most, int &value) {
        // For example, digits(1, 2, v) on "123" sets v to 12, returns true and leaves the position
        // at "3".
        value = 0;
        int count = 0;
        while (count < most && m_at < m_text.size() && isDigit(m_text[m_at].unicode())) {
            value = value * 10 + (m_text[m_at].unicode() - u'0');
            ++m_at;
            ++count;
        }
        return count >= least;
    }
    // Any number of digits, at least one.
    bool skipDigits() {
        const qsizetype from = m_at;
        while (m_at < m_text.size() && isDigit(m_text[m_at].unicode()))
            ++m_at;
        return m_at > from;
    }
    void skipBlanks() {
        while (m_at < m_text.size() && isBlank(m_text[m_at].unicode()))
            ++m_at;
    }
    bool atEndAfterBlanks() {
        skipBlanks();
        return m_at == m_text.size();
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// The time after the date, up to the blanks that end the text.
bool readTime(DateReader &r, DateText &parts) {
    // A time must start right at a space or "T" after the day; any run of them may follow, such as
    // " T".
    if (!r.at(u' ') && !r.at(u'T'))
        return false;
    while (r.take(u' ') || r.take(u'T')) {
    }
    if (!r.digits(1, 2, parts.hour) || !r.take(u':') || !r.digits(1, 2, parts.minute))
        return false;
    // Seconds and a fraction are optional, but a ":" or "." must be followed by digits.
    if (r.take(u':') && !r.digits(1, 2, parts.second))
        return false;
    if (r.take(u'.') && !r.skipDigits())
        return false;
    return r.atEndAfterBlanks();
}

std::optional<DateText> readDateText(QStringView text) {
    DateReader r(text);
    DateText parts;
    r.skipBlanks();
    if (!r.digits(4, 4, parts.year) || !r.takeSeparator() || !r.digits(1, 2, parts.month) ||
        !r.takeSeparator() || !r.digits(1, 2, parts.day))
        return std::nullopt;
    const qsizetype afterDate = r.position();
    // When the time part fails, the reader rewinds to just past the day. The text is accepted only
    // if blanks alone remain, so a broken time rejects the whole text.
    if (readTime(r, parts)) {
        parts.hasTime = true;
        return parts;
    }
    // readTime may have filled some fields before failing, so they are reset to midnight.
    parts.hour = parts.minute = parts.second = 0;
    r.moveTo(afterDate);
    if (r.atEndAfterBlanks())
        return parts;
    return std::nullopt;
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
    // Other types are read through their string form, so a number counts only if its text looks
    // like a date.
    if (!value.canConvert<QString>())
        return std::nullopt;
    const auto parts = readDateText(value.toString());
    if (!parts)
        return std::nullopt;
    const QDate date(parts->year, parts->month, parts->day);
    // Ranges are checked here, not in the reader: QDate rejects month 13, or day 31 in a 30-day
    // month.
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (parts->hasTime) {
        time = QTime(parts->hour, parts->minute, parts->second);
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
        // A given format overrides the style's calendar. An unknown name is used as a pattern, so
        // "DD.MM.YYYY" gives "05.03.2024" for year 2024, month 3, day 5.
        const QString name = format.isEmpty() ? style.calendar : format;
        const QString &sep = style.separator;
        // Year 2024, month 3, day 5 gives "1130305".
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
        // Text that already holds the separator is returned unchanged; an empty separator skips
        // this check.
        if (!sep.isEmpty() && text.contains(sep)) {
            result = text;
            return;
        }
        // Lengths 6 and 8 split as 2/2/2 and 4/2/2, and length 7 splits only under a CC calendar;
        // any other length leaves the result empty. For example, "1130305" with "/" gives
        // "113/03/05".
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
            // Other calendars are taken to lack the century: "24/03/05" becomes "2024/03/05".
            candidate = QStringLiteral("20") + trimmed;
        } else {
            if (text.size() != 10)
                return;
            candidate = trimmed;
        }
        // The candidate is kept only when it reads as a valid date; otherwise the result stays
        // empty.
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
            // A value that is not a date becomes the SQL NULL literal, unquoted.
            result = QStringLiteral("NULL");
            return;
        }
        // Our SQLite databases keep dates as ISO text, so the literal must sort with them.
        const bool iso = dbType == u"SQLITE";
        const QString stamp = when->toString(iso ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                 : QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        const QString toDate =
            QStringLiteral("TO_DATE('") + stamp + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
        // dateQuote is either the word TO_DATE or a delimiter put on both sides of the stamp: "#"
        // gives #yyyy/MM/dd HH:mm:ss#.
        if (dateQuote == u"TO_DATE")
            result = toDate;
        else
            result = dateQuote + stamp + dateQuote;
        // The MSDAORA provider always gets TO_DATE, whatever dateQuote says.
        if (provider == u"MSDAORA")
            result = toDate;
    });
    return result;
}

} // namespace krv
