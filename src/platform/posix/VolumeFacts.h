#pragma once

#include "platform/DriveState.h"

#include <string>

namespace quelvano {

// The filesystem `path` is on. FUSE mounts (ntfs-3g, exfat-fuse) report only "fuse" or "fuseblk", so
// their device is asked what it holds, as it is for a label the mount table does not give.
VolumeFacts volumeFactsOf(const std::string& path);

} // namespace quelvano
