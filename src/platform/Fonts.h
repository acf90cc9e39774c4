#pragma once

namespace krv::platform {

// Maps the suite's font names (新細明體, 細明體, 標楷體, ...) to the installed Ming and Kai fonts
// where the system has none of them. Needs a QGuiApplication; call once at start.
void installFontSubstitutions();

// The face of the Chinese captions, 細明體 (the installed Ming font), made the application's
// font: Qt's own dialogs and every control without a font of its own show it, so that no
// caption mixes a Latin sans with the Ming face of its neighbours.
void installCaptionFont();

} // namespace krv::platform
