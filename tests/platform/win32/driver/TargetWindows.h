#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace quelvano::driver {

// The program's main window, or null.
HWND mainWindow();

// The main window once it is shown, waiting up to timeoutMs; null when it is not shown by then.
// A window found during its creation has no controls yet, so only a visible one counts.
HWND waitForMainWindow(DWORD timeoutMs);

// The control of the table's name: the descendant of the main window with its identifier.
HWND control(std::string_view name);

// The table's name of a window's parent: "" for the main window's client area, "?" for anything else.
std::string parentName(HWND window);

std::string windowText(HWND window);
std::string className(HWND window);

// A window's rectangle in the client coordinates of its parent.
RECT rectInParent(HWND window);

// The visible top-level dialogs (class #32770) that match, newest first as Windows orders them.
std::vector<HWND> dialogs(const std::function<bool(HWND)>& matches);

// The first dialog that matches, waiting up to timeoutMs; null when none came.
HWND waitForDialog(const std::function<bool(HWND)>& matches, DWORD timeoutMs);

// The direct children of a window, in Windows' order.
std::vector<HWND> children(HWND window);

// Repeats check every few milliseconds until it holds or the time is up.
bool waitUntil(const std::function<bool()>& check, DWORD timeoutMs);

} // namespace quelvano::driver
