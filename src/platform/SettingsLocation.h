#pragma once

#include <filesystem>

namespace quelvano {

// The program's own path with its extension replaced by ".ini" (or ".ini" appended). Where the program's
// folder cannot be written by the user, the same file name in the user's configuration folder.
std::filesystem::path settingsFilePath(const std::filesystem::path& programPath);

} // namespace quelvano
