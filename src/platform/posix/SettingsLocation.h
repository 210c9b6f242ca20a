#pragma once

#include <filesystem>
#include <functional>

namespace quelvano {

// Where the settings are saved, and where they are read from until that file exists.
struct SettingsPlace {
    std::filesystem::path file;
    // The file beside a program whose folder cannot be written, read once to carry the user's settings to
    // `file`; empty when there is nothing to carry.
    std::filesystem::path carriedFrom;
};

// Whether the user can create and replace files in a folder.
using FolderWritable = std::function<bool(const std::filesystem::path& folder)>;
bool folderWritable(const std::filesystem::path& folder);

// The program's own path with its extension replaced by ".ini" (or ".ini" appended). Where the program's
// folder cannot be written by the user, or is one of the system's program folders (/usr/bin, where the
// package installs it, and the like), the same file name in the user's configuration folder, carrying over
// the file beside the program until that one exists. Where neither can be written, the file beside the
// program (the user's file for a program in a system folder), so that a refused save names it.
SettingsPlace settingsPlace(const std::filesystem::path& programPath,
                            const FolderWritable& writable = folderWritable);

std::filesystem::path settingsFilePath(const std::filesystem::path& programPath);

} // namespace quelvano
