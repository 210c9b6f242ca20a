#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quelvano {

// The parts one after the other. A message of many parts built with one call, rather than a chain of
// "+", keeps the 32-bit Windows program small: each "+" leaves a temporary and its clean-up behind.
std::string joinedText(std::initializer_list<std::string_view> parts);

} // namespace quelvano
