#pragma once

#include <QString>

namespace krv {

// Replaces the whole value of every password key of a connection string ("Password=",
// "PWD=", "Jet OLEDB:Database Password=") by "****", whether plain, quoted or in braces, so
// that no box, log line or error record shows a password or a piece of one.
QString maskPasswords(const QString &text);

} // namespace krv
