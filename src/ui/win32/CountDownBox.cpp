#include "CountDownBox.h"

#include "AnsiText.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quelvano {
namespace {

constexpr WORD kTextId = 100;
constexpr WORD kIconId = 101;
constexpr UINT_PTR kTickTimer = 1;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kButtonClass = 0x0080;

// A dialog template built in memory, so the box needs no resource: the words of DLGTEMPLATE and of each
// DLGITEMTEMPLATE, with the alignment Windows asks for.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short width, short height, WORD items) {
        addDword(style | DS_SETFONT);
        addDword(0); // extended style
        m_words.push_back(items);
        addRect(0, 0, width, height);
        m_words.push_back(0); // no menu
        m_words.push_back(0); // the dialog class
        m_words.push_back(0); // the caption is set on opening
        m_words.push_back(8); // points
        addText(L"MS Shell Dlg");
    }

    void addItem(WORD windowClass, DWORD style, short left, short top, short width, short height, WORD id,
                 std::wstring_view text) {
        if (m_words.size() % 2 != 0)
            m_words.push_back(0); // each item starts on a DWORD
        addDword(style | WS_CHILD | WS_VISIBLE);
        addDword(0);
        addRect(left, top, width, height);
        m_words.push_back(id);
        m_words.push_back(0xFFFF);
        m_words.push_back(windowClass);
        addText(text);
        m_words.push_back(0); // no creation data
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void addDword(DWORD value) {
        m_words.push_back(LOWORD(value));
        m_words.push_back(HIWORD(value));
    }
    void addRect(short left, short top, short width, short height) {
        for (const short value : {left, top, width, height})
            m_words.push_back(static_cast<WORD>(value));
    }
    void addText(std::wstring_view text) {
        m_words.insert(m_words.end(), text.begin(), text.end());
        m_words.push_back(0);
    }

    std::vector<WORD> m_words;
};

struct CountDown {
    std::string caption;
    int left = 0;
    const std::function<std::string(int)>* text = nullptr;
};

INT_PTR CALLBACK countDownProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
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
        if (--countDown->left > 0) {
            SetDlgItemTextA(box, kTextId, (*countDown->text)(countDown->left).c_str());
        } else {
            KillTimer(box, kTickTimer);
            EndDialog(box, IDOK);
        }
        return TRUE;
    case WM_COMMAND:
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
    DialogTemplate box(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 196, 62, 3);
    box.addItem(kStaticClass, SS_ICON, 10, 10, 21, 20, kIconId, L"");
    box.addItem(kStaticClass, SS_LEFT | SS_NOPREFIX, 40, 14, 146, 18, kTextId, L"");
    box.addItem(kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 73, 40, 50, 14, IDCANCEL,
                wideFromAnsi(kCancelText));
    CountDown countDown{caption, seconds, &text};
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.get(), owner,
                                                   &countDownProc, reinterpret_cast<LPARAM>(&countDown));
    return result == IDOK;
}

} // namespace quelvano
