#include "Win32DialogPickers.h"

#include "AnsiText.h"

#include <cderr.h>
#include <commdlg.h>
#include <ole2.h>
#include <shlobj.h>
#include <vector>

namespace quelvano {
namespace {

// Room for a long path; the dialog says when a name does not fit rather than cutting it.
constexpr std::size_t kFileNameRoom = 32768;

// The shell's dialogs want OLE on the window's thread. It starts with the first dialog rather than with the
// program, as it costs every start a good part of its time, and stays until the program ends.
void startOle() {
    static const bool started = SUCCEEDED(OleInitialize(nullptr));
    static_cast<void>(started);
}

} // namespace

std::optional<std::wstring> Win32DialogPickers::pickFolder(HWND owner, const std::string& instruction) {
    startOle();
    const std::wstring title = wideFromAnsi(instruction);
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.pidlRoot = nullptr; // the desktop
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen)
        return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    const bool named = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    if (!named)
        return std::nullopt;
    return std::wstring(path);
}

std::optional<std::wstring> Win32DialogPickers::pickFile(HWND owner, const std::string& startFile) {
    startOle();
    std::vector<wchar_t> name(kFileNameRoom, L'\0');
    const std::wstring start = wideFromAnsi(startFile);
    if (start.size() < name.size())
        start.copy(name.data(), start.size());

    // No filter, no title, the dialog's default options.
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    if (GetOpenFileNameW(&dialog))
        return std::wstring(name.data());
    // A start file the dialog refuses (such as a file of a drive gone since) opens it empty instead.
    if (CommDlgExtendedError() == FNERR_INVALIDFILENAME && name[0] != L'\0') {
        name.assign(name.size(), L'\0');
        if (GetOpenFileNameW(&dialog))
            return std::wstring(name.data());
    }
    return std::nullopt;
}

} // namespace quelvano
