#include "WinPickers.h"

#include <commdlg.h>
#include <shlobj.h>
#include <vector>

namespace quelvano {

std::optional<std::string> browseForFolder(HWND owner, const std::string& instruction) {
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = instruction.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;

    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
    if (!chosen)
        return std::nullopt;
    char path[MAX_PATH] = {};
    const bool isFolder = SHGetPathFromIDListA(chosen, path) != 0;
    CoTaskMemFree(chosen);
    if (!isFolder)
        return std::nullopt;
    return std::string(path);
}

std::optional<std::string> pickFolder(HWND owner, const std::string& instruction, PathVariant variant) {
    std::optional<std::string> folder = browseForFolder(owner, instruction);
    if (!folder)
        return std::nullopt;
    return ToCygwinPath(*folder, variant);
}

std::optional<std::string> WinOpenDialog::execute(HWND owner) {
    std::vector<char> file(32768, '\0');
    m_fileName.copy(file.data(), std::min(m_fileName.size(), file.size() - 1));

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!GetOpenFileNameA(&dialog))
        return std::nullopt;
    m_fileName = file.data();
    return m_fileName;
}

std::optional<std::string> WinOpenDialog::pickProgram(HWND owner, PathStyle style) {
    std::optional<std::string> file = execute(owner);
    if (!file || style == PathStyle::Native)
        return file;
    return ToCygwinPath(*file, PathVariant::Program);
}

} // namespace quelvano
