/*
 * Sorts filesystem type names into families by whole-name lookup, whatever their letter case.
 * Posix is also the answer for a name not in the table, so filesystemIsAsked cannot rely on the
 * family alone and checks a second list to tell known Posix types from unknown ones.
 */
#include "FilesystemFamily.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace quelvano {
namespace {

std::string lowered(std::string_view text) {
    std::string lower(text);
    // The parameter is unsigned because std::tolower is undefined for negative values other than
    // EOF, which a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

FilesystemFamily filesystemFamily(std::string_view typeName) {
    static constexpr std::array<std::pair<std::string_view, FilesystemFamily>, 10> kNames{{
        {"vfat", FilesystemFamily::Fat},
        {"msdos", FilesystemFamily::Fat},
        {"fat", FilesystemFamily::Fat},
        {"fat12", FilesystemFamily::Fat},
        {"fat16", FilesystemFamily::Fat},
        {"fat32", FilesystemFamily::Fat},
        {"exfat", FilesystemFamily::Exfat},
        {"ntfs", FilesystemFamily::Ntfs},
        {"ntfs3", FilesystemFamily::Ntfs},
        {"ntfs-3g", FilesystemFamily::Ntfs},
    }};
    const std::string name = lowered(typeName);
    for (const auto& [known, family] : kNames)
        if (name == known)
            return family;
    return FilesystemFamily::Posix;
}

bool filesystemIsAsked(std::string_view typeName) {
    static constexpr std::array<std::string_view, 14> kKnownPosix{
        "ext2", "ext3", "ext4",     "btrfs", "xfs",      "tmpfs",  "zfs",
        "f2fs", "jfs",  "reiserfs", "ramfs", "bcachefs", "nilfs2", "overlay"};
    const std::string name = lowered(typeName);
    const FilesystemFamily family = filesystemFamily(name);
    if (family == FilesystemFamily::Ntfs)
        return true;
    if (family != FilesystemFamily::Posix)
        return false;
    // "ext4" is in the list and gives false; "fuseblk" or an empty name is not, and gives true.
    return std::find(kKnownPosix.begin(), kKnownPosix.end(), name) == kKnownPosix.end();
}

} // namespace quelvano
