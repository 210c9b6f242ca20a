#pragma once

#include <string_view>

namespace quelvano {

// The kinds of filesystem a job may write to, each told apart in rsync's words (filesystemOptions in
// RsyncWords.h). Posix keeps owners, permissions and exact times; the others are the drives people carry
// between systems.
enum class FilesystemFamily { Posix, Fat, Exfat, Ntfs };

// The family of a filesystem named as Linux (vfat, exfat, ntfs3, fuseblk's probed type) or Windows
// (FAT32, exFAT, NTFS) names it; any other name, or none, is Posix.
FilesystemFamily filesystemFamily(std::string_view typeName);

// Whether a drive of this type is asked what names it holds: its type says too little (FUSE and network
// filesystems, a type that cannot be read), or NTFS, which refuses Windows' device names only when mounted
// so. The filesystems Linux keeps on its own disks, and FAT and exFAT, are known.
bool filesystemIsAsked(std::string_view typeName);

} // namespace quelvano
