#pragma once

#include <QString>

namespace krv {

// Process-wide values: set by start-up, read by everything afterwards.
struct Globals {
    // configuration file
    QString gIniFile;
    QString gCustName;
    QString gCalendar = QStringLiteral("YYYY/MM/DD");
    QString gDateSep = QStringLiteral("/");
    QString gLogoFile;
    QString gAmtFmt = QStringLiteral("#,##0");
    QString gWorkbookFormat = QStringLiteral("xls"); // the comparison workbook: "xls" or "xlsx"
    QString gUserID;
    QString gLoginWS;
    QString gGCNTIni; // "GCNT": connection string of development mode
    QString gScrambleKey = QStringLiteral("MQ_ZEV");
    QString gDevMenuCntStr = QStringLiteral(
        "JDJZSYBS=KMYIPSLP;ZDCS XGXJPW=(kdkfm);TGAJUPW CATALOG=QX35MENU;USER ID=SA;Password=;");
    // business date
    QString gYesterday;
    // connection and dialect
    QString gAPID;
    QString gGCNT;
    QString gDBPWD;
    QString gDBType;
    QString gNowFunc;
    QString gDateQuote = QStringLiteral("'");
    // user and rights
    QString gGrpID;
    QString gMenuCntStr;
};

inline Globals g;

// Back to the values a fresh process starts with, the log files included (tests run several
// start-ups in one process).
void resetGlobals();

} // namespace krv
