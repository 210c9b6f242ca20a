#pragma once

#include "Win32Pickers.h"

namespace quelvano {

// The system's folder browser and open-file dialog. They start OLE on the window's thread when first used.
class Win32DialogPickers : public Win32Pickers {
public:
    std::optional<std::wstring> pickFolder(HWND owner, const std::string& instruction) override;
    std::optional<std::wstring> pickFile(HWND owner, const std::string& startFile) override;
};

} // namespace quelvano
