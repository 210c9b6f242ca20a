#include "FilePaths.h"

#include "SystemPaths.h"

namespace quelvano {
namespace {

std::size_t nameStart(const std::string& path) {
    const std::size_t last = path.find_last_of(kPathSeparators);
    return last == std::string::npos ? 0 : last + 1;
}

} // namespace

std::string joinedPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.find_last_of(kPathSeparators) == folder.size() - 1)
        return folder + name;
    return folder + kPathSeparator + name;
}

std::string folderOf(const std::string& path) {
    const std::size_t start = nameStart(path);
    if (start == 0)
        return ".";
    // A root keeps its separator: "/" and, on Windows, "C:\" ("C:" alone is that drive's current folder).
    const bool driveRoot = start == 3 && path[1] == ':';
    return start == 1 || driveRoot ? path.substr(0, start) : path.substr(0, start - 1);
}

std::string withExtension(const std::string& path, const std::string& extension) {
    const std::size_t start = nameStart(path);
    const std::size_t dot = path.rfind('.');
    // A name's leading dot (".quelvano") starts no extension.
    if (dot == std::string::npos || dot <= start)
        return path + extension;
    return path.substr(0, dot) + extension;
}

} // namespace quelvano
