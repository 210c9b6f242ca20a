#pragma once

#include <filesystem>

namespace quelvano {

// The running program's own path, byte for byte as the system keeps it. Qt's applicationFilePath decodes
// it with the locale's encoding and gives nothing back for a folder whose name is not in it (a zip unpacked
// as Latin-1 under UTF-8): the settings beside the program and the schedule's program word would be lost.
std::filesystem::path ownProgramPath();

} // namespace quelvano
