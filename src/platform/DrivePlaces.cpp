/*
 * Works on text alone, without touching the disk, to tell whether a path sits where a drive should
 * be mounted while its filesystem is mounted elsewhere. The mount points parsed from fstab are
 * meant to be passed to driveMissingAt, which checks them after its own fixed places. Paths are
 * compared by whole folder names, with end slashes ignored.
 */
#include "DrivePlaces.h"

#include <array>
#include <sstream>

namespace quelvano {
namespace {

// Desktops mount removable drives below these; people mount drives by hand at the second.
constexpr std::array<std::string_view, 3> kRemovableDrivePlaces{"/media", "/mnt", "/run/media"};

// A lone "/" is kept, as stripping it would leave an empty path.
std::string_view withoutEndSlashes(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    return path;
}

// The character after the shared prefix must be a slash: "/mnt/usb" holds "/mnt/usb/a" but not
// "/mnt/usb2".
bool isSameOrInside(std::string_view inner, std::string_view outer) {
    inner = withoutEndSlashes(inner);
    outer = withoutEndSlashes(outer);
    // The root needs its own case: in "/home" the character after the prefix "/" is 'h', not a
    // slash.
    if (outer == "/")
        return inner.starts_with('/');
    return inner.starts_with(outer) && (inner.size() == outer.size() || inner[outer.size()] == '/');
}

bool isInside(std::string_view inner, std::string_view outer) {
    return isSameOrInside(inner, outer) && withoutEndSlashes(inner) != withoutEndSlashes(outer);
}

// fstab writes a blank in a mount point as "\040", a tab as "\011" and a backslash as "\134".
std::string unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three characters after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                // "\040" gives 0 + (4 << 3) + 0 = 32, a blank.
                text += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) |
                                          (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

} // namespace

std::vector<std::string> fstabMountPoints(std::string_view fstab) {
    std::vector<std::string> points;
    std::istringstream lines{std::string(fstab)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device;
        std::string point;
        // Blank lines and lines with a single field fail the extraction and are skipped like
        // comments.
        if (!(fields >> device >> point) || device.starts_with('#'))
            continue;
        point = unescaped(point);
        if (point.starts_with('/') && withoutEndSlashes(point) != "/")
            points.push_back(point);
    }
    return points;
}

bool driveMissingAt(std::string_view path, std::string_view mountRoot,
                    const std::vector<std::string>& mountPoints) {
    for (const std::string_view place : kRemovableDrivePlaces)
        if (isInside(path, place) && !isInside(mountRoot, place))
            return true;
    // A listed mount point is itself a drive's place, so the path may equal it; the fixed places
    // above only hold such places. With "/backup" listed, "/backup" on a filesystem mounted at "/"
    // is missing its drive.
    for (const std::string& point : mountPoints)
        if (isSameOrInside(path, point) && !isSameOrInside(mountRoot, point))
            return true;
    return false;
}

} // namespace quelvano
