#include "NameEncoding.h"

namespace quelvano {

// Windows hands names over in its own code page, which Cygwin turns into the drive's own names.
bool isEncodedAsDriveWants(std::string_view /*name*/) {
    return true;
}

} // namespace quelvano
