#pragma once

#include "run/seams/Notifier.h"

#include <chrono>
#include <functional>
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

namespace quelvano {

// A balloon from an icon in the notification area; Windows 10 and later show it as a toast. The icon goes
// when the shell says its balloon was closed, timed out or clicked, or when this object ends. Without a
// shell that takes the icon, nothing is shown.
class TrayNotifier : public Notifier {
public:
    // The shell's Shell_NotifyIconW, or a test's stand-in that keeps what it was given.
    using ShellCall = std::function<BOOL(DWORD, NOTIFYICONDATAW*)>;

    explicit TrayNotifier(ShellCall shell = &Shell_NotifyIconW);
    ~TrayNotifier() override;

    TrayNotifier(const TrayNotifier&) = delete;
    TrayNotifier& operator=(const TrayNotifier&) = delete;

    void notify(const std::string& summary, const std::string& body, bool problem) override;

    // A program about to end keeps its icon, and so its balloon, until the balloon is gone or `longest`
    // has passed, handling this thread's messages meanwhile.
    void waitWhileShown(std::chrono::milliseconds longest);

    bool isShown() const { return m_shown; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    NOTIFYICONDATAW iconData() const;
    void removeIcon();

    ShellCall m_shell;
    HWND m_window = nullptr;
    bool m_shown = false;
};

} // namespace quelvano
