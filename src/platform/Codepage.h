#pragma once

#include <QByteArray>
#include <QString>

namespace krv::platform {

// The legacy code page of the configuration, log and error files: Big5 as Windows writes it
// (code page 950) unless KRV_CODEPAGE names another; the system's ANSI code page on Windows.
QString ansiCodepageName();
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);

} // namespace krv::platform
