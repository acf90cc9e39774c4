#pragma once

#include <QString>
#include <QStringList>

namespace krv::platform {

// True when a spreadsheet application runs for this session: on Windows a top-level window of
// class "XLMAIN" (Excel); elsewhere a LibreOffice ("soffice.bin") or Gnumeric process.
bool spreadsheetApplicationRunning();

// True when a process whose name is one of the names runs, as listed under the process table
// folder (Linux: /proc, one folder per process with its name in "comm").
bool processRunning(const QStringList &names,
                    const QString &processTable = QStringLiteral("/proc"));

} // namespace krv::platform
