#pragma once

#include <string>
#include <string_view>

namespace quelvano::driver {

// The driver speaks UTF-8 with the harness, UTF-16 with the windows and the ANSI code page with the
// program's own A functions.
std::wstring fromUtf8(std::string_view text);
std::string toUtf8(std::wstring_view text);
std::string utf8ToAnsi(std::string_view text);

} // namespace quelvano::driver
