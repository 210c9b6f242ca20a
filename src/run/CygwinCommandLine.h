#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvano {

// One value as a single word of a Cygwin program's command line. Values without ' or \ are simply put in
// single quotes. Others get a leading '' (so that a drive letter or \\host\ at their start cannot make the
// runtime keep backslashes raw), every \ doubled and every ' written as '"'"'.
std::string quoteValue(std::string_view value);

// Whether a program path can stand unquoted without the runtime splitting, expanding or unescaping it.
bool canStandBare(std::string_view value);

// The words a Cygwin program gets from a command-line text, by the runtime's rules, with nothing
// expanded against files. The exact inverse of quoteValue.
std::vector<std::string> splitCommandLine(std::string_view text);

} // namespace quelvano
