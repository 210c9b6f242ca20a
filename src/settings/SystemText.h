#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvano {

// The system's text as the settings file meets it. A new file's lines end as the system's own text files
// do: "\r\n" on Windows, "\n" on Linux.
extern const std::string_view kPlatformLineEnd;

// A UTF-16 file's text in the program's byte strings and back: UTF-8 on Linux, and on Windows the ANSI
// code page, as GetPrivateProfileStringA gives it.
std::string fromUtf16(std::u16string_view units);
std::u16string toUtf16(std::string_view text);

// Where a value longer than `longest` bytes is cut, at `longest` or just before: on Linux, where the text
// is UTF-8, before a character rather than through it; on Windows where the profile functions cut it.
std::size_t cutLength(std::string_view value, std::size_t longest);

} // namespace quelvano
