/*
 * Finds the names in a source tree that a destination drive cannot hold, either because a rule
 * refuses them or because the drive takes them for a name already seen in the same folder. The
 * rules come from nameRulesOf for a filesystem family, and joined merges two sets into one at
 * least as strict as both. namesThatDoNotFit sorts the entries by path, skips what lies below a
 * refused folder, and tests the last name of each remaining path.
 */
#include "NameFit.h"

#include "CaseFolding.h"
#include "NameEncoding.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>

namespace quelvano {
namespace {

bool nameFits(const NameRules& rules, std::string_view name, bool symlink) {
    if (symlink && rules.refusesSymlinks)
        return false;
    // The test for an empty name comes first because back() needs at least one character.
    if (name.empty() || (rules.refusesTrailingDot && name.back() == '.') ||
        (rules.refusesTrailingBlank && name.back() == ' '))
        return false;
    if (rules.refusesReservedNames && isReservedWindowsName(name))
        return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // pass for a control character.
    for (const char c : name)
        if ((rules.refusesControlCharacters && static_cast<unsigned char>(c) < 0x20) ||
            rules.refusedCharacters.find(c) != std::string::npos)
            return false;
    return !rules.wantsUtf8 || isEncodedAsDriveWants(name);
}

// The folder holding `path` within the tree; empty at its top.
std::string parentInTree(const std::string& path) {
    // "a/b/c" gives "a/b", and "c" gives the empty string.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string asciiLowered(std::string text) {
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The name two names the drive takes as one share.
std::string comparedName(CaseFolding folding, const std::string& name) {
    // The result serves only for comparing; the paths reported keep their own spelling.
    switch (folding) {
    case CaseFolding::None:
        return name;
    case CaseFolding::Ascii:
        return asciiLowered(name);
    case CaseFolding::Unicode:
        return foldedCase(name);
    }
    return name;
}

bool inside(const std::string& path, const std::set<std::string>& folders) {
    // Walks upward without testing the path itself: for "a/b/c" it looks up "a/b", then "a", and
    // ends at the top.
    for (std::string folder = parentInTree(path); !folder.empty(); folder = parentInTree(folder))
        if (folders.contains(folder))
            return true;
    return false;
}

} // namespace

NameRules nameRulesOf(FilesystemFamily family) {
    if (family == FilesystemFamily::Posix)
        return {};
    // The other families differ only in symbolic links, which NTFS alone accepts. Reserved names
    // pass under every family, so nameFits checks them only for rules that set that flag some
    // other way.
    return {.refusedCharacters = ":?*\"<>|\\",
            .refusesControlCharacters = true,
            .refusesTrailingDot = true,
            .refusesTrailingBlank = true,
            .refusesReservedNames = false,
            .wantsUtf8 = true,
            .refusesSymlinks = family != FilesystemFamily::Ntfs,
            .folding = CaseFolding::Unicode};
}

NameRules joined(const NameRules& one, const NameRules& other) {
    NameRules both = one;
    // Adds only characters not there yet: ":?" joined with "?*" gives ":?*".
    for (const char c : other.refusedCharacters)
        if (both.refusedCharacters.find(c) == std::string::npos)
            both.refusedCharacters += c;
    both.refusesControlCharacters |= other.refusesControlCharacters;
    both.refusesTrailingDot |= other.refusesTrailingDot;
    both.refusesTrailingBlank |= other.refusesTrailingBlank;
    both.refusesReservedNames |= other.refusesReservedNames;
    both.wantsUtf8 |= other.wantsUtf8;
    both.refusesSymlinks |= other.refusesSymlinks;
    // max picks the enumerator with the higher value, so the order in which CaseFolding declares
    // them decides which folding wins.
    both.folding = std::max(one.folding, other.folding);
    return both;
}

bool isReservedWindowsName(std::string_view name) {
    // Only the part before the first dot counts, in either case: "NUL.txt" is reserved, as is
    // "nul.tar.gz".
    const std::string base = asciiLowered(std::string(name.substr(0, name.find('.'))));
    if (base == "con" || base == "prn" || base == "aux" || base == "nul")
        return true;
    // "com1" to "com9" and "lpt1" to "lpt9" match, while "com0" and "com10" do not. The size test
    // guards base[3].
    return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' &&
           base[3] <= '9';
}

std::vector<std::string> namesThatDoNotFit(const NameRules& rules, const std::vector<SourceEntry>& entries) {
    std::vector<std::string> misfits;
    // Default rules, which Posix gets, end here, so neither clashes nor empty names are looked
    // for.
    if (rules == NameRules{})
        return misfits;
    // In rsync's order, by bytes: of names the drive takes as one, the first by that order is the one kept,
    // whatever order the source's folder lists them in.
    std::vector<SourceEntry> sorted = entries;
    // This order also puts a folder before its contents, as "a" is less than "a/b", so a refused
    // folder is in `left` before anything below it comes up.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SourceEntry& one, const SourceEntry& other) { return one.path < other.path; });
    std::set<std::string> left;
    std::map<std::string, std::set<std::string>> seen; // folder -> names as the drive compares them
    for (const SourceEntry& entry : sorted) {
        // Only the topmost misfit is reported; what it holds is neither listed nor compared.
        if (inside(entry.path, left))
            continue;
        const std::string name = nameOf(entry.path);
        // insert reports false when the folded name is already there. With Unicode folding "Foto"
        // sorts before "foto", so "foto" is the clash; "x/foto" is compared only within "x".
        const bool clash = !seen[parentInTree(entry.path)].insert(comparedName(rules.folding, name)).second;
        if (clash || !nameFits(rules, name, entry.symlink)) {
            misfits.push_back(entry.path);
            left.insert(entry.path);
        }
    }
    return misfits;
}

std::vector<std::string> namesThatDoNotFit(FilesystemFamily family, const std::vector<SourceEntry>& entries) {
    return namesThatDoNotFit(nameRulesOf(family), entries);
}

std::string familyName(FilesystemFamily family) {
    switch (family) {
    case FilesystemFamily::Fat:
        return "FAT";
    case FilesystemFamily::Exfat:
        return "exFAT";
    case FilesystemFamily::Ntfs:
        return "NTFS";
    // Posix, like a value outside the cases, gives an empty name.
    case FilesystemFamily::Posix:
        break;
    }
    return "";
}

} // namespace quelvano
