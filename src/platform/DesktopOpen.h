#pragma once

#include <QString>

namespace krv::platform {

struct DesktopOpenResult {
    bool opened = false;
    QString reason; // why nothing shows the file, in the words of whoever refused
};

// Hands a file to the desktop's application for its type, as the shell's "Open" verb does,
// with the file's folder as working folder. A refusal comes back with its reason instead of
// going to standard error.
DesktopOpenResult openWithDesktop(const QString &path);

} // namespace krv::platform
