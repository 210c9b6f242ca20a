/*
 * Shows a modal box that counts down by a timer and tells whether the time ran out.
 * runCountDownBox lays out the icon, the text and the button in a DialogTemplate and keeps the
 * CountDown on its own stack. countDownProc reaches it through the box's user data and ends the
 * box with IDOK when the count is used up, or IDCANCEL when the user cancels.
 */
#include "CountDownBox.h"

#include "AnsiText.h"
#include "DialogTemplate.h"

#include <cstdint>

namespace quelvano {
namespace {

constexpr WORD kTextId = 100;
constexpr WORD kIconId = 101;
constexpr UINT_PTR kTickTimer = 1;
constexpr WORD kStaticClass = DialogTemplate::kStaticClass;
constexpr WORD kButtonClass = DialogTemplate::kButtonClass;

struct CountDown {
    std::string caption;
    int left = 0;
    // The caller's function, not a copy; it stays valid because the box is modal.
    const std::function<std::string(int)>* text = nullptr;
};

INT_PTR CALLBACK countDownProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores it, and some messages come earlier, so only the timer branch
    // reads it.
    auto* countDown = reinterpret_cast<CountDown*>(GetWindowLongPtrW(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        countDown = reinterpret_cast<CountDown*>(lParam);
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        SetWindowTextA(box, countDown->caption.c_str());
        SendDlgItemMessageW(box, kIconId, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_WARNING)), 0);
        SetDlgItemTextA(box, kTextId, (*countDown->text)(countDown->left).c_str());
        SetTimer(box, kTickTimer, 1000, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wParam != kTickTimer)
            break;
        // From 3, the box opens with 3, ticks show 2 and 1, and the third tick ends it without
        // showing 0.
        if (--countDown->left > 0) {
            SetDlgItemTextA(box, kTextId, (*countDown->text)(countDown->left).c_str());
        } else {
            KillTimer(box, kTickTimer);
            EndDialog(box, IDOK);
        }
        return TRUE;
    case WM_COMMAND:
        // Esc and the title bar's close button arrive as IDCANCEL too.
        if (LOWORD(wParam) == IDCANCEL) {
            KillTimer(box, kTickTimer);
            EndDialog(box, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

bool runCountDownBox(HWND owner, const std::string& caption, int seconds,
                     const std::function<std::string(int secondsLeft)>& text) {
    // The last number must equal the count of addItem calls below.
    DialogTemplate box(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 196, 62, 3);
    box.addItem(kStaticClass, SS_ICON, 10, 10, 21, 20, kIconId, L"");
    box.addItem(kStaticClass, SS_LEFT | SS_NOPREFIX, 40, 14, 146, 18, kTextId, L"");
    box.addItem(kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 73, 40, 50, 14, IDCANCEL,
                wideFromAnsi(kCancelText));
    CountDown countDown{caption, seconds, &text};
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.get(), owner,
                                                   &countDownProc, reinterpret_cast<LPARAM>(&countDown));
    // A box that could not be created also gives false.
    return result == IDOK;
}

} // namespace quelvano
