#include "CaseFolding.h"

#include <windows.h>

namespace quelvano {

// Names reach this program in the system's code page; Windows' own invariant up-case table is the one NTFS
// compares them with.
std::string foldedCase(std::string_view name) {
    if (name.empty())
        return {};
    const int size = static_cast<int>(name.size());
    const int wide = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.data(), size, text.data(), wide);
    std::wstring upper(text.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), wide, upper.data(), wide, nullptr,
                      nullptr, 0) == 0)
        upper = text;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, upper.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string folded(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, upper.data(), wide, folded.data(), bytes, nullptr, nullptr);
    return folded;
}

} // namespace quelvano
