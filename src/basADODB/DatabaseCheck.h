#pragma once

#include <QString>
#include <QStringList>

namespace krv {

struct Session;

class AdoConnection;

// Whether the head-office database can serve the program: a file that is no database or is
// cut short (SQLite) is damaged; an empty or foreign database lacks the tables the program
// reads and writes on the main connection.
struct DatabaseCheck {
    QString damage;       // why the database cannot be read at all; empty when it can
    QStringList missing;  // tables the program needs that are not there
    bool checked = false; // false when there was no open connection to look at
    bool ok() const { return checked && damage.isEmpty() && missing.isEmpty(); }
    // One line: "ok", "damaged: ...", "missing tables: a, b" or "not checked ...".
    QString summary() const;
};

// The head-office tables the program uses on the main connection for the given dialect
// (its database type): xxNO only where the program draws running numbers from it itself. StoreRight
// is optional and not among them.
QStringList requiredHeadOfficeTables(const QString &dbType);

DatabaseCheck checkHeadOfficeDatabase(AdoConnection &connection, const QString &dbType);

// The start-up step after the main connection opened: a damaged or incomplete head-office
// database shows its reason and ends the program (ProgramEnd with status 3), as a failed
// connection does. Without an open main connection it does nothing.
void CheckMainDatabase(const Session &session);

} // namespace krv
