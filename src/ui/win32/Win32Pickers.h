#pragma once

#include "Pickers.h"

namespace quelvano {

// The system's folder browser and open-file dialog. The thread must have initialised COM.
class Win32Pickers : public Pickers {
public:
    std::optional<std::wstring> pickFolder(HWND owner, const std::string& instruction) override;
    std::optional<std::wstring> pickFile(HWND owner, const std::string& startFile) override;
};

} // namespace quelvano
