#pragma once

#include "basBase/Dates.h"
#include "platform/CsvText.h"

#include <QString>

namespace krv {

class UserInterface;

// What the configuration file and the machine say at start-up (the defaults of a file without
// the key). The session of a run holds it, beside what the main menu and the databases say.
struct Configuration {
    QString iniFile;
    QString custName;
    QString calendar = QStringLiteral("YYYY/MM/DD");
    QString dateSep = QStringLiteral("/");
    QString logoFile;
    QString amtFmt = QStringLiteral("#,##0");
    QString workbookFormat = QStringLiteral("xls"); // the comparison workbook: "xls" or "xlsx"
    // How "存檔CSV" writes: the setting CsvEncoding, "utf-8" (the default) or "950".
    platform::CsvEncoding csvEncoding = platform::CsvEncoding::Utf8;
    QString loginWS;
    QString scrambleKey = defaultScrambleKey();
    QString devMenuCntStr = defaultDevMenuCntStr();
    // The signed-in user: the file's default user or the login name, until the main menu's
    // hand-off names one.
    QString userID;

    static QString defaultScrambleKey() { return QStringLiteral("MQ_ZEV"); }
    static QString defaultDevMenuCntStr() {
        return QStringLiteral("JDJZSYBS=KMYIPSLP;ZDCS XGXJPW=(kdkfm);TGAJUPW CATALOG=QX35MENU;"
                              "USER ID=SA;Password=;");
    }
};

// Fixes the file paths, checks the log sizes and reads the configuration file.
// fileName defaults to "YGPARAM.INI"; without a folder the file lies in "\..\DAT\" beside the
// program folder, the log and error files in "\..\LOG\".
// A failure is shown on the sink given.
void InitGlobal(Configuration &session, UserInterface &ui, const QString &fileName = {},
                const QString &folder = {});

QString ReadINI(const QString &iniFile, const QString &section, const QString &key);
// The directory part of a path; a path without separator is reported on the sink and gives "".
QString GetPath(UserInterface &ui, const QString &path);
// True for an existing file; false for a folder or anything that cannot be asked.
bool IsFileExist(const QString &path);
QString GetWinUserName();
QString GetWinComputerName();
// Delete the log (error) file when it is larger than limit × 1024 bytes (default 100).
void ChkLogSize(int limit = 100);
void ChkErrSize(int limit = 100);
// Development mode: only in builds configured for it, and there only when KRV_DEV_ENV is set.
bool ChkDevEnv();

} // namespace krv
