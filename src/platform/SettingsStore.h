#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace krv::platform {

// The suite's per-user settings store (application, section, key), shared with the main-menu
// program. Windows: HKCU\Software\VB and VBA Program Settings\<app>\<section>. Elsewhere:
// <app>.ini in KRV_SETTINGS_DIR, else $XDG_CONFIG_HOME/krv-settings.
QString settingsFolder();
QString GetSetting(const QString &application, const QString &section, const QString &key,
                   const QString &defaultValue = {});
// False when the store could not be written (a read-only file or folder, a denied key).
bool SaveSetting(const QString &application, const QString &section, const QString &key,
                 const QString &value);
// Several keys of a section in one write of the store: one file replaced, not one per key.
bool SaveSettings(const QString &application, const QString &section,
                  const QList<QPair<QString, QString>> &keyValues);
// Where an application's settings are kept, for messages: the file or the registry key.
QString settingsLocation(const QString &application);

// The program's own options: application "KRV", section the program number ("KRV0402").
QString GetProgramSetting(const QString &key, const QString &defaultValue = {});
void SaveProgramSetting(const QString &key, const QString &value);

} // namespace krv::platform
