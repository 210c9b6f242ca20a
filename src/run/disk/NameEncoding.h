#pragma once

#include <string_view>

namespace quelvano {

// Whether a drive that takes only UTF-8 names can hold `name` as this system hands it over.
bool isEncodedAsDriveWants(std::string_view name);

} // namespace quelvano
