#pragma once

#include "FileFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The disk as the program reads and changes it, with paths in the program's own text (on Windows the
// ANSI code page). Linux has them from the standard library; Windows from its own functions, since the
// standard library's path type brings the whole of the C++ locale machinery into a static program.
// Nothing here throws: a failure is the answer.
namespace quelvano::files {

struct FolderEntry {
    std::string name;
    bool isFolder = false; // links are not followed
    bool isLink = false;   // a symbolic link, or on Windows any reparse point (a junction too)
};

bool exists(const std::string& path);
// Links followed.
bool isFolder(const std::string& path);
bool isLink(const std::string& path);
// The entries of a folder, "." and ".." left out; none when it cannot be read.
std::optional<std::vector<FolderEntry>> entriesOf(const std::string& folder);
// The path with every link followed, as far as it exists, the rest kept as written; "/" between names.
std::optional<std::string> realPath(const std::string& path);
std::optional<std::uint64_t> fileSize(const std::string& path);
// A regular file's size and modification time, its link not followed; none for anything else.
std::optional<FileFacts> regularFileFacts(const std::string& path);
// The room left for this user on the drive that holds `path`.
std::optional<std::uint64_t> freeSpace(const std::string& path);
// Replaces a file at `to`.
bool rename(const std::string& from, const std::string& to);
// A file, or an empty folder.
bool remove(const std::string& path);

// What removing a folder's entry with all below it did.
struct TreeRemoval {
    int linksRemoved = 0;               // links met and removed as themselves
    std::optional<std::string> failure; // what could not be removed, and the system's reason
};

// Removes the entry `name` of `folder` and everything below it, following nothing: `folder` must be a
// real folder, not a link, and a link met anywhere, `name` itself included, is removed as the link and
// never entered (on Windows any reparse point, a junction too). A link put in the place of a folder
// while it is removed is removed as the link, too.
TreeRemoval removeTree(const std::string& folder, const std::string& name);
// The system's folder for temporary files; empty when it has none.
std::string temporaryFolder();
// A new folder only this user can enter; false when it exists already or cannot be made.
bool makePrivateFolder(const std::string& path);

} // namespace quelvano::files
