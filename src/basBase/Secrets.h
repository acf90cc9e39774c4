#pragma once

#include <QString>

namespace krv {

// Replaces the value of every password key of a connection string ("Password=",
// "PWD=", "Jet OLEDB:Database Password=") by "****", so that no box, log line or error
// record shows a password.
QString maskPasswords(const QString &text);

} // namespace krv
