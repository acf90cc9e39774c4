/*
 * Reads and writes per-user string settings, addressed by application, section and key, in the
 * Windows registry or in an INI file elsewhere. Each call opens its own QSettings through
 * openStore, so no state is kept between calls and every read sees the latest write. A key is
 * stored as "section/key", which QSettings turns into an INI group or a registry subkey. Program
 * options go through the same calls, with a fixed application and the program number as the
 * section.
 */
#include "platform/SettingsStore.h"

#include "platform/ProgramInfo.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace krv::platform {

QString settingsFolder() {
    // The override wins; otherwise XDG_CONFIG_HOME, then ~/.config. For example, with both
    // variables unset and home /home/a, the folder is /home/a/.config/krv-settings.
    QString folder = qEnvironmentVariable("KRV_SETTINGS_DIR");
    if (folder.isEmpty()) {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty())
            config = QDir::homePath() + QStringLiteral("/.config");
        folder = config + QStringLiteral("/krv-settings");
    }
    return folder;
}

QString settingsLocation(const QString &application) {
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") +
           application;
#else
    return settingsFolder() + QLatin1Char('/') + application + QStringLiteral(".ini");
#endif
}

namespace {
std::unique_ptr<QSettings> openStore(const QString &application) {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(settingsLocation(application), QSettings::NativeFormat);
#else
    // The folder is made first, or QSettings could not create the file in it.
    QDir().mkpath(settingsFolder());
    return std::make_unique<QSettings>(settingsLocation(application), QSettings::IniFormat);
#endif
}
} // namespace

QString GetSetting(const QString &application, const QString &section, const QString &key,
                   const QString &defaultValue) {
    const auto store = openStore(application);
    const QVariant value = store->value(section + QLatin1Char('/') + key);
    // An absent key gives an invalid QVariant and so the default; a key that is present but empty
    // returns the empty text, not the default.
    return value.isValid() ? value.toString() : defaultValue;
}

bool SaveSetting(const QString &application, const QString &section, const QString &key,
                 const QString &value) {
    return SaveSettings(application, section, {{key, value}});
}

bool SaveSettings(const QString &application, const QString &section,
                  const QList<QPair<QString, QString>> &keyValues) {
    const auto store = openStore(application);
    for (const auto &[key, value] : keyValues)
        store->setValue(section + QLatin1Char('/') + key, value);
    // sync writes every key now and sets status() from that write; without it the write would wait
    // for destruction and its failure would go unseen.
    store->sync();
    return store->status() == QSettings::NoError;
}

namespace {
const QString kProgramSettingsApp = QStringLiteral("KRV");
}

QString GetProgramSetting(const QString &key, const QString &defaultValue) {
    // The section is the program number, so each program keeps its own section in the shared
    // store.
    return GetSetting(kProgramSettingsApp, programNumber(), key, defaultValue);
}

void SaveProgramSetting(const QString &key, const QString &value) {
    SaveSetting(kProgramSettingsApp, programNumber(), key, value);
}

} // namespace krv::platform
