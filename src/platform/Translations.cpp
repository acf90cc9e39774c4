/*
 * Installs Qt's qtbase translation catalogue for the system locale, with Traditional Chinese for
 * Taiwan when the locale is C.
 */
#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace krv::platform {

bool installQtTranslations() {
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    // Parented to the application object, so the translator lives as long as the application does.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // A catalogue that fails to load or install is deleted here, and nothing stays installed.
        delete translator;
        return false;
    }
    return true;
}

} // namespace krv::platform
