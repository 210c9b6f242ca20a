#pragma once

#include "model/PathForm.h"

#include <optional>
#include <string>
#include <windows.h>

namespace quelvano {

// The system's folder browser, owned by owner: file-system folders only, browsing from the desktop.
// Returns the folder's Windows path (a trailing "\" only for a drive root), or nothing on Cancel.
std::optional<std::string> browseForFolder(HWND owner, const std::string& instruction);

// The folder browser's choice in the Cygwin path form of its field.
std::optional<std::string> pickFolder(HWND owner, const std::string& instruction, PathVariant variant);

// The system's open-file dialog: no filter, no title of its own, default options. One dialog serves
// every field and opens on the file chosen last.
class WinOpenDialog {
public:
    std::optional<std::string> execute(HWND owner);

    // The rsync program is kept in the Cygwin path form; the terminal stays a Windows path.
    std::optional<std::string> pickProgram(HWND owner, PathStyle style);

private:
    std::string m_fileName;
};

} // namespace quelvano
