#include "bmKRV0402/WindowedStartup.h"

#include "basADODB/Session.h"
#include "basBase/Config.h"
#include "basBase/FormPlacement.h"
#include "fmKRV0402/MainWindow.h"
#include "frmMsg/frmMsg.h"
#include "frmSure/frmSure.h"
#include "platform/ProgramInfo.h"
#include "platform/WidgetUserInterface.h"

#include <QApplication>
#include <QPushButton>

namespace krv {

WindowedStartup::WindowedStartup(const Session &session) : m_session(session) {}
WindowedStartup::~WindowedStartup() = default;

bool WindowedStartup::claimSingleInstance() {
    m_instance =
        std::make_unique<platform::SingleInstance>(platform::programNumber(), GetWinUserName());
    return m_instance->isFirst();
}

void WindowedStartup::createMainWindow() {
    m_mainWindow = std::make_unique<MainWindow>(m_session);
}

void WindowedStartup::cornerAndShowMainWindow() {
    // The window's own load shows and initialises it (centred); then it goes to the corner.
    m_mainWindow->ensureLoaded();
    CornerForm(m_mainWindow.get());
    m_mainWindow->show();
}

void WindowedStartup::hideButton(const QString &name) {
    m_mainWindow->ensureLoaded();
    if (auto *button = m_mainWindow->findChild<QPushButton *>(name))
        button->hide();
}

int runWindowed() {
    // The confirmation dialog is made at its first use and then only hidden and shown again;
    // it must go before the application object does.
    std::unique_ptr<frmSure> sure;
    // The run's session outlives its windows and goes (with the main connection) before the
    // application object does.
    Session session;
    platform::WidgetUserInterface widgetUi;
    widgetUi.sureDialog = [&sure, &widgetUi](const SureRequest &request) {
        if (!sure)
            sure = std::make_unique<frmSure>(widgetUi);
        return sure->SHOWMSG(request);
    };
    widgetUi.popupDialog = [&session, &widgetUi](const QString &text, int seconds) {
        frmMsg::SHOWMSG(widgetUi, text, seconds, session.letterhead());
    };
    session.setUserInterface(&widgetUi);
    WindowedStartup startup(session);
    // The status line exists as soon as the main window does (its load writes to it).
    widgetUi.statusText = [&startup](const QString &text) {
        if (MainWindow *window = startup.mainWindow())
            window->setStatusText(text);
    };
    widgetUi.statusFlood = [&startup](int percent) {
        if (MainWindow *window = startup.mainWindow())
            window->setStatusFlood(percent);
    };
    int status = 0;
    const StartupResult result = Main(startup, session).result;
    if (result == StartupResult::Running) {
        status = QApplication::exec();
    } else {
        status = exitStatusOf(result);
    }
    return status;
}

} // namespace krv
