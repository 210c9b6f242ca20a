#pragma once

#include <functional>
#include <string>
#include <windows.h>

namespace quelvano {

inline constexpr const char* kCancelText = "Cancelar";

// A modal box showing text(seconds left), renewed each second, with a "Cancelar" button. True when the
// time ran out, false when the user cancelled. Texts are in the ANSI code page.
bool runCountDownBox(HWND owner, const std::string& caption, int seconds,
                     const std::function<std::string(int secondsLeft)>& text);

} // namespace quelvano
