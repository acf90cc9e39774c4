#pragma once

#include <QStringList>

#include <functional>

namespace krv {

struct Session;
class UserInterface;

// A command of the command line beyond "doctor": given its arguments (after the command
// word) and the sink that tells the user (which it sets on the session it creates), it runs
// after the windowless start-up and returns the exit status.
using CliCommand = std::function<int(const QStringList &arguments, UserInterface &ui)>;
void registerCliCommand(const QString &name, const QString &usage, CliCommand command);

// True when the arguments ask for the command line rather than the windowed program.
bool isCommandLine(const QStringList &arguments);
// Runs the command line (arguments without the program name), telling the user on the sink;
// returns the exit status.
int runCommandLine(const QStringList &arguments, UserInterface &ui);
// The same from main's own arguments: an argument that is no text (bytes that are not UTF-8)
// is refused as a wrong command line.
int runCommandLine(int argc, char *argv[], UserInterface &ui);

// Start-up without windows into the session, as the commands use it; returns 0 or the exit
// status of a refusal. The command keeps the session (and its connection) while it works.
int windowlessStartup(Session &session);

} // namespace krv
