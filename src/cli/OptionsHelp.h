#pragma once

#include <string>

namespace quelvano {

// The usage lines that open --help: one for each run with the options it takes, in brackets, then the
// options that answer alone. The first also stands for the window, which takes none of them.
std::string optionsUsage();

// The options' part of --help, one entry for each row of the options' table: the option and its value in a
// column, then its help, the runs it takes part in first.
std::string optionsHelp();

} // namespace quelvano
