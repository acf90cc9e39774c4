#pragma once

#include <QString>

namespace krv::platform {

QString loginUserName();
QString computerName();
// True when any network interface other than loopback is up and running.
bool networkAlive();
void sleepMilliseconds(int milliseconds);
// Gives the process a private runtime folder when the session has none (command-line runs
// from cron or ssh), before the application object exists, so that Qt need not warn.
void ensureRuntimeFolder();

} // namespace krv::platform
