/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page through the Win32 conversion calls.
 * Each conversion calls the system twice, first with no buffer to learn the length and then to
 * fill a string of that length. UTF-8 reaches the ANSI code page by way of UTF-16.
 */
#include "WideText.h"

#include <windows.h>

namespace quelvano::driver {

std::wstring fromUtf8(std::string_view text) {
    // The system call treats a length of zero as an error, so empty text is answered before it.
    if (text.empty())
        return {};
    // With an explicit length the view needs no terminating null, and none is counted in the
    // result.
    const int size = static_cast<int>(text.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string toUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::string narrow(static_cast<std::size_t>(
                           WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr)),
                       '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), static_cast<int>(narrow.size()),
                        nullptr, nullptr);
    return narrow;
}

std::string utf8ToAnsi(std::string_view text) {
    const std::wstring wide = fromUtf8(text);
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    std::string ansi(static_cast<std::size_t>(
                         WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), static_cast<int>(ansi.size()), nullptr,
                        nullptr);
    return ansi;
}

} // namespace quelvano::driver
