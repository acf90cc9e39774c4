#pragma once

#include "bmKRV0402/Cli.h"

namespace krv {

// The commands of the command line, with what they need of the windowing libraries (printing
// on the default printer).
CliCommands programCommands();

} // namespace krv
