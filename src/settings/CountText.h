#pragma once

#include <string_view>

namespace quelvano {

// A stored count as the program has always read it: leading blanks skipped, an optional sign, then
// decimal digits, or hexadecimal after "0x", "0X", "$", "x" or "X". Empty text, any other character
// and a value outside the 32-bit range give 0.
int countFromText(std::string_view text);

} // namespace quelvano
