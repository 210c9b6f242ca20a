#pragma once

#include <string>
#include <string_view>

namespace quelvano {

// `name` with every letter in one case, as the up-case tables of exFAT and NTFS compare names: "Évora" and
// "évora" give the same text, as do "ΣΟΦΊΑ" and "σοφία". Only letters of Unicode's first plane are changed,
// as those tables hold no others; bytes that are not text are kept as they are.
std::string foldedCase(std::string_view name);

} // namespace quelvano
