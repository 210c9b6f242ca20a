// The floor the Windows program's start-up is measured against: a tool window of the program's size with
// one line of text in MS Sans Serif, and nothing else.
#include <windows.h>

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
    ShowWindow(window, nShowCmd);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DeleteObject(font);
    return 0;
}
