#pragma once

#include <string>

namespace quelvano {

// What --help prints.
std::string helpText();

// What --version prints: "quelvano 1.0.0.5".
std::string versionText();

} // namespace quelvano
