#pragma once

#include "CommandLine.h"
#include "CommandLineServices.h"

namespace quelvano {

// Everything the program does when its command line asks for no window: help, version, a refusal, or a
// run or restore of the jobs in a settings file. Gives the program's exit status.
int runCommandLine(const CommandLine& commandLine, CommandLineServices& services);

} // namespace quelvano
