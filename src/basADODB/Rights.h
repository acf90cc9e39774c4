#pragma once

#include <QString>

namespace krv {

struct Session;

// A window whose command buttons the rights may hide, looked up by name.
class RightsTarget {
public:
    virtual ~RightsTarget() = default;
    // Hides the named button when the window has one; a window without it stays unchanged.
    virtual void hideButton(const QString &name) = 0;
};

// Takes the user handed over by the main menu into the session (and wipes the hand-off), checks
// the user and the group's rights in the main-menu database and hides the buttons whose right
// is missing. False with the reason in message when the program may not run.
bool SetRight(Session &session, const QString &programId, QString &message,
              RightsTarget *window = nullptr);

} // namespace krv
