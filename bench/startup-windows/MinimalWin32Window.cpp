// The floor the Windows program's start-up is measured against: a tool window of the program's size with
// one line of text in MS Sans Serif, and nothing else. Built again with one part of the program's start
// added each time, so that each part's cost can be told apart:
//   QUELVANO_WITH_COMMON_CONTROLS  the common controls (tabs, list view, status bar) made ready;
//   QUELVANO_WITH_LATE_LIBRARIES   the shell, dialog and COM libraries, loaded at the start as the program
//                                  once did (it now loads them on their first use);
//   QUELVANO_WITH_WIC_BANNER       the banner decoded by Windows' imaging component, as the program once did
//                                  (it now decodes it itself).
#include <windows.h>

#ifdef QUELVANO_WITH_COMMON_CONTROLS
#include <commctrl.h>
#endif
#ifdef QUELVANO_WITH_LATE_LIBRARIES
#include <commdlg.h>
#include <shlobj.h>
#endif
#ifdef QUELVANO_WITH_WIC_BANNER
#include "WicBanner.h"
#endif

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/, int nShowCmd) {
#ifdef QUELVANO_WITH_COMMON_CONTROLS
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
#endif
#ifdef QUELVANO_WITH_LATE_LIBRARIES
    // Never true: the calls are there only so that the libraries are imported, and so loaded at the start.
    if (__argc > 1000) {
        GetOpenFileNameW(nullptr);
        SHBrowseForFolderW(nullptr);
        SysFreeString(nullptr);
        CoUninitialize();
    }
#endif
#ifdef QUELVANO_WITH_WIC_BANNER
    const HRESULT ole = OleInitialize(nullptr);
    const HBITMAP banner = wicBanner(hInstance);
#endif

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = hInstance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = "MinimalWin32Window";
    RegisterClassA(&windowClass);

    const DWORD style = WS_CAPTION | WS_SYSMENU;
    RECT outer{0, 0, 679, 431};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_TOOLWINDOW);
    const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, windowClass.lpszClassName, "Minimal Win32 window",
                                        style, 208, 115, outer.right - outer.left, outer.bottom - outer.top,
                                        nullptr, nullptr, hInstance, nullptr);
    const HWND label = CreateWindowExA(0, "STATIC", "Registro de Atividades", WS_CHILD | WS_VISIBLE, 10, 10,
                                       300, 13, window, nullptr, hInstance, nullptr);
    const HFONT font =
        CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
#ifdef QUELVANO_WITH_WIC_BANNER
    const HWND picture = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 30, 656, 72,
                                         window, nullptr, hInstance, nullptr);
    SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner));
#endif
    ShowWindow(window, nShowCmd);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DeleteObject(font);
#ifdef QUELVANO_WITH_WIC_BANNER
    DeleteObject(banner);
    if (SUCCEEDED(ole))
        OleUninitialize();
#endif
    return 0;
}
