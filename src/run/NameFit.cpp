#include "NameFit.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>

namespace quelvano {
namespace {

#ifndef _WIN32
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1FU;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0FU;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07U;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6U) | (next & 0x3FU);
        }
        // Overlong forms, UTF-16 surrogates and points past Unicode's end are not text.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

#endif

bool nameFits(FilesystemFamily family, std::string_view name, bool symlink) {
    if (symlink && (family == FilesystemFamily::Fat || family == FilesystemFamily::Exfat))
        return false;
    if (name.empty() || name.back() == '.' || name.back() == ' ')
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view(":?*\"<>|\\").find(c) != std::string_view::npos)
            return false;
#ifdef _WIN32
    // Windows hands names over in its own code page, which Cygwin turns into the drive's own names.
    return true;
#else
    // Linux names are bytes; the FUSE drivers of these filesystems take only UTF-8.
    return isValidUtf8(name);
#endif
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Case folding of ASCII letters only, as every one of these filesystems at least does.
std::string folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool inside(const std::string& path, const std::set<std::string>& folders) {
    for (std::string folder = folderOf(path); !folder.empty(); folder = folderOf(folder))
        if (folders.contains(folder))
            return true;
    return false;
}

// In an rsync pattern with a wildcard, a backslash makes the next character literal; so every name holding
// one of them is written with each of them escaped.
std::string literalPattern(const std::string& text) {
    if (text.find_first_of("*?[") == std::string::npos)
        return text;
    std::string pattern;
    for (const char c : text) {
        if (std::string_view("*?[\\").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace

std::vector<std::string> namesThatDoNotFit(FilesystemFamily family, const std::vector<SourceEntry>& entries) {
    std::vector<std::string> misfits;
    if (family == FilesystemFamily::Posix)
        return misfits;
    std::set<std::string> left;
    std::map<std::string, std::set<std::string>> seen; // folder -> folded names
    for (const SourceEntry& entry : entries) {
        if (inside(entry.path, left))
            continue;
        const bool clash = !seen[folderOf(entry.path)].insert(folded(nameOf(entry.path))).second;
        if (clash || !nameFits(family, nameOf(entry.path), entry.symlink)) {
            misfits.push_back(entry.path);
            left.insert(entry.path);
        }
    }
    return misfits;
}

std::string familyName(FilesystemFamily family) {
    switch (family) {
    case FilesystemFamily::Fat:
        return "FAT";
    case FilesystemFamily::Exfat:
        return "exFAT";
    case FilesystemFamily::Ntfs:
        return "NTFS";
    case FilesystemFamily::Posix:
        break;
    }
    return "";
}

std::vector<std::string> excludeOptionsFor(const std::vector<std::string>& paths, const std::string& source) {
    // Without a trailing "/" the source folder itself is the first name below the transfer's root.
    std::string root = "/";
    if (!source.ends_with('/'))
        root += nameOf(source) + "/";
    std::vector<std::string> options;
    for (const std::string& path : paths) {
        options.emplace_back("--exclude");
        options.push_back(literalPattern(root + path));
    }
    return options;
}

} // namespace quelvano
