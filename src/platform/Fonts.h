#pragma once

namespace krv::platform {

// Maps the suite's font names (新細明體, 細明體, 標楷體, ...) to the installed Ming and Kai fonts
// where the system has none of them. Needs a QGuiApplication; call once at start.
void installFontSubstitutions();

} // namespace krv::platform
