#pragma once

#include <QString>

namespace krv::platform {

QString loginUserName();
QString computerName();
// True when any network interface other than loopback is up and running.
bool networkAlive();
void sleepMilliseconds(int milliseconds);

} // namespace krv::platform
