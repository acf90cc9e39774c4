#pragma once

#include <QString>

namespace krv {

// Reads one key of an initialisation file by the rules of the Windows reader: section and
// key names without regard to case, the first match wins, the value trimmed of spaces and of
// one pair of enclosing quotes, at most 255 characters. The file is in the ANSI code page, or
// UTF-8 when it starts with a byte-order mark. A missing file or key gives the empty text.
QString readIniValue(const QString &path, const QString &section, const QString &key);

} // namespace krv
