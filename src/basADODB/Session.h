#pragma once

#include "basADODB/Dialect.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"

#include <QString>

#include <memory>

namespace krv {

class AdoConnection;

// What heads the program's pages and popups: the customer's name and the logo file.
struct Letterhead {
    QString custName;
    QString logoFile;
};

// One run of the program as start-up finds it: the configuration file's settings, the signed-in
// user and the group's rights, the business date and the head office's main connection. Start-up
// fills it; afterwards it is handed (read-only) to whatever reports, lists or writes. Whoever
// creates it owns the main connection through it and must let it go before the application
// object does: Qt's registry of database connections goes with the application.
struct Session : Configuration {
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The rights: application ID, group, the main menu's database (the user is configured, then
    // named by the hand-off).
    QString apID;
    QString grpID;
    QString menuCntStr;

    // The business date (yesterday) in display form.
    QString yesterday;

    // The main connection string (password included) and the password as unscrambled.
    QString gcnt;
    QString dbPwd;
    // The main connection; none until start-up opened it.
    std::unique_ptr<AdoConnection> connection;

    // The main connection; without one, what uses it fails as the suite's code does (error 91).
    AdoConnection &main() const;
    // The main connection's dialect; without a connection none is known (only the quote "'").
    SqlDialect dialect() const;
    Letterhead letterhead() const { return {custName, logoFile}; }
};

} // namespace krv
