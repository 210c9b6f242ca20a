/*
 * Creates the program's main window and routes its messages. The constructor makes the native
 * window, builds the controls in it and shows the model, then attaches listeners through which
 * later changes reach the view. Messages enter by a static procedure that finds the object in the
 * window's user data and hands them to handleMessage; that passes commands to the dispatcher and
 * grid notices and colours to the view, and keeps focus, closing and the session's end for itself.
 * The destructor detaches the listeners before it destroys the window.
 */
#include "unt_principal.h"

#include "AnsiText.h"
#include "ControlProcedures.h"
#include "model/Prompter.h"
#include "ui/ControlTable.h"

#include <commctrl.h>
#include <optional>
#include <stdexcept>

namespace quelvano {
namespace {

constexpr const wchar_t* kWindowClass = L"TForm1";

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool window has no taskbar button of its own; the program's one window needs one.
constexpr DWORD kWindowExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;

void registerWindowClass(HINSTANCE instance, WNDPROC windowProc) {
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.style = CS_DBLCLKS;
    window.lpfnWndProc = windowProc;
    window.hInstance = instance;
    window.hIcon = LoadIconA(instance, "IDI_ICON1");
    window.hIconSm = window.hIcon;
    window.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window.lpszClassName = kWindowClass;
    RegisterClassExW(&window); // fails harmlessly when an earlier window registered it
}

} // namespace

TForm1::TForm1(const FormSeams& seams, Win32Pickers& pickers)
    : m_prompter(seams.run.prompter)
    , m_handlers(seams)
    , m_view(m_controls, m_handlers)
    , m_dispatcher(m_controls, m_handlers, seams.run.prompter, pickers) {
    createWindow();
    m_controls.build(m_window, m_handlers.canSchedule());
    // The whole model is drawn once here; the listeners set below then redraw just the part that
    // changed. FormCreate comes last so that the changes it makes are reported through them.
    m_view.showAll();
    m_controls.fitGridRows();
    model().setListener([this](ModelPart part) { m_view.showPart(part); });
    m_handlers.run().setRunningListener([this](bool running) { m_view.showRunning(running); });
    m_handlers.setActiveQuery([this] { return GetForegroundWindow() == m_window; });
    FormCreate();
}

TForm1::~TForm1() {
    // The listeners capture this object, and m_handlers is destroyed after m_view, so one left in
    // place could call into a view that is gone.
    m_handlers.run().setRunningListener({});
    model().setListener({});
    if (IsWindow(m_window)) {
        // DestroyWindow sends WM_DESTROY before it returns, so the flag must be set first or that
        // message would post a quit. After a close by the user the window is already gone and this
        // is skipped.
        m_closedByObject = true;
        DestroyWindow(m_window);
    }
}

void TForm1::createWindow() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    registerWindowClass(instance, &TForm1::windowProc);

    // The table's size is the client area's; the controls' builder corrects what this estimate misses.
    RECT outer{0, 0, kWindowDesign.clientWidth, kWindowDesign.clientHeight};
    // TRUE reserves room for a menu bar, to match the CreateMenu() passed below. The adjusted left
    // and top are negative, which is why the sizes are taken as differences.
    AdjustWindowRectEx(&outer, kWindowStyle, TRUE, kWindowExStyle);
    m_window = CreateWindowExW(kWindowExStyle, kWindowClass, wideFromAnsi(kWindowDesign.caption).c_str(),
                               kWindowStyle, kWindowDesign.left, kWindowDesign.top, outer.right - outer.left,
                               outer.bottom - outer.top, nullptr, CreateMenu(), instance, this);
    if (!m_window)
        throw std::runtime_error("CreateWindowExW failed");
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_NCCREATE has stored it; earlier messages, such as WM_GETMINMAXINFO, go to the
    // default procedure.
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // CreateWindowExW has not returned yet, and handleMessage needs m_window for the messages
        // sent during creation.
        form->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    // No error may cross the system's frames; one a handler did not expect goes to the error box.
    try {
        return form->handleMessage(message, wParam, lParam);
    } catch (...) {
        showCaughtError(form->m_prompter);
    }
    return 0;
}

LRESULT TForm1::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (m_dispatcher.command(LOWORD(wParam), HIWORD(wParam)))
            return 0;
        break;
    case WM_NOTIFY:
        if (const std::optional<LRESULT> answer = notice(*reinterpret_cast<NMHDR*>(lParam)))
            return *answer;
        break;
    case WM_CTLCOLORSTATIC:
        if (const std::optional<LRESULT> brush =
                m_view.colours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
            return *brush;
        break;
    case WM_CONTEXTMENU:
        m_dispatcher.contextMenu(reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case kControlDoubleClicked:
        m_dispatcher.doubleClicked(static_cast<int>(wParam));
        return 0;
    case WM_ACTIVATE:
        // The keyboard comes back to the control it left.
        if (LOWORD(wParam) == WA_INACTIVE) {
            m_lastFocus = GetFocus();
        } else {
            // At the first activation, or when the remembered control is no longer in this window,
            // the first tab stop takes the focus. DefWindowProcW must not run afterwards, since it
            // would move the focus to the window itself.
            if (!m_lastFocus || !IsChild(m_window, m_lastFocus))
                m_lastFocus = GetNextDlgTabItem(m_window, nullptr, FALSE);
            SetFocus(m_lastFocus);
        }
        return 0;
    case WM_CLOSE:
        if (FormClose())
            DestroyWindow(m_window);
        return 0;
    // Agreeing saves nothing yet, because another program may still refuse. WM_ENDSESSION follows,
    // with a nonzero wParam when the session really ends.
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam)
            endSession();
        return 0;
    case WM_DESTROY:
        if (!m_closedByObject)
            PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

// An empty result sends the notice on to DefWindowProcW. The caller tests for presence, so an
// answer of 0 still counts as handled.
std::optional<LRESULT> TForm1::notice(NMHDR& notice) {
    if (notice.hwndFrom == control("PageControl1") && notice.code == TCN_SELCHANGE) {
        m_controls.showSheet(static_cast<int>(SendMessageW(notice.hwndFrom, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    if (notice.hwndFrom == control("StringGrid1"))
        return m_view.gridNotice(notice);
    return std::nullopt;
}

// Windows ends the program once this returns: the settings are saved as at a close, with nobody asked.
void TForm1::endSession() {
    m_handlers.endUnattended();
    m_handlers.FormClose();
}

bool TForm1::switchesTab(const MSG& message) {
    const bool withControl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (message.message != WM_KEYDOWN || !withControl ||
        (message.wParam != VK_TAB && message.wParam != VK_NEXT && message.wParam != VK_PRIOR))
        return false;
    if (message.hwnd != m_window && !IsChild(m_window, message.hwnd))
        return false;
    const bool back =
        message.wParam == VK_PRIOR || (message.wParam == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000));
    const HWND tabs = control("PageControl1");
    const auto count = static_cast<int>(m_controls.sheetCount());
    const auto current = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    // Going back adds count - 1 to keep the remainder from being negative: with 4 tabs, back from
    // 0 gives (0 + 3) % 4 = 3, and forward from 3 gives 0. TCM_SETCURFOCUS raises TCN_SELCHANGE,
    // through which notice() shows the sheet; TCM_SETCURSEL would send no notification.
    SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>((current + (back ? count - 1 : 1)) % count), 0);
    return true;
}

void TForm1::FormCreate() {
    m_handlers.FormCreate();
    m_view.selectFirstJob();
}

bool TForm1::FormClose() {
    return m_handlers.FormClose();
}

} // namespace quelvano
