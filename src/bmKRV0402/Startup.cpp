/*
 * Runs the program's start-up for both the windowed program and the command line. The StartupHost
 * supplies the single-instance claim and the main window, and receives the rights. The steps run
 * in a fixed order inside guarded, which reports an unexpected error with the tag "sub_Main".
 * result records how far the run got, and refusal carries the rights' stop text. exitStatusOf
 * turns a result into a command-line exit status.
 */
#include "bmKRV0402/Startup.h"

#include "basADODB/DatabaseCheck.h"
#include "basADODB/Dialect.h"
#include "basADODB/MsgCatalogue.h"
#include "basADODB/Session.h"
#include "basADODB/StoreParams.h"
#include "basBase/Config.h"
#include "basBase/Errors.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

#include <QDir>

namespace krv {

StartupOutcome Main(StartupHost &host, Session &session) {
    // Failed is the result unless a step sets another.
    StartupResult result = StartupResult::Failed;
    QString refusal;
    try {
        const bool completed =
            guarded(QStringLiteral("sub_Main"), ErrWriter::box(session.ui()), [&] {
                if (!host.claimSingleInstance()) {
                    result = StartupResult::SecondInstance;
                    return;
                }
                // The program folder is made current before the configuration is read, so relative
                // names such as "YGPARAM.INI" are taken from it.
                QDir::setCurrent(platform::programFolder());
                InitGlobal(session, QStringLiteral("YGPARAM.INI"));
                InitMsgDB(session);
                basADODB_InitGCNT(session);
                CheckMainDatabase(session);
                InitKRV(session);
                host.createMainWindow();
                // SetRight fills refusal with its reason; the host is passed as the target of the
                // rights.
                if (!SetRight(session, platform::programNumber(), refusal, &host)) {
                    refusal +=
                        QStringLiteral("\r\n") + LocalMsg(session, QStringLiteral("ProgStopRun"));
                    session.ui().messageBox(refusal, kAppTitle, BoxIcon::Critical, BoxButtons::Ok);
                    result = StartupResult::Refused;
                    return;
                }
                host.cornerAndShowMainWindow();
                result = StartupResult::Running;
            });
        // When guarded reports an error, the result becomes Failed whatever a step set earlier.
        if (!completed)
            result = StartupResult::Failed;
    } catch (const ProgramEnd &) {
        result = StartupResult::Refused;
    }
    return {result, refusal};
}

int exitStatusOf(StartupResult result) {
    switch (result) {
    case StartupResult::Running:
    case StartupResult::SecondInstance:
        return 0;
    case StartupResult::Refused:
    case StartupResult::Failed:
        return 3;
    }
    // This is reached only for a value outside the listed enumerators.
    return 3;
}

} // namespace krv
