#pragma once

#include "JsonLine.h"

#include <string>
#include <vector>

namespace quelvano::driver {

// Runs one command, its name first and its arguments after, and returns its answer. Throws
// std::runtime_error for an unknown command, wrong arguments, or a window or dialog that is not there.
JsonObject runCommand(const std::vector<std::string>& words);

// The commands and their arguments, for the usage text.
std::string commandUsage();

} // namespace quelvano::driver
