#pragma once

#include "FilesystemFamily.h"

#include <string>
#include <string_view>
#include <vector>

namespace quelvano {

// An entry below a job's source folder: its path from there, with "/" between names.
struct SourceEntry {
    std::string path;
    bool symlink = false;
};

// How a drive compares names: exactly, or with letters of either case taken as one, ASCII's only or
// every alphabet's.
enum class CaseFolding { None, Ascii, Unicode };

// The names a drive refuses to hold, or holds as one.
struct NameRules {
    std::string refusedCharacters; // among : ? * " < > | and backslash
    bool refusesControlCharacters = false;
    bool refusesTrailingDot = false;
    bool refusesTrailingBlank = false;
    // Windows' device names, CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case and with any
    // extension: "aux.txt" and "Con.tar.gz" are CON and AUX to Windows.
    bool refusesReservedNames = false;
    bool wantsUtf8 = false;
    bool refusesSymlinks = false;
    CaseFolding folding = CaseFolding::None;

    bool operator==(const NameRules&) const = default;
};

// What a drive of this family refuses: names with : ? * " < > | or backslash or a control character, names
// ending in a dot or a blank, names that are not UTF-8, and names that differ only by case, in every
// alphabet (NTFS through Linux holds both, but Windows opens only one); symlinks on FAT and exFAT. Windows'
// device names only where the drive is seen refusing them. Nothing for Posix.
NameRules nameRulesOf(FilesystemFamily family);

// What either refuses.
NameRules joined(const NameRules& one, const NameRules& other);

// Whether Windows takes `name` for a device.
bool isReservedWindowsName(std::string_view name);

// The entries a drive with these rules cannot hold, each once, in byte order, and every name after the
// first in byte order of those in one folder that the drive takes as one. Entries inside one that does not
// fit are left out with it.
std::vector<std::string> namesThatDoNotFit(const NameRules& rules, const std::vector<SourceEntry>& entries);
std::vector<std::string> namesThatDoNotFit(FilesystemFamily family, const std::vector<SourceEntry>& entries);

// "FAT", "exFAT" or "NTFS", as the log names them.
std::string familyName(FilesystemFamily family);

} // namespace quelvano
