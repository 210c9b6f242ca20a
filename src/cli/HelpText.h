#pragma once

#include <string>

namespace quelvano {

// What --help prints.
std::string helpText();

// What --version prints: "quelvano 1.0.0.5".
std::string versionText();

// What refused arguments print on standard error: why, and where to look.
std::string refusalText(const std::string& why);

} // namespace quelvano
