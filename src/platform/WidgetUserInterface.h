#pragma once

#include "platform/UserInterface.h"

#include <functional>

namespace krv::platform {

// The windowed program's answerer: message boxes, the confirmation dialog, the timed popup
// and the main window's status line. Windows register what they provide; until they do,
// plain message boxes stand in.
class WidgetUserInterface : public UserInterface {
public:
    BoxAnswer messageBox(const QString &text, const QString &caption, BoxIcon icon,
                         BoxButtons buttons) override;
    bool confirm(const SureRequest &request) override;
    void popup(const QString &text, int seconds) override;
    void setStatusText(const QString &text) override;
    void setStatusFlood(int percent) override;
    void beep() override;
    void setBusy(bool busy) override;
    void processEvents() override;

    std::function<bool(const SureRequest &)> sureDialog;
    std::function<void(const QString &, int)> popupDialog;
    std::function<void(const QString &)> statusText;
    std::function<void(int)> statusFlood;

private:
    int m_busyDepth = 0;
};

} // namespace krv::platform
