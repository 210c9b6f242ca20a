#pragma once

#include "platform/DriveState.h"

#include <string>

namespace quelvano {

// The volume `path` (a Windows path) is on: its filesystem's name ("NTFS", "FAT32", "exFAT"), its label
// and its root, as GetVolumeInformationA gives them.
VolumeFacts winVolumeFactsOf(const std::string& path);

} // namespace quelvano
