/*
 * Path rules for Windows, where names may end at either slash.
 */
#include "SystemPaths.h"

#include <cctype>

namespace quelvano {

const std::string_view kPathSeparators = "\\/";
const char kPathSeparator = '\\';

bool startsWithDrive(std::string_view path) {
    // isalpha is undefined for negative values, hence the cast.
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '/' || path[2] == '\\');
}

} // namespace quelvano
