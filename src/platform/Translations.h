#pragma once

namespace krv::platform {

// Qt's own texts (file, print and message dialogs, their buttons) in the users' language: the
// translations for the system's locale, and Traditional Chinese when the locale is C/POSIX,
// which is what a machine without a configured language reports. True when a catalogue was
// installed. Needs the application object; call once at start.
bool installQtTranslations();

} // namespace krv::platform
