#pragma once

#include <string>
#include <string_view>

namespace quelvano::test {

// Text as Notepad saves "Unicode": a byte order mark, then UTF-16 LE.
inline std::string utf16le(std::u16string_view units) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

} // namespace quelvano::test
