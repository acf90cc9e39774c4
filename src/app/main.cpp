#include "basBase/Log.h"
#include "bmKRV0402/Cli.h"
#include "bmKRV0402/Commands.h"
#include "bmKRV0402/WindowedStartup.h"
#include "platform/ConsoleFeedback.h"
#include "platform/Feedback.h"
#include "platform/Fonts.h"
#include "platform/SystemInfo.h"
#include "platform/Translations.h"
#include "platform/UserInterface.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    const bool commandLine = argc > 1;
    // Before anything else: Ctrl+C or SIGTERM in the first moments cancels the run as later
    // (exit 1, nothing written) instead of killing it half-way through its start.
    if (commandLine)
        krv::platform::ConsoleFeedback::catchSignalsEarly();
    krv::routeQtMessages();
    // The command line needs no display: without one it draws offscreen.
    if (commandLine && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    krv::platform::ensureRuntimeFolder();
    QApplication app(argc, argv);
    krv::platform::installFontSubstitutions();
    if (commandLine) {
        // Everything the command line tells the user goes to standard error.
        krv::ConsoleUserInterface console;
        int status = krv::runCommandLine(argc, argv, console, krv::programCommands());
        if (krv::platform::ConsoleFeedback::signalUnclaimed() && status == 0) {
            krv::DispElaMsg(console, krv::platform::canceledMessage());
            status = 1;
        }
        return status;
    }
    // The windows (and Qt's own dialogs among them) speak the users' language in one face.
    krv::platform::installQtTranslations();
    krv::platform::installCaptionFont();
    return krv::runWindowed();
}
