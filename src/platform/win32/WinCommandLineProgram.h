#pragma once

#include "cli/CommandLine.h"

namespace quelvano {

// Does what the command line asks for other than the window, and returns the exit status. It makes no
// window: a run from Task Scheduler has nobody to look at one.
int runCommandLineProgram(const CommandLine& commandLine);

} // namespace quelvano
