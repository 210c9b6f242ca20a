/*
 * Converts between UTF-16 and the ANSI code page through the Windows conversion functions, each
 * called twice: once for the size, once to fill a string of that size. Cutting takes the limit as
 * it is.
 */
#include "SystemText.h"

#include <windows.h>

namespace quelvano {

const std::string_view kPlatformLineEnd = "\r\n";

// The ANSI code page, converted as the profile functions' A forms convert it.
std::string fromUtf16(std::u16string_view units) {
    // The conversion functions treat a length of 0 as an error, so empty text returns early.
    if (units.empty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
    const int count = static_cast<int>(units.size());
    // The count is passed explicitly, so the size includes no terminating NUL and a NUL inside the
    // text is converted like any other unit.
    std::string text(
        static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, wide, count, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, count, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    return text;
}

std::u16string toUtf16(std::string_view text) {
    if (text.empty())
        return {};
    const int count = static_cast<int>(text.size());
    std::u16string units(
        static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), count, nullptr, 0)), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), count, reinterpret_cast<wchar_t*>(units.data()),
                        static_cast<int>(units.size()));
    return units;
}

std::size_t cutLength(std::string_view /*value*/, std::size_t longest) {
    return longest;
}

} // namespace quelvano
