#pragma once

#include <QStringList>

#include <functional>
#include <vector>

namespace krv {

struct Session;
class UserInterface;

// A command of the command line beyond "doctor": given its arguments (after the command
// word) and the sink that tells the user (which it sets on the session it creates), run does
// the windowless start-up and the work and returns the exit status.
struct CliCommand {
    QString name;
    QString usage; // the arguments, as the usage text lists them after the name
    std::function<int(const QStringList &arguments, UserInterface &ui)> run;
};
using CliCommands = std::vector<CliCommand>;

// True when the arguments ask for the command line rather than the windowed program.
bool isCommandLine(const QStringList &arguments);
// Runs the command line (arguments without the program name) with the commands given, telling
// the user on the sink; returns the exit status.
int runCommandLine(const QStringList &arguments, UserInterface &ui, const CliCommands &commands);
// The same from main's own arguments: an argument that is no text (bytes that are not UTF-8)
// is refused as a wrong command line.
int runCommandLine(int argc, char *argv[], UserInterface &ui, const CliCommands &commands);

// Start-up without windows into the session, as the commands use it; returns 0 or the exit
// status of a refusal. The command keeps the session (and its connection) while it works.
int windowlessStartup(Session &session);

} // namespace krv
