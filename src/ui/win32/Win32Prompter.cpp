#include "Win32Prompter.h"

#include "CountDownBox.h"
#include "ui/FormHandlers.h"

#include <cstring>

namespace quelvano {
namespace {

constexpr const char* kYesText = "&Sim";
constexpr const char* kNoText = "&Não";

thread_local HHOOK t_buttonNamer = nullptr;
thread_local WNDPROC t_boxProcedure = nullptr;

// Esc reaches the box as Cancel, which a Yes/No box of the system's ignores; in the box users know it
// answers "Não", the safe answer.
LRESULT CALLBACK escapeAnswersNo(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(box, IDNO);
        return 0;
    }
    return CallWindowProcA(t_boxProcedure, box, message, wParam, lParam);
}

// The message box's Yes and No buttons speak the system's language; the program's speak Portuguese.
// The hook renames them as the box first becomes active, before it is drawn.
LRESULT CALLBACK nameButtonsInPortuguese(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = t_buttonNamer;
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        char windowClass[16] = {};
        GetClassNameA(box, windowClass, sizeof windowClass);
        if (std::strcmp(windowClass, "#32770") == 0) {
            SetDlgItemTextA(box, IDYES, kYesText);
            SetDlgItemTextA(box, IDNO, kNoText);
            t_boxProcedure = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&escapeAnswersNo)));
            UnhookWindowsHookEx(hook);
            t_buttonNamer = nullptr;
            return 0;
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

} // namespace

void Win32Prompter::showMessage(const std::string& text) {
    MessageBoxA(m_owner, text.c_str(), kApplicationTitle, MB_OK);
}

void Win32Prompter::showError(const std::string& text) {
    MessageBoxA(m_owner, errorBoxText(text).c_str(), kApplicationTitle, MB_OK | MB_ICONERROR);
}

bool Win32Prompter::ask(const std::string& question) {
    t_buttonNamer = SetWindowsHookExA(WH_CBT, &nameButtonsInPortuguese, nullptr, GetCurrentThreadId());
    const int answer =
        MessageBoxA(m_owner, question.c_str(), kApplicationTitle, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    if (t_buttonNamer) {
        UnhookWindowsHookEx(t_buttonNamer);
        t_buttonNamer = nullptr;
    }
    return answer == IDYES;
}

bool Win32Prompter::countDown(int seconds, const std::function<std::string(int secondsLeft)>& text) {
    return runCountDownBox(m_owner, kApplicationTitle, seconds, text);
}

} // namespace quelvano
