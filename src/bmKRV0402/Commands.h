#pragma once

namespace krv {

// Registers the commands of the command line and what they need of the windowing libraries
// (printing on the default printer).
void registerCommands();

} // namespace krv
