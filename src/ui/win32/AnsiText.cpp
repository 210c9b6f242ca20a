/*
 * Converts between UTF-16 and the system's ANSI code page, each way with one call that measures
 * and a second that fills a string of that size.
 */
#include "AnsiText.h"

#include <windows.h>

namespace quelvano {

std::optional<std::string> ansiFromWide(std::wstring_view wide) {
    // The system call returns 0 for no input, which would read as a failure below.
    if (wide.empty())
        return std::string();
    const int units = static_cast<int>(wide.size());
    // A UTF-8 code page holds every character, and refuses the best-fit flag and the stand-in report.
    const bool everyCharacterFits = GetACP() == CP_UTF8;
    const DWORD flags = everyCharacterFits ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedStandIn = FALSE;
    BOOL* standInReport = everyCharacterFits ? nullptr : &usedStandIn;

    // Measuring is also the test: on a code page without ł the call sets usedStandIn, and nothing
    // is returned. The filling call can then leave the report out.
    const int size =
        WideCharToMultiByte(CP_ACP, flags, wide.data(), units, nullptr, 0, nullptr, standInReport);
    if (size <= 0 || usedStandIn)
        return std::nullopt;
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), units, ansi.data(), size, nullptr, nullptr);
    return ansi;
}

std::wstring wideFromAnsi(std::string_view ansi) {
    if (ansi.empty())
        return std::wstring();
    const int bytes = static_cast<int>(ansi.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0);
    // A failed measure gives an empty string.
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, wide.data(), size);
    return wide;
}

} // namespace quelvano
