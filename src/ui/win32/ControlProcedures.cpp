#include "ControlProcedures.h"

#include "FixedGridCells.h"

#include <commctrl.h>
#include <windowsx.h>

namespace quelvano {
namespace {

constexpr const wchar_t* kBaseProcedure = L"QuelvanoBaseProcedure";

HWND rootOf(HWND control) {
    return GetAncestor(control, GA_ROOT);
}

LRESULT callBase(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto base = reinterpret_cast<WNDPROC>(GetPropW(control, kBaseProcedure));
    return CallWindowProcW(base, control, message, wParam, lParam);
}

// A control's notices go to its parent; those of controls inside containers go on to the window, where
// the handlers are.
bool isNoticeForWindow(UINT message) {
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CONTEXTMENU:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK sheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isNoticeForWindow(message))
        return SendMessageW(rootOf(sheet), message, wParam, lParam);
    return DefWindowProcW(sheet, message, wParam, lParam);
}

} // namespace

void registerSheetClass(HINSTANCE instance) {
    WNDCLASSEXW sheet{};
    sheet.cbSize = sizeof sheet;
    sheet.lpfnWndProc = sheetProc;
    sheet.hInstance = instance;
    sheet.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    sheet.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    sheet.lpszClassName = kSheetClass;
    RegisterClassExW(&sheet); // fails harmlessly when an earlier window registered it
}

void subclass(HWND control, WNDPROC procedure) {
    const auto base = SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    SetPropW(control, kBaseProcedure, reinterpret_cast<HANDLE>(base));
}

// A group box paints only its frame; one that lies over the banner must paint the face inside it too.
LRESULT CALLBACK groupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isNoticeForWindow(message))
        return SendMessageW(rootOf(box), message, wParam, lParam);
    if (message == WM_ERASEBKGND) {
        RECT inside{};
        GetClientRect(box, &inside);
        FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return callBase(box, message, wParam, lParam);
}

// TCM_SETCURSEL, unlike a click, tells nobody; the sheet follows the tab either way.
LRESULT CALLBACK tabControlProc(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isNoticeForWindow(message))
        return SendMessageW(rootOf(tabs), message, wParam, lParam);
    const LRESULT result = callBase(tabs, message, wParam, lParam);
    if (message == TCM_SETCURSEL) {
        NMHDR changed{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), TCN_SELCHANGE};
        SendMessageW(rootOf(tabs), WM_NOTIFY, changed.idFrom, reinterpret_cast<LPARAM>(&changed));
    }
    return result;
}

// An edit tells its parent nothing of a double-click.
LRESULT CALLBACK doubleClickProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDBLCLK) {
        PostMessageW(rootOf(control), kControlDoubleClicked, static_cast<WPARAM>(GetDlgCtrlID(control)), 0);
        return 0;
    }
    return callBase(control, message, wParam, lParam);
}

// The list view would make the row under the pointer current; the context menu acts on the row the user
// chose before.
LRESULT CALLBACK gridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam) {
    // A click on the title row or the label column, the fixed cells, leaves the selection as it is.
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) &&
        onFixedCell(grid, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        SetFocus(grid);
        return 0;
    }
    if (message == WM_RBUTTONDOWN) {
        SetFocus(grid);
        return 0;
    }
    if (message == WM_RBUTTONUP) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(grid, &at);
        SendMessageW(rootOf(grid), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid), MAKELPARAM(at.x, at.y));
        return 0;
    }
    const POINT before = gridScroll(grid);
    const int selectedBefore = message == WM_KEYDOWN ? ListView_GetNextItem(grid, -1, LVNI_SELECTED) : -1;
    const LRESULT result = callBase(grid, message, wParam, lParam);
    if (message == WM_KEYDOWN)
        stopKeysAtFixedCells(grid, selectedBefore);
    // What the list view moved by copying its pixels holds the fixed cells at their old places.
    const POINT after = gridScroll(grid);
    if (after.x != before.x || after.y != before.y)
        InvalidateRect(grid, nullptr, TRUE);
    return result;
}

// The log is read-only: Tab leaves it for the next control instead of being kept as text.
LRESULT CALLBACK logProc(HWND log, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = callBase(log, message, wParam, lParam);
    if (message == WM_GETDLGCODE)
        return result & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    return result;
}

} // namespace quelvano
