#pragma once

#include <QString>

namespace krv {

struct Session;

// Running numbers kept by the database, one sequence per number kind (code) and key within
// the kind. The first request for a new pair creates the sequence and receives 1.
//
// How a number is drawn follows the dialect of the main connection: SQL Server and Oracle call
// their stored procedure getNoNext; PostgreSQL calls its function getnonext; Access and our SQLite
// read and advance the row of the table xxNO themselves (SQLite inside BEGIN IMMEDIATE, which keeps
// a second workstation out until the number is written). A failed draw leaves an xxAPLOG row.
//
// What a draw leaves for whoever reports on it: the statement it ran on the main connection
// (empty for the stored procedure) and, when it failed, the message of its xxAPLOG row.
struct DrawTrace {
    QString statement;
    QString failure;
};
bool basADODB_getXXNo(const Session &session, const QString &code, const QString &key,
                      long long &number, QString &numberText, DrawTrace *draw = nullptr);

// The stored procedure getNoNext: the code and the key go into its first two parameters, the
// number comes back in its output parameters @pNoStr (text) and @pNoNext.
bool getNoNext(const Session &session, const QString &code, const QString &key, QString &numberText,
               long long *number = nullptr);

// The table xxNO: the row of the code and key is advanced (or created with NoNext 2).
// statement receives the select that reads the row.
bool getNoMDB(const Session &session, const QString &code, const QString &key, long long &number,
              QString *numberText = nullptr, QString *statement = nullptr);

// The text of a number drawn from xxNO: key, "-" and three digits up to 999 ("A-007"); from
// 1000 on the key and at least four digits without the dash ("A1000").
QString serialNumberText(const QString &key, long long number);

// One row of the application log xxAPLOG, stamped with the database server's time. A busy
// database is waited for (a draw that failed on a locked database still leaves its row); any
// other failure is only written to the error file.
// The row names the session's user and workstation.
void WriteAPLog(const Session &session, const QString &progId, const QString &actionId,
                const QString &message);

} // namespace krv
