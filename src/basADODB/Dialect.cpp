/*
 * Works out the SQL dialect of a connection and opens the session's main connection. providerKey
 * turns a connection string and provider name into a key, and dialectForKey looks that key up in a
 * fixed table; basADODB_SetDBType chains the two. basADODB_InitGCNT reads the connection string
 * and scrambled password, unscrambles the password with Encrypt, appends it with withPassword and
 * connects, ending the program on any failure. QuotStr builds quoted SQL text literals.
 */
#include "basADODB/Dialect.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basADODB/SqlText.h"
#include "basBase/Config.h"
#include "basBase/ConnectionText.h"
#include "basBase/Errors.h"
#include "basBase/Secrets.h"
#include "platform/SettingsStore.h"
#include "platform/SystemInfo.h"
#include "platform/UserInterface.h"

namespace krv {
namespace {
const QString kCrLf = QStringLiteral("\r\n");

struct DialectRow {
    const char *key;
    const char *dbType;
    const char *nowFunc;
    const char *dateQuote;
};
// The dialect table, with our embedded SQLite as one more row.
constexpr DialectRow kDialects[] = {
    {"SQLOLED", "MS_SQL", "getDate()", "'"},
    {"MSDAORA", "ORACLE", "SYSDATE", "TO_DATE"},
    {"MSDASQL", "PG_SQL", "now()", "'"},
    {"MICROSO", "ACCESS", "now()", "#"},
    {"POSTGRE", "PG_SQL", "now()", "'"},
    {"SQLITE", "SQLITE", "datetime('now','localtime')", "'"},
};
constexpr DialectRow kOtherDialect = {"", "SQL_DB", "getDate()", "'"};

[[noreturn]] void endProgram() {
    throw ProgramEnd{3};
}
} // namespace

// The search starts at index 1, so "PostgreSQL" counts anywhere but as the first character:
// "Provider=PostgreSQL OLE DB Provider;..." gives "POSTGRE" whatever the provider name. Otherwise
// the first seven characters are uppercased: "SQLOLEDB.1" gives "SQLOLED", "SQLite" gives
// "SQLITE".
QString providerKey(const QString &connectionString, const QString &providerName) {
    if (connectionString.indexOf(QLatin1String("PostgreSQL"), 1, Qt::CaseInsensitive) >= 1)
        return QStringLiteral("POSTGRE");
    return providerName.left(7).toUpper();
}

SqlDialect dialectForKey(const QString &key) {
    // Only an exact, case-sensitive key match replaces the fallback, so "sqloled" or an empty key
    // gives SQL_DB.
    DialectRow row = kOtherDialect;
    for (const DialectRow &candidate : kDialects)
        if (key == QLatin1String(candidate.key))
            row = candidate;
    return {QLatin1String(row.dbType), QLatin1String(row.nowFunc), QLatin1String(row.dateQuote)};
}

SqlDialect basADODB_SetDBType(const AdoConnection &connection, const QString &key) {
    return dialectForKey(
        key.isEmpty() ? providerKey(connection.connectionString(), connection.provider()) : key);
}

bool basADODB_InitGCNT(Session &session, const QString &applicationId,
                       const QVariant &commandTimeout) {
    bool result = false;
    guarded(QStringLiteral("basADODB_InitGCNT"), ErrWriter::box(session.ui()), [&] {
        // The development path takes the string straight from the ini file, with no stored
        // password and no timeout, and fixes the application ID.
        if (session.devEnv) {
            session.gcnt =
                ReadINI(session.iniFile, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
            if (!ConnectADO(session.gcnt, session.connection)) {
                session.ui().messageBox(QStringLiteral("連線失敗!") + kCrLf +
                                            maskPasswords(session.gcnt),
                                        kAppTitle, BoxIcon::None, BoxButtons::Ok);
                endProgram();
            }
            result = true;
            session.apID = QStringLiteral("QX");
            return;
        }
        // An empty argument means the application ID kept in the settings store, and that ID then
        // keys both the connection string and the password entries.
        const QString appId = applicationId.isEmpty() ? platform::GetSetting(QStringLiteral("SYS"),
                                                                             QStringLiteral("YG"),
                                                                             QStringLiteral("APID"))
                                                      : applicationId;
        session.apID = appId;
        session.gcnt =
            platform::GetSetting(QStringLiteral("YG_KIT"), QStringLiteral("ADOCntStr"), appId);
        session.dbPwd =
            platform::GetSetting(QStringLiteral("YG_KIT"), QStringLiteral("DBPWD"), appId);
        // The stored password is scrambled, and the same XOR with the session key restores it.
        session.dbPwd = Encrypt(session.dbPwd, session.scrambleKey);
        if (session.gcnt.isEmpty()) {
            const QString message = QStringLiteral("未設定連線字串!") + kCrLf +
                                    QStringLiteral("請系統管理人員檢查主選單系統設定");
            session.ui().messageBox(message, kAppTitle, BoxIcon::Critical, BoxButtons::Ok);
            endProgram();
        }
        // The password is appended only after the empty check, so an unset string ends the program
        // instead of connecting with just a password.
        session.gcnt = withPassword(session.gcnt, session.dbPwd);
        const int timeout = commandTimeout.isValid() ? commandTimeout.toInt() : 0;
        if (ConnectADO(session.gcnt, session.connection, timeout)) {
            result = true;
            return;
        }
        // A plain box with the masked string when the network answers; otherwise a confirmation
        // that names the network as the cause.
        if (platform::networkAlive()) {
            const QString message =
                QStringLiteral("連線失敗!") + kCrLf + maskPasswords(session.gcnt) + kCrLf;
            session.ui().messageBox(message, kAppTitle, BoxIcon::Critical, BoxButtons::Ok);
        } else {
            SureRequest request;
            request.pvMsg = QStringLiteral("連線失敗!") + kCrLf +
                            QStringLiteral("[原因]網路已斷線, 請檢查集線器/路由器!!");
            session.ui().confirm(request);
        }
        endProgram();
    });
    return result;
}

QString withPassword(const QString &connectionString, const QString &password) {
    // A string that already names a password is returned unchanged, and that includes Jet's key,
    // which ends in "Password=".
    if (connectionString.contains(QLatin1String("Password="), Qt::CaseInsensitive))
        return connectionString;
    // ".Jet." must stand after the first character: "Provider=Microsoft.Jet.OLEDB.4.0;Data
    // Source=a.mdb" gets the Jet key.
    const QString key =
        connectionString.indexOf(QLatin1String(".Jet."), 0, Qt::CaseInsensitive) >= 1
            ? QStringLiteral("Jet OLEDB:Database Password")
            : QStringLiteral("Password");
    return connectionString + QLatin1Char(';') + connectionPair(key, password) + QLatin1Char(';');
}

QString Encrypt(const QString &text, const QString &key) {
    QString result;
    // Nothing here fails but an allocation, and store readers scramble on threads of their own
    // where no box can be shown: a failure is only recorded.
    guarded(QStringLiteral("Encrypt"), ErrWriter::silent(), [&] {
        // An empty key returns the text unchanged, which also keeps the modulo below from dividing
        // by zero.
        if (key.isEmpty()) {
            result = text;
            return;
        }
        result = text;
        qsizetype k = 0;
        // Each character is XORed with the key character at its position modulo the key length: a
        // two-character key over five characters runs k through 0, 1, 0, 1, 0.
        for (qsizetype i = 0; i < text.size(); ++i) {
            result[i] = QChar(static_cast<char16_t>(text.at(i).unicode() ^ key.at(k).unicode()));
            k = (k + 1) % key.size();
        }
    });
    return result;
}

QString QuotStr(const QVariant &value) {
    // A null value gives ''. Quotes are doubled before trimming, so "O'Neil " gives 'O''Neil'.
    QString text = value.isNull() ? QString() : value.toString();
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + trimSpaces(text) + QLatin1Char('\'');
}

QVariant QuotStrVar(const QVariant &value) {
    return QuotStr(value);
}

} // namespace krv
