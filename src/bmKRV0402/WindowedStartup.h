#pragma once

#include "bmKRV0402/Startup.h"
#include "platform/SingleInstance.h"

#include <memory>

namespace krv {

class MainWindow;
struct Session;

// The windowed program's start-up host: one instance per user, the real main window.
class WindowedStartup : public StartupHost {
public:
    // The main window works for the session start-up fills.
    explicit WindowedStartup(const Session &session);
    ~WindowedStartup() override;

    bool claimSingleInstance() override;
    void createMainWindow() override;
    void cornerAndShowMainWindow() override;
    void hideButton(const QString &name) override;

    MainWindow *mainWindow() const { return m_mainWindow.get(); }

private:
    const Session &m_session;
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<MainWindow> m_mainWindow; // gMainForm
};

// Runs the windowed program: start-up, then the event loop. Returns the exit status.
int runWindowed();

} // namespace krv
