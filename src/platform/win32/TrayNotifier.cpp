#include "TrayNotifier.h"

#include "MessageWindow.h"

#include <algorithm>
#include <cwchar>
#include <stdexcept>
#include <string_view>

namespace quelvano {
namespace {

constexpr UINT kIconId = 1;
constexpr UINT kShellSays = WM_APP + 20;
constexpr const char* kOwnerProperty = "quelvano.TrayNotifier";

// The program keeps its text in the ANSI code page; the shell takes UTF-16.
std::wstring wideOf(std::string_view ansi) {
    if (ansi.empty())
        return {};
    const int bytes = static_cast<int>(ansi.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// Fills a fixed field of the shell's structure; a text too long for it ends in "…" where it was cut.
template <std::size_t N> void copyInto(WCHAR (&field)[N], const std::wstring& text) {
    std::wstring fitted = text;
    if (fitted.size() > N - 1)
        fitted = fitted.substr(0, N - 2) + L'\u2026';
    std::wmemcpy(field, fitted.c_str(), fitted.size() + 1);
}

HICON programIcon() {
    const int size = GetSystemMetrics(SM_CXSMICON);
    if (auto* icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, size, size, LR_SHARED)))
        return icon;
    return LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
}

} // namespace

TrayNotifier::TrayNotifier(ShellCall shell)
    : m_shell(std::move(shell)) {}

TrayNotifier::~TrayNotifier() {
    removeIcon();
    if (m_window)
        DestroyWindow(m_window);
}

NOTIFYICONDATAW TrayNotifier::iconData() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = m_window;
    data.uID = kIconId;
    return data;
}

void TrayNotifier::notify(const std::string& summary, const std::string& body, bool problem) {
    // The run goes on as before when not even a window for the shell's answers can be made.
    try {
        if (!m_window)
            m_window =
                createMessageWindow("QuelvanoTrayNotifier", &TrayNotifier::procedure, kOwnerProperty, this);
    } catch (const std::runtime_error&) {
        return;
    }

    NOTIFYICONDATAW data = iconData();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    data.uCallbackMessage = kShellSays;
    data.hIcon = programIcon();
    copyInto(data.szTip, L"Quelvano");
    copyInto(data.szInfoTitle, wideOf(summary));
    copyInto(data.szInfo, wideOf(body));
    data.dwInfoFlags = problem ? NIIF_ERROR : NIIF_INFO;
    // A second notice replaces the first one's balloon on the same icon.
    if (m_shown && m_shell(NIM_MODIFY, &data))
        return;
    m_shown = m_shell(NIM_ADD, &data) != FALSE;
}

void TrayNotifier::removeIcon() {
    if (!m_shown)
        return;
    NOTIFYICONDATAW data = iconData();
    m_shell(NIM_DELETE, &data);
    m_shown = false;
}

void TrayNotifier::waitWhileShown(std::chrono::milliseconds longest) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(longest.count());
    while (m_shown) {
        const ULONGLONG now = GetTickCount64();
        if (now >= until)
            break;
        const DWORD left = static_cast<DWORD>(std::min<ULONGLONG>(until - now, INFINITE - 1));
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT) != WAIT_OBJECT_0)
            continue;
        MSG message{};
        while (m_shown && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    removeIcon();
}

LRESULT CALLBACK TrayNotifier::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* owner = static_cast<TrayNotifier*>(GetPropA(window, kOwnerProperty));
    if (owner && message == kShellSays) {
        // The event is the low word under either version of the shell's callback.
        switch (LOWORD(lParam)) {
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONUSERCLICK:
        case NIN_BALLOONHIDE:
            owner->removeIcon();
            break;
        default:
            break;
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace quelvano
