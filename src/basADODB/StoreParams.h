#pragma once

#include <QString>

namespace krv {

struct Session;

// Fixes the session's business date and takes the logo from the store parameters.
void InitKRV(Session &session);
// True when xxPARAM (on the main connection) has the parameter with a value that is not empty;
// value then holds it (left untouched when no row exists).
bool getParamValue(const Session &session, const QString &paramId, QString &value);

} // namespace krv
