#pragma once

#include <optional>
#include <string>
#include <windows.h>

namespace quelvano {

// The folder browser and the open-file dialog, so tests can answer them. They give the chosen path as
// the system has it, in Unicode; the window brings it into the program's code page.
class Win32Pickers {
public:
    virtual ~Win32Pickers() = default;

    // The chosen folder's full path, or nothing on Cancel. The instruction is in the ANSI code page.
    virtual std::optional<std::wstring> pickFolder(HWND owner, const std::string& instruction) = 0;

    // The chosen file's full path, or nothing on Cancel. The dialog opens on startFile, in the ANSI
    // code page.
    virtual std::optional<std::wstring> pickFile(HWND owner, const std::string& startFile) = 0;
};

} // namespace quelvano
