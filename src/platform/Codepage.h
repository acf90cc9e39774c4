#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace krv::platform {

// The legacy code page of the configuration, log and error files: code page 950 as Windows
// maps it (Big5 with the ETEN characters 碁銹裏墻恒粧嫺 at F9D6-F9DC and the box-drawing marks
// F9DD-F9FE) unless KRV_CODEPAGE names another; the system's ANSI code page on Windows.
//
// Every spelling of code page 950 ("950", "cp950", "ms950", "big5", "windows-950", ...) means
// Windows' mapping: left to the converter library, "cp950" would pick IBM's table, which puts
// those characters in the private use area.
QString ansiCodepageName();
// Whether a name means code page 950 (any of the spellings above, without regard to case).
bool namesCodepage950(const QString &name);
// The text in code page 950 as Windows maps it, whatever the legacy code page is. A character
// that code page has no code for is not left as "?" unnoticed: unmappable gives the position
// (in UTF-16 units) of the first such character, -1 when there is none.
QByteArray toCodepage950(QStringView text, qsizetype &unmappable);
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);

} // namespace krv::platform
