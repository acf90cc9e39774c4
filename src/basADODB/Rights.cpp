/*
 * Checks the running program against the main menu's rights tables and hides the buttons the group
 * may not use. SetRight takes user, group and menu connection string from the hand-off in the
 * settings store and wipes it. It then connects to the menu database and needs a user row and a
 * rights row for group, application ID and program. The application ID is session.apID, which
 * basADODB_InitGCNT sets, so that call comes first.
 */
#include "basADODB/Rights.h"

#include "basADODB/Connection.h"
#include "basADODB/MsgCatalogue.h"
#include "basADODB/Session.h"
#include "basBase/Config.h"
#include "basBase/Errors.h"
#include "basBase/Secrets.h"
#include "platform/SettingsStore.h"
#include "platform/UserInterface.h"

namespace krv {
namespace {
const QString kSys = QStringLiteral("SYS");
const QString kYG = QStringLiteral("YG");

QString handOff(const char *key) {
    return platform::GetSetting(kSys, kYG, QLatin1String(key));
}

// Wipes the user, group and menu connection the main menu handed over, in one write of the
// store (each write replaces the file and waits for the disk); false when the store refused it.
bool consumeHandOff() {
    QList<QPair<QString, QString>> wiped;
    // All three keys become empty strings in a single SaveSettings call.
    for (const char *key : {"YGMENUCNTSTR", "GrpID", "UserID"})
        wiped.append({QLatin1String(key), QString()});
    return platform::SaveSettings(kSys, kYG, wiped);
}

struct ButtonRule {
    const char *flag;
    std::initializer_list<const char *> buttons;
};
} // namespace

bool SetRight(Session &session, const QString &programId, QString &message, RightsTarget *window) {
    bool result = false;
    message.clear();
    guarded(QStringLiteral("SetRight"), ErrWriter::box(session.ui()), [&] {
        // Read before the development check, which replaces it with the development string.
        session.menuCntStr = handOff("YGMENUCNTSTR");
        // The development path skips the wipe and every rights check.
        if (session.devEnv) {
            session.grpID = QStringLiteral("YGKIT");
            session.userID = QStringLiteral("YGKIT");
            session.menuCntStr = session.devMenuCntStr;
            result = true;
            return;
        }
        session.grpID = handOff("GrpID");
        session.userID = handOff("UserID");
        // The hand-off serves one start only, whatever the check finds. A hand-off that cannot
        // be wiped would let the next start in without the main menu: no start at all then.
        if (!consumeHandOff()) {
            // This failure only fills the message; unlike a failed menu connection, it shows no
            // box.
            message = QStringLiteral("無法清除主選單交付的使用者資料 (設定無法寫入): ") +
                      platform::settingsLocation(kSys);
            return;
        }

        std::unique_ptr<AdoConnection> menu;
        if (!ConnectADO(session.menuCntStr, menu)) {
            message = YGMSG(session, QStringLiteral("Connect_YGMENU_Fail")) +
                      QStringLiteral("\r\n") + maskPasswords(session.menuCntStr);
            session.ui().messageBox(message, kAppTitle, BoxIcon::Critical, BoxButtons::Ok);
            return;
        }
        {
            // Scoped so that the user recordset is closed before the rights query runs on the same
            // connection.
            Recordset user = menu->query(SqlText() << "Select * from YG_User "
                                                   << " Where UserID = " << quoted(session.userID));
            if (user.eof()) {
                message = LocalMsg(session, QStringLiteral("ErrorNoUserRec"));
                return;
            }
        }
        Recordset right = menu->query(SqlText() << "Select * from YG_Right "
                                                << " Where GrpID = " << quoted(session.grpID)
                                                << " And APID = " << quoted(session.apID)
                                                << " And ProgID = " << quotedUpper(programId));
        if (right.eof()) {
            message = LocalMsg(session, QStringLiteral("ErrorNoRightRec"));
            return;
        }
        // Only an exact "N" denies running; any other value, empty included, lets the program run.
        if (right.text(QStringLiteral("RFlag")) == u"N") {
            message = LocalMsg(session, QStringLiteral("ErrorNoRunRight"));
            return;
        }
        // Read in the order of the rules below, since flags[i] pairs with rules[i]; the recordset
        // closes before the window is touched.
        const QString flags[] = {
            right.text(QStringLiteral("AFlag")), right.text(QStringLiteral("DFlag")),
            right.text(QStringLiteral("UFlag")), right.text(QStringLiteral("QFlag")),
            right.text(QStringLiteral("PFlag"))};
        right.close();
        if (window) {
            const ButtonRule rules[] = {{"AFlag", {"cmdAddnew"}},
                                        {"DFlag", {"cmdDelete"}},
                                        {"UFlag", {"cmdUpdate"}},
                                        {"QFlag", {"cmdQuery", "cmdBrowse"}},
                                        {"PFlag", {"cmdPrint"}}};
            for (size_t i = 0; i < std::size(rules); ++i) {
                // A button stays only for an exact "Y", so "y" or an empty flag hides it. Without
                // a window nothing is hidden, and the check still succeeds.
                if (flags[i] == u"Y")
                    continue;
                for (const char *button : rules[i].buttons)
                    ignoringErrors([&] { window->hideButton(QLatin1String(button)); });
            }
        }
        result = true;
    });
    return result;
}

} // namespace krv
