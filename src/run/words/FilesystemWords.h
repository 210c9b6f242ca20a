#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvano {

// What rsync must be told about the filesystem a job writes to. Posix keeps owners, permissions and
// exact times; the others are the drives people carry between systems.
enum class FilesystemFamily { Posix, Fat, Exfat, Ntfs };

// The family of a filesystem named as Linux (vfat, exfat, ntfs3, fuseblk's probed type) or Windows
// (FAT32, exFAT, NTFS) names it; any other name, or none, is Posix.
FilesystemFamily filesystemFamily(std::string_view typeName);

// Whether a drive of this type is asked what names it holds: its type says too little (FUSE and network
// filesystems, a type that cannot be read), or NTFS, which refuses Windows' device names only when mounted
// so. The filesystems Linux keeps on its own disks, and FAT and exFAT, are known.
bool filesystemIsAsked(std::string_view typeName);

// rsync's words for a destination of this family; none for Posix, whose jobs keep the words they always
// had.
std::vector<std::string> filesystemOptions(FilesystemFamily family);

} // namespace quelvano
