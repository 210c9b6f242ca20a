#pragma once

#include "cli/CommandLine.h"

namespace quelvano {

// Does what the command line asks for other than the window, and returns the exit status. It makes no
// GUI application: it runs from cron, with no display and no session bus.
int runCommandLineProgram(const CommandLine& commandLine, int& argc, char** argv);

} // namespace quelvano
