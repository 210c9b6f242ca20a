#pragma once

#include "FilesystemWords.h"

#include <string>
#include <vector>

namespace quelvano {

// An entry below a job's source folder: its path from there, with "/" between names.
struct SourceEntry {
    std::string path;
    bool symlink = false;
};

// The entries a drive of this family cannot hold, each once: a name with : ? * " < > | or a control
// character, one ending in a dot or a blank, one that is not valid UTF-8, a symlink on FAT or exFAT, and
// every name after the first of those in one folder that differ only by case. Entries inside one that does
// not fit are left out with it. Nothing for Posix.
std::vector<std::string> namesThatDoNotFit(FilesystemFamily family, const std::vector<SourceEntry>& entries);

// "FAT", "exFAT" or "NTFS", as the log names them.
std::string familyName(FilesystemFamily family);

// rsync's words that leave each of `paths` (below `source`, in rsync's form) out of the job, each matching
// that one entry only.
std::vector<std::string> excludeOptionsFor(const std::vector<std::string>& paths, const std::string& source);

} // namespace quelvano
