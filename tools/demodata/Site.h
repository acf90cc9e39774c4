#pragma once

#include <QString>

namespace krv::demo {

// The folders of a site: bin (the program folder), DAT, LOG, Report.
struct SitePaths {
    explicit SitePaths(const QString &root);
    QString root;
    QString bin;
    QString dat;
    QString log;
    QString report;
    void create() const;
};

inline constexpr const char *kCustName = "龍興餐飲股份有限公司";
inline constexpr const char *kLogoFile = "KRVLOGO.PNG";

// DAT/YGPARAM.INI in the legacy code page, section [PARAM].
void writeConfiguration(const SitePaths &site, const QString &calendar);
// bin/YGMSG.MDB: the message catalogue, as a SQLite file.
void writeMessageCatalogue(const SitePaths &site);
// DAT/KRVLOGO.PNG, drawn here. Needs a QGuiApplication.
void drawLogo(const SitePaths &site);

// What the suite's main menu hands over before it starts the program.
struct HandOff {
    QString applicationId;
    QString connectionString; // head office, without password
    QString password;         // in clear; stored scrambled
    QString menuConnectionString;
    QString groupId;
    QString userId;
};
void writeHandOff(const HandOff &handOff);
// The scrambling of passwords in the settings store and in yg_apsys.
QString scrambled(const QString &password);

} // namespace krv::demo
