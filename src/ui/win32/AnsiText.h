#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvano {

// The program keeps its text in the ANSI code page, one byte a character, as the first version on Windows
// did; the system's dialogs give Unicode names, which are brought into that code page here.

// Nothing when a character has no place in the code page: a best-fit stand-in (ł for l, ? for 日) would
// name another folder, or a wildcard.
std::optional<std::string> ansiFromWide(std::wstring_view wide);

std::wstring wideFromAnsi(std::string_view ansi);

} // namespace quelvano
