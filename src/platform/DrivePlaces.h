#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvano {

// The mount points a filesystem table (/etc/fstab) lists, its "\040"-style escapes read; the root folder
// and swap left out, as neither is a drive that comes and goes.
std::vector<std::string> fstabMountPoints(std::string_view fstab);

// True when `path` lies at a place drives are mounted at (at or below a listed mount point, or below
// /media, /mnt or /run/media) while the filesystem it is on now is mounted outside that place, at
// `mountRoot`: the drive is not there, and whatever is written lands on the disk that holds the empty place.
bool driveMissingAt(std::string_view path, std::string_view mountRoot,
                    const std::vector<std::string>& mountPoints);

} // namespace quelvano
