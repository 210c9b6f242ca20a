#include "MessageWindow.h"

#include <stdexcept>

namespace quelvano {

HWND createMessageWindow(const char* windowClass, WNDPROC procedure, const char* property, void* owner) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA registered{};
    registered.lpfnWndProc = procedure;
    registered.hInstance = instance;
    registered.lpszClassName = windowClass;
    // A second owner finds the class registered already.
    if (!RegisterClassA(&registered) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("RegisterClassA failed");

    HWND window =
        CreateWindowExA(0, windowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window)
        throw std::runtime_error("CreateWindowExA failed");
    SetPropA(window, property, owner);
    return window;
}

} // namespace quelvano
