#pragma once

#include <string_view>

namespace quelvano {

// The characters that end a name in a path: "/" on Linux, "\" and "/" on Windows.
extern const std::string_view kPathSeparators;
// The one put between names joined here.
extern const char kPathSeparator;

// Whether a path starts with a drive letter in Windows' own form, "C:/" or "C:\"; never on Linux, where
// such a path is a relative one.
bool startsWithDrive(std::string_view path);

} // namespace quelvano
