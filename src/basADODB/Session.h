#pragma once

#include "basADODB/Dialect.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"
#include "platform/UserInterface.h"

#include <QString>

#include <memory>

namespace krv {

class AdoConnection;
class MsgCatalogue;

// What heads the program's pages and popups: the customer's name and the logo file.
struct Letterhead {
    QString custName;
    QString logoFile;
};

// One run of the program as start-up finds it: the configuration file's settings, the signed-in
// user and the group's rights, the business date, the head office's main connection, the message
// catalogue and the sink that tells the user. Start-up fills it; afterwards it is handed
// (read-only) to whatever reports, lists or writes. Whoever creates it owns the main connection
// and the catalogue through it and must let them go before the application object does: Qt's
// registry of database connections goes with the application.
struct Session : Configuration {
    Session();
    // Tells the user on the sink given (not owned) from the start.
    explicit Session(UserInterface &ui);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The rights: application ID, group, the main menu's database (the user is configured, then
    // named by the hand-off).
    QString apID;
    QString grpID;
    QString menuCntStr;

    // Development mode, as the build and the environment gave it at the start (ChkDevEnv).
    bool devEnv = ChkDevEnv();

    // The business date (yesterday) in display form.
    QString yesterday;

    // The main connection string (password included) and the password as unscrambled.
    QString gcnt;
    QString dbPwd;
    // The main connection; none until start-up opened it.
    std::unique_ptr<AdoConnection> connection;
    // The message catalogue; none until start-up opened it.
    std::unique_ptr<MsgCatalogue> catalogue;

    // The main connection; without one, what uses it fails as the suite's code does (error 91).
    AdoConnection &main() const;
    // The main connection's dialect; without a connection none is known (only the quote "'").
    SqlDialect dialect() const;
    Letterhead letterhead() const { return {custName, logoFile}; }
    // The site's way of writing dates; a failure converting one is shown on the session's sink.
    DateStyle dateStyle() const { return {calendar, dateSep, &ui()}; }

    // Where this run tells the user what happens and asks: the windows, the command line's
    // standard error, or a test's recorder. Not owned; until one is set (or after nullptr),
    // the session's own console lines on standard error.
    UserInterface &ui() const { return m_ui ? *m_ui : m_console; }
    void setUserInterface(UserInterface *ui) { m_ui = ui; }

private:
    UserInterface *m_ui = nullptr;
    // Stateless apart from the shared progress line, but handed out as a mutable sink.
    mutable ConsoleUserInterface m_console;
};

// Reads the configuration into the session; a failure is shown on the session's sink.
inline void InitGlobal(Session &session, const QString &fileName = {}, const QString &folder = {}) {
    InitGlobal(session, session.ui(), fileName, folder);
}

} // namespace krv
