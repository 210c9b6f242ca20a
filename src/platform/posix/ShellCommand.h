#pragma once

#include <string>
#include <vector>

namespace quelvano {

// The words as one command for a POSIX shell: a word of plain characters stays as it is, any other is
// put in single quotes, so that pasting the command gives the program these exact words.
std::string shellCommand(const std::vector<std::string>& words);

} // namespace quelvano
