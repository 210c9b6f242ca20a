#pragma once

#include <string>

namespace quelvano {

// The options' part of --help, one entry for each row of the options' table: the option and its value in a
// column, then its help, the runs it takes part in first.
std::string optionsHelp();

} // namespace quelvano
