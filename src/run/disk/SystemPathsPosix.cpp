/*
 * Path rules for systems with one separator and no drive letters.
 */
#include "SystemPaths.h"

namespace quelvano {

const std::string_view kPathSeparators = "/";
const char kPathSeparator = '/';

bool startsWithDrive(std::string_view /*path*/) {
    return false;
}

} // namespace quelvano
