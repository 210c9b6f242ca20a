#pragma once

#include <windows.h>

namespace quelvano {

// The window procedures of the window's controls: the system's own stay in charge, and these see a few
// messages first.

// A control of the event table was double-clicked; wParam is its identifier.
inline constexpr UINT kControlDoubleClicked = WM_APP + 1;

// The tab sheets' class: a plain page that hands its controls' notices on to the window.
inline constexpr const wchar_t* kSheetClass = L"QuelvanoTabSheet";
void registerSheetClass(HINSTANCE instance);

void subclass(HWND control, WNDPROC procedure);

LRESULT CALLBACK groupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK tabControlProc(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK doubleClickProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK gridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK logProc(HWND log, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace quelvano
