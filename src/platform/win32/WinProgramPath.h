#pragma once

#include <string>

namespace quelvano {

// The full path of the running program, in the ANSI code page.
std::string runningProgramPath();

} // namespace quelvano
