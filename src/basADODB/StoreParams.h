#pragma once

#include <QString>

namespace krv {

// Fixes the business date gYesterday and takes the logo from the store parameters.
void InitKRV();
// True when xxPARAM has the parameter with a value that is not empty; value then holds it
// (left untouched when no row exists).
bool getParamValue(const QString &paramId, QString &value);

} // namespace krv
