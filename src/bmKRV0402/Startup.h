#pragma once

#include "basADODB/Rights.h"

namespace krv {

struct Session;

// What start-up needs from whoever runs it: the windowed program creates and places the real
// main window, the command line a stand-in.
class StartupHost : public RightsTarget {
public:
    // False when another instance already runs (the windowed program only).
    virtual bool claimSingleInstance() = 0;
    // Creates the main window object; it is not shown yet.
    virtual void createMainWindow() = 0;
    // Moves the main window to the bottom-right corner and shows it.
    virtual void cornerAndShowMainWindow() = 0;
};

enum class StartupResult {
    Running,        // the main window is up
    SecondInstance, // ended silently
    Refused,        // no connection string, no connection, a damaged database, no rights:
                    // ended with a message
    Failed,         // an unexpected failure, reported with the tag "sub_Main"
};

// How start-up ended; a start the rights refused carries the text of its stop box.
struct StartupOutcome {
    StartupResult result = StartupResult::Failed;
    QString refusal;
};

// The start-up sequence: instance check, program folder, configuration, catalogue, main
// connection and the check of its tables, business date, main window, rights, placement. What
// it finds goes into the session, which the caller keeps for the rest of the run.
StartupOutcome Main(StartupHost &host, Session &session);

// Exit status of a command-line run whose start-up ended this way.
int exitStatusOf(StartupResult result);

} // namespace krv
