#pragma once

#include "platform/Errors.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace krv::platform {

// How a CSV file is written.
enum class CsvEncoding {
    Utf8,        // UTF-8 behind a byte-order mark: Excel and LibreOffice read it as it is
    Codepage950, // code page 950 as Windows writes it, without a mark: for older tools and
                 // imports set to that code page
};

// "utf-8" (or "utf8") or a name of code page 950 ("950", "big5", "cp950", ...), without regard
// to case; nothing for another text.
std::optional<CsvEncoding> csvEncodingNamed(const QString &name);

// What a CSV file starts with: the byte-order mark for UTF-8, nothing for code page 950.
QByteArray csvStart(CsvEncoding encoding = CsvEncoding::Utf8);

// A CSV text that code page 950 cannot hold, refused rather than written with "?" in place of
// what it cannot hold: the first such character and the row of the file it stands on (from 1).
class CsvUnmappable : public KrvError {
public:
    CsvUnmappable(qsizetype row, char32_t character);
    qsizetype row() const { return m_row; }
    char32_t character() const { return m_character; }

private:
    qsizetype m_row;
    char32_t m_character;
};

// Whole rows of CSV text in the encoding, the first of them the file's row firstRow. Raises
// CsvUnmappable for a character that code page 950 has no code for.
QByteArray encodeCsv(QStringView rows, CsvEncoding encoding, qsizetype firstRow = 1);

// The rows a CSV text holds: its row ends (CR LF) outside quoted fields.
qsizetype csvRowCount(QStringView rows);

} // namespace krv::platform
