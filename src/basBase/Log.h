#pragma once

#include "basBase/Errors.h"

#include <QDateTime>
#include <QString>

namespace krv {

// Where the log lines and the error records go. Start-up sets them once; store readers log
// from threads of their own, so they are read and set under a lock. Empty: nothing is written.
struct LogFiles {
    QString log;
    QString err;
};
void setLogFiles(const LogFiles &files);
LogFiles logFiles();

// One line "YYYY-MM-DD hh:mm:ss => text" CR LF appended to the log file (default: the log file
// set by start-up).
void WriteLog(const QString &text, const QString &path = {});

// The report text of an error record: lines 2 to 6 (what the warning box shows).
QString errorReportText(const QString &tag, const ErrInfo &error);
// A whole error record, time stamp line included.
QString errorRecord(const QString &tag, const ErrInfo &error, const QDateTime &when);

// Sends the messages of Qt and of the database clients through one handler: each becomes one
// line "<program>: <text>" on standard error and a line in the log file; debug messages are
// dropped. Installed once at the start of the program.
void routeQtMessages();

// Status line message on the sink: caption, flood bar full, pending events, beeps, 0.2 s, bar
// empty.
void DispElaMsg(UserInterface &ui, const QString &message, int beeps = 2);
// Blocks the thread for the whole milliseconds of the seconds given; no event runs.
void Wait(double seconds);

} // namespace krv
