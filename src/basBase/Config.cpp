/*
 * Loads the start-up configuration. InitGlobal makes the program folder the current directory,
 * fixes the INI path and the log and error file paths, and deletes oversized logs. It then fills
 * Configuration from the PARAM section. ReadINI swallows any read failure and returns an empty
 * string, and orDefault turns that into the fallback. The remaining helpers take the directory
 * part of a path, test for files, and give the user and machine names.
 */
#include "basBase/Config.h"

#include "basBase/Errors.h"
#include "basBase/IniFile.h"
#include "basBase/Log.h"
#include "platform/ProgramInfo.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace krv {
namespace {
const QString kParam = QStringLiteral("PARAM");
// limit counts kilobytes: limit 1000 deletes a file larger than 1,024,000 bytes. Failures are
// ignored, so a file that cannot be removed stays.
void deleteWhenLarger(const QString &path, int limit) {
    ignoringErrors([&] {
        const QFileInfo info(path);
        if (info.exists() && info.isFile() && info.size() > 1024LL * limit)
            QFile::remove(path);
    });
}

QString orDefault(const QString &value, const QString &fallback) {
    return value.isEmpty() ? fallback : value;
}

const QString kWorkbookFormat = QStringLiteral("WorkbookFormat");

// "xls" unless the setting says "xlsx"; a value that is neither is logged and not used.
QString workbookFormatSetting(const QString &value) {
    // Case and surrounding whitespace are ignored, so " XLSX " gives "xlsx"; the log line shows
    // the raw value.
    const QString format = value.trimmed().toLower();
    if (format == u"xlsx")
        return format;
    if (!format.isEmpty() && format != u"xls")
        WriteLog(kWorkbookFormat + QStringLiteral("=") + value +
                 QStringLiteral(" is no workbook format (xls, xlsx): xls is used"));
    return QStringLiteral("xls");
}
const QString kCsvEncoding = QStringLiteral("CsvEncoding");

// UTF-8 unless the setting names code page 950; a value that is neither is logged and not used.
platform::CsvEncoding csvEncodingSetting(const QString &value) {
    // A blank setting quietly means the default and is not logged.
    if (value.trimmed().isEmpty())
        return platform::CsvEncoding::Utf8;
    const std::optional<platform::CsvEncoding> encoding = platform::csvEncodingNamed(value);
    if (!encoding)
        WriteLog(kCsvEncoding + QStringLiteral("=") + value +
                 QStringLiteral(" is no CSV encoding (utf-8, 950): utf-8 is used"));
    return encoding.value_or(platform::CsvEncoding::Utf8);
}
} // namespace

void InitGlobal(Configuration &session, UserInterface &ui, const QString &fileName,
                const QString &folder) {
    guarded(QStringLiteral("InitGlobal"), ErrWriter::box(ui), [&] {
        const QString programFolder = platform::programFolder();
        // After this, relative paths resolve against the program folder.
        QDir::setCurrent(programFolder);
        const QString file = fileName.isEmpty() ? QStringLiteral("YGPARAM.INI") : fileName;
        const QString number = platform::programNumber();
        // Without a folder, the INI and log files sit in the DAT and LOG folders beside the
        // program folder, reached through "\..\". With a folder F, all three sit directly in F,
        // and program number 12 logs to F\12.LOG and F\12.ERR.
        if (folder.isEmpty()) {
            session.iniFile =
                platform::joinPath(programFolder, QStringLiteral("\\..\\DAT\\") + file);
            setLogFiles({platform::joinPath(programFolder, QStringLiteral("\\..\\LOG\\") + number +
                                                               QStringLiteral(".LOG")),
                         platform::joinPath(programFolder, QStringLiteral("\\..\\LOG\\") + number +
                                                               QStringLiteral(".ERR"))});
        } else {
            session.iniFile = platform::joinPath(folder, QStringLiteral("\\") + file);
            setLogFiles(
                {platform::joinPath(folder, QStringLiteral("\\") + number + QStringLiteral(".LOG")),
                 platform::joinPath(folder,
                                    QStringLiteral("\\") + number + QStringLiteral(".ERR"))});
        }
        // The log paths must be set first, because both size checks find their files through
        // logFiles().
        ChkLogSize(1000);
        ChkErrSize(1000);

        session.custName = ReadINI(session.iniFile, kParam, QStringLiteral("CustName"));
        session.calendar = orDefault(ReadINI(session.iniFile, kParam, QStringLiteral("Calendar")),
                                     QStringLiteral("YYYY/MM/DD"));
        session.dateSep = orDefault(ReadINI(session.iniFile, kParam, QStringLiteral("DateSep")),
                                    QStringLiteral("/"));
        session.logoFile = ReadINI(session.iniFile, kParam, QStringLiteral("LogoFile"));
        const QString defUser = ReadINI(session.iniFile, kParam, QStringLiteral("DefUserID"));
        // Without DefUserID, the login name is used, cut to 20 characters.
        session.userID = defUser.isEmpty() ? GetWinUserName().left(20) : defUser;
        session.loginWS = GetWinComputerName();
        session.amtFmt = orDefault(ReadINI(session.iniFile, kParam, QStringLiteral("AmtFmt")),
                                   QStringLiteral("#,##0"));
        session.workbookFormat =
            workbookFormatSetting(ReadINI(session.iniFile, kParam, kWorkbookFormat));
        session.csvEncoding = csvEncodingSetting(ReadINI(session.iniFile, kParam, kCsvEncoding));
        // Formerly built into the program; now settings whose defaults are those values.
        session.scrambleKey =
            orDefault(ReadINI(session.iniFile, kParam, QStringLiteral("ScrambleKey")),
                      Configuration::defaultScrambleKey());
        session.devMenuCntStr =
            orDefault(ReadINI(session.iniFile, kParam, QStringLiteral("DevMenuCntStr")),
                      Configuration::defaultDevMenuCntStr());
    });
}

QString ReadINI(const QString &iniFile, const QString &section, const QString &key) {
    QString value;
    ignoringErrors([&] { value = readIniValue(iniFile, section, key); });
    return value;
}

QString GetPath(UserInterface &ui, const QString &path) {
    QString result;
    guarded(QStringLiteral("GetPath"), ErrWriter::box(ui), [&] {
        // Scans back to the last separator of either kind: "a/b\c.txt" gives "a/b", and "a/b/"
        // gives "a/b".
        for (qsizetype i = path.size() - 1; i >= 0; --i) {
            if (path.at(i) == QLatin1Char('/') || path.at(i) == QLatin1Char('\\')) {
                result = path.left(i);
                return;
            }
        }
        // Reached only when no separator exists; result is still empty here.
        raiseError(errnum::kGeneral, QStringLiteral("Invalid procedure call or argument"));
    });
    return result;
}

bool IsFileExist(const QString &path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // An existing directory gives false, as does an empty path above.
    return info.exists() && !info.isDir();
}

QString GetWinUserName() {
    // The name is capped at 255 characters.
    return platform::loginUserName().left(255);
}

QString GetWinComputerName() {
    return platform::computerName().left(255);
}

void ChkLogSize(int limit) {
    deleteWhenLarger(logFiles().log, limit);
}

void ChkErrSize(int limit) {
    deleteWhenLarger(logFiles().err, limit);
}

bool ChkDevEnv() {
#ifdef KRV_DEV_MODE
    // Only whether the variable is set counts, not its value; an empty value still gives true.
    return qEnvironmentVariableIsSet("KRV_DEV_ENV");
#else
    return false;
#endif
}

} // namespace krv
