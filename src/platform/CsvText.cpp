/*
 * Reads an encoding name typed by the user, gives the bytes a CSV file starts with, and encodes
 * CSV rows. When code page 950 cannot hold a character, the error reports the file row of that
 * character by counting the row ends that come before it.
 */
#include "platform/CsvText.h"

#include "platform/Codepage.h"

#include <QList>

namespace krv::platform {

std::optional<CsvEncoding> csvEncodingNamed(const QString &name) {
    // Trimmed and lowered once, so " UTF-8 " matches. Every other name is checked against code
    // page 950 with the same key.
    const QString key = name.trimmed().toLower();
    if (key == u"utf-8" || key == u"utf8")
        return CsvEncoding::Utf8;
    if (namesCodepage950(key))
        return CsvEncoding::Codepage950;
    return std::nullopt;
}

QByteArray csvStart(CsvEncoding encoding) {
    return encoding == CsvEncoding::Utf8 ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
}

CsvUnmappable::CsvUnmappable(qsizetype row, char32_t character)
    : KrvError(errnum::kGeneral,
               QStringLiteral("無法以字碼頁 950 存成 CSV 檔: 第 %1 列的「%2」(U+%3) 不在字碼頁 "
                              "950 之中. 請改用 UTF-8.")
                   .arg(row)
                   .arg(QString::fromUcs4(&character, 1))
                   .arg(QString::number(character, 16).toUpper().rightJustified(4, u'0'))),
      m_row(row), m_character(character) {}

qsizetype csvRowCount(QStringView rows) {
    qsizetype count = 0;
    bool quoted = false;
    // A doubled quote inside a quoted field flips the flag twice, so the quoted state stays right.
    // A CR LF inside quotes, or a bare LF, is not a row end. Example: a,"x CR LF y" CR LF counts
    // 1.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QChar c = rows[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('\r') && i + 1 < rows.size() &&
                 rows[i + 1] == QLatin1Char('\n'))
            ++count;
    }
    return count;
}

QByteArray encodeCsv(QStringView rows, CsvEncoding encoding, qsizetype firstRow) {
    if (encoding == CsvEncoding::Utf8)
        return rows.toUtf8();
    // Stays negative when every character maps; otherwise toCodepage950 sets it to the offset of
    // the first character that does not.
    qsizetype unmappable = -1;
    QByteArray bytes = toCodepage950(rows, unmappable);
    if (unmappable < 0)
        return bytes;
    // toUcs4 from that offset joins a surrogate pair, so the error names the whole character.
    const char32_t character = QStringView(rows).mid(unmappable).toUcs4().value(0);
    // With firstRow 1 and two row ends before the character, it stands on row 3.
    throw CsvUnmappable(firstRow + csvRowCount(rows.left(unmappable)), character);
}

} // namespace krv::platform
