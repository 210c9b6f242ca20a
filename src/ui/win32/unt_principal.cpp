#include "unt_principal.h"

#include "AnsiText.h"
#include "BannerPicture.h"
#include "FixedGridCells.h"
#include "ScheduleBox.h"
#include "Win32Pickers.h"
#include "model/Prompter.h"
#include "ui/ControlTable.h"

#include <algorithm>
#include <array>
#include <commctrl.h>
#include <cstring>
#include <stdexcept>
#include <windowsx.h>

namespace quelvano {
namespace {

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

constexpr const wchar_t* kWindowClass = L"TForm1";
constexpr const wchar_t* kSheetClass = L"QuelvanoTabSheet";
constexpr const wchar_t* kBaseProcedure = L"QuelvanoBaseProcedure";
// A path field was double-clicked; wParam is its identifier.
constexpr UINT kPickerDoubleClicked = WM_APP + 1;

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool window has no taskbar button of its own; the program's one window needs one.
constexpr DWORD kWindowExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;

constexpr std::array kAllParts{ModelPart::Jobs,      ModelPart::PendingJob, ModelPart::Patterns,
                               ModelPart::ToolPaths, ModelPart::Options,    ModelPart::Status,
                               ModelPart::LogLines,  ModelPart::LogColour};

struct ControlClass {
    const wchar_t* name;
    DWORD style;
    DWORD exStyle;
};

// Containers are parents of further controls: the keyboard walks into them, and they paint around them.
constexpr DWORD kContainer = WS_CLIPCHILDREN;
constexpr DWORD kContainerEx = WS_EX_CONTROLPARENT;

ControlClass classOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::TabControl:
        return {WC_TABCONTROLW, WS_TABSTOP | kContainer, kContainerEx};
    case ControlKind::TabSheet:
        return {kSheetClass, kContainer, kContainerEx};
    case ControlKind::Picture:
        return {L"STATIC", SS_BITMAP, 0};
    case ControlKind::GroupBox:
        return {L"BUTTON", BS_GROUPBOX | kContainer, kContainerEx};
    case ControlKind::Label:
        return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case ControlKind::ReadOnlyEdit:
        return {L"EDIT", ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::Edit:
        return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::Button:
        return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::CheckBox:
        return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::Memo:
        // No border and no scroll bars; without ES_AUTOHSCROLL long lines wrap.
        return {L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_TABSTOP, 0};
    case ControlKind::Grid:
        return {WC_LISTVIEWW,
                LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
                WS_EX_CLIENTEDGE};
    case ControlKind::ListBox:
        return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::StatusBar:
        // Placed by the control table, not along the window's bottom edge by itself.
        return {STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0};
    }
    return {L"STATIC", 0, 0};
}

std::wstring wide(std::string_view text) {
    return wideFromAnsi(text);
}

void setText(HWND control, const std::string& text) {
    SetWindowTextW(control, wideFromAnsi(text).c_str());
}

HWND rootOf(HWND control) {
    return GetAncestor(control, GA_ROOT);
}

// The controls' own window procedures stay in charge; these see a few messages first.
void subclass(HWND control, WNDPROC procedure) {
    const auto base = SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    SetPropW(control, kBaseProcedure, reinterpret_cast<HANDLE>(base));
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

LRESULT CALLBACK pickerFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDBLCLK) {
        PostMessageW(rootOf(field), kPickerDoubleClicked, static_cast<WPARAM>(GetDlgCtrlID(field)), 0);
        return 0;
    }
    return callBase(field, message, wParam, lParam);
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

void registerClasses(HINSTANCE instance, WNDPROC windowProc) {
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

    WNDCLASSEXW sheet = window;
    sheet.style = 0;
    sheet.lpfnWndProc = sheetProc;
    sheet.hIcon = nullptr;
    sheet.hIconSm = nullptr;
    sheet.lpszClassName = kSheetClass;
    RegisterClassExW(&sheet);
}

// Unicode text on the clipboard, which every program can paste whatever its code page.
void copyToClipboard(HWND owner, const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        throw std::runtime_error("GlobalAlloc failed");
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        throw std::runtime_error("OpenClipboard failed");
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, memory))
        GlobalFree(memory);
    CloseClipboard();
}

COLORREF colourOf(const Rgb& rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

} // namespace

TForm1::TForm1(const FormSeams& seams, Win32Pickers& pickers)
    : m_prompter(seams.run.prompter)
    , m_pickers(pickers)
    , m_handlers(seams) {
    createWindow();
    createControls();
    createPickerHints();
    createMenus();
    fitClientArea();
    for (const ModelPart part : kAllParts)
        showPart(part);
    fitGridRows();
    model().setListener([this](ModelPart part) { showPart(part); });
    m_handlers.run().setRunningListener(
        [this](bool running) { EnableWindow(control("button_backup"), running ? FALSE : TRUE); });
    m_handlers.setActiveQuery([this] { return GetForegroundWindow() == m_window; });
    FormCreate();
}

TForm1::~TForm1() {
    m_handlers.run().setRunningListener({});
    model().setListener({});
    if (IsWindow(m_window)) {
        m_closedByObject = true;
        DestroyWindow(m_window);
    }
    for (const auto& [name, menu] : m_popupMenus)
        DestroyMenu(menu);
    if (m_logBrush)
        DeleteObject(m_logBrush);
    if (m_banner)
        DeleteObject(m_banner);
    if (m_font)
        DeleteObject(m_font);
}

void TForm1::createWindow() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    registerClasses(instance, &TForm1::windowProc);

    m_mainMenu = CreateMenu();
    // The table's size is the client area's; fitClientArea() corrects what this estimate misses.
    RECT outer{0, 0, kWindowDesign.clientWidth, kWindowDesign.clientHeight};
    AdjustWindowRectEx(&outer, kWindowStyle, TRUE, kWindowExStyle);
    m_window = CreateWindowExW(kWindowExStyle, kWindowClass, wide(kWindowDesign.caption).c_str(),
                               kWindowStyle, kWindowDesign.left, kWindowDesign.top, outer.right - outer.left,
                               outer.bottom - outer.top, nullptr, m_mainMenu, instance, this);
    if (!m_window)
        throw std::runtime_error("CreateWindowExW failed");

    // MS Sans Serif, 11 pixels high: 8 points at 96 dots per inch.
    m_font = CreateFontW(-kWindowDesign.fontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                         L"MS Sans Serif");
}

void TForm1::createControls() {
    for (std::size_t index = 0; index < kControlTable.size(); ++index)
        m_controls[kControlTable[index].name] = createControl(index);

    // A picture lies under the controls beside it, as GroupBox3 lies over the right part of the banner;
    // the others keep the table's order, which the keyboard follows.
    for (const ControlDesign& design : kControlTable)
        if (design.kind == ControlKind::Picture)
            SetWindowPos(control(design.name), HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    m_banner = bitmapOf(bannerPicture(GetModuleHandleW(nullptr)));
    SendMessageW(control("Image1"), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_banner));

    const HWND grid = control("StringGrid1");
    ListView_SetExtendedListViewStyle(grid, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
    for (std::size_t column = 0; column < kGridColumnWidths.size(); ++column) {
        LVCOLUMNW design{};
        design.mask = LVCF_WIDTH;
        design.cx = kGridColumnWidths[column];
        SendMessageW(grid, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&design));
    }
    subclass(grid, gridProc);

    SendMessageW(control("ListBoxExclude"), LB_SETITEMHEIGHT, 0, kPatternItemHeight);
    // The log keeps every line of a long session.
    SendMessageW(control("MemoLog"), EM_SETLIMITTEXT, 0, 0);
    int wholeBar = -1;
    SendMessageW(control("StatusBar1"), SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&wholeBar));

    SendMessageW(control("PageControl1"), TCM_SETCURSEL, 0, 0);
}

HWND TForm1::createControl(std::size_t index) {
    const ControlDesign& design = kControlTable[index];
    const HWND parent = design.parent.empty() ? m_window : control(design.parent);
    const ControlClass kind = classOf(design.kind);
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(design.name)));
    const Bounds& at = design.bounds;

    Bounds place = at;
    DWORD visible = WS_VISIBLE;
    if (design.kind == ControlKind::TabSheet) {
        // A sheet fills the tab control's page; only the selected one shows.
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        std::wstring text = wide(design.text);
        tab.pszText = text.data();
        const auto count = static_cast<int>(m_sheets.size());
        SendMessageW(parent, TCM_INSERTITEMW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&tab));
        RECT page{};
        GetClientRect(parent, &page);
        SendMessageW(parent, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
        place = {page.left, page.top, page.right - page.left, page.bottom - page.top};
        visible = count == 0 ? WS_VISIBLE : 0;
    }

    const HWND created = CreateWindowExW(
        kind.exStyle, kind.name, wide(design.text).c_str(), WS_CHILD | WS_CLIPSIBLINGS | visible | kind.style,
        place.left, place.top, place.width, place.height, parent, id, GetModuleHandleW(nullptr), nullptr);
    if (!created)
        throw std::runtime_error("could not create the control " + std::string(design.name));
    SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);

    switch (design.kind) {
    case ControlKind::Label:
        fitLabelToText(created, at.height);
        break;
    case ControlKind::TabControl:
        subclass(created, tabControlProc);
        break;
    case ControlKind::TabSheet:
        m_sheets.push_back(created);
        break;
    case ControlKind::GroupBox:
        subclass(created, groupBoxProc);
        break;
    case ControlKind::ReadOnlyEdit:
        subclass(created, pickerFieldProc);
        break;
    case ControlKind::Memo:
        subclass(created, logProc);
        break;
    default:
        break;
    }
    return created;
}

// A picker field tells how it is used when the pointer rests on it, as the Qt window's do.
void TForm1::createPickerHints() {
    const HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!tips)
        return;
    SendMessageW(tips, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    std::wstring hint = wide(kPickerHint);
    for (const ControlDesign& design : kControlTable) {
        if (design.kind != ControlKind::ReadOnlyEdit)
            continue;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_window;
        tool.uId = reinterpret_cast<UINT_PTR>(control(design.name));
        tool.lpszText = hint.data();
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// A label is as wide as its text in the window's font, as Windows labels size themselves; the table's
// widths fit MS Sans Serif as Windows draws it, and another face or its drawing under Wine would cut
// "Expressões de Exclusão". The table's left and top stay.
void TForm1::fitLabelToText(HWND label, int tableHeight) const {
    const int length = GetWindowTextLengthW(label);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(label, text.data(), length + 1);
    const HDC context = GetDC(label);
    const HGDIOBJ previous = SelectObject(context, m_font);
    SIZE size{};
    GetTextExtentPoint32W(context, text.c_str(), length, &size);
    SelectObject(context, previous);
    ReleaseDC(label, context);
    SetWindowPos(label, nullptr, 0, 0, static_cast<int>(size.cx),
                 std::max(tableHeight, static_cast<int>(size.cy)),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The menu bar's items are commands: it has no drop-down lists.
void TForm1::createMenus() {
    for (const MenuItemDesign& design : kMenuTable) {
        // Only where this system's layer can schedule runs.
        if (std::string_view(design.name) == "Agendar1" && !m_handlers.canSchedule())
            continue;
        HMENU menu = m_mainMenu;
        if (design.menu != kMainMenu) {
            auto [popup, isNew] = m_popupMenus.try_emplace(design.menu, nullptr);
            if (isNew)
                popup->second = CreatePopupMenu();
            menu = popup->second;
        }
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(menuItemId(design.name)),
                    wide(design.text).c_str());
    }
    DrawMenuBar(m_window);
}

// The table's client area lies below the menu bar; the frame's real sizes may differ from the estimate.
void TForm1::fitClientArea() {
    RECT client{};
    RECT outer{};
    GetClientRect(m_window, &client);
    GetWindowRect(m_window, &outer);
    const int width = outer.right - outer.left + kWindowDesign.clientWidth - client.right;
    const int height = outer.bottom - outer.top + kWindowDesign.clientHeight - client.bottom;
    SetWindowPos(m_window, nullptr, kWindowDesign.left, kWindowDesign.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// A report list view's rows are as high as its small images, plus what the system adds; the images are
// sized so that the rows come out at the table's height.
void TForm1::fitGridRows() {
    const HWND grid = control("StringGrid1");
    int imageHeight = kGridRowHeight;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const HIMAGELIST images = ImageList_Create(1, imageHeight, ILC_COLOR, 0, 1);
        const HIMAGELIST old = ListView_SetImageList(grid, images, LVSIL_SMALL);
        if (old)
            ImageList_Destroy(old);
        RECT row{};
        if (!ListView_GetItemRect(grid, 0, &row, LVIR_BOUNDS))
            return;
        const int shown = row.bottom - row.top;
        if (shown == kGridRowHeight || imageHeight + kGridRowHeight - shown < 1)
            return;
        imageHeight += kGridRowHeight - shown;
    }
}

void TForm1::showSheet(int index) {
    for (std::size_t sheet = 0; sheet < m_sheets.size(); ++sheet)
        ShowWindow(m_sheets[sheet], static_cast<int>(sheet) == index ? SW_SHOW : SW_HIDE);
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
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
        if (command(LOWORD(wParam), HIWORD(wParam)))
            return 0;
        break;
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
        if (notice->hwndFrom == control("PageControl1") && notice->code == TCN_SELCHANGE) {
            showSheet(static_cast<int>(SendMessageW(notice->hwndFrom, TCM_GETCURSEL, 0, 0)));
            return 0;
        }
        if (notice->hwndFrom == control("StringGrid1") && notice->code == LVN_GETINFOTIPW) {
            showJobRowTip(*reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
            return 0;
        }
        if (notice->hwndFrom == control("StringGrid1"))
            return gridNotice(notice);
        break;
    }
    case WM_CTLCOLORSTATIC:
        return logColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CONTEXTMENU:
        showContextMenu(reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case kPickerDoubleClicked:
        if (static_cast<int>(wParam) == controlId("EditFonte"))
            EditFonteDblClick();
        else if (static_cast<int>(wParam) == controlId("EditDestino"))
            EditDestinoDblClick();
        else if (static_cast<int>(wParam) == controlId("EditRsync"))
            EditRsyncDblClick();
        else if (static_cast<int>(wParam) == controlId("EditMintty"))
            EditMinttyDblClick();
        return 0;
    case WM_ACTIVATE:
        // The keyboard comes back to the control it left.
        if (LOWORD(wParam) == WA_INACTIVE) {
            m_lastFocus = GetFocus();
        } else {
            if (!m_lastFocus || !IsChild(m_window, m_lastFocus))
                m_lastFocus = GetNextDlgTabItem(m_window, nullptr, FALSE);
            SetFocus(m_lastFocus);
        }
        return 0;
    case WM_CLOSE:
        if (FormClose())
            DestroyWindow(m_window);
        return 0;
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

bool TForm1::command(int id, int notification) {
    if (notification == BN_CLICKED) {
        if (id == controlId("ButtonAddJob"))
            ButtonAddJobClick();
        else if (id == controlId("button_backup"))
            button_backupClick();
        else if (id == controlId("ButtonExclude"))
            ButtonExcludeClick();
        else if (id == controlId("CheckBoxShudwon"))
            m_handlers.guarded([this] { model().setShutdownWhenDone(isChecked("CheckBoxShudwon")); });
        else if (id == controlId("CheckBoxSilent"))
            m_handlers.guarded([this] { model().setSilent(isChecked("CheckBoxSilent")); });
        else if (id == controlId("CheckBoxLixeira"))
            m_handlers.guarded([this] { model().setKeepsReplaced(isChecked("CheckBoxLixeira")); });
        else if (id == menuItemId("Sobre1"))
            Sobre1Click();
        else if (id == menuItemId("Sair1"))
            Sair1Click();
        else if (id == menuItemId("Agendar1"))
            Agendar1Click();
        else if (id == menuItemId("RemoverTrabalho1"))
            RemoverTrabalho1Click();
        else if (id == menuItemId("Simular1"))
            Simular1Click();
        else if (id == menuItemId("CopiarComando1"))
            CopiarComando1Click();
        else if (id == menuItemId("Restaurar1"))
            m_handlers.Restaurar1Click(currentJobRow());
        else if (id == menuItemId("RemoverItem1"))
            RemoverItem1Click();
        else
            return false;
        return true;
    }
    if (id == controlId("EditLixeiraDias") && notification == EN_CHANGE) {
        m_handlers.lixeiraDaysTyped(ansiFromWide(windowText(control("EditLixeiraDias"))).value_or(""));
        return true;
    }
    // A number the lixeira cannot keep is put back to the one it keeps.
    if (id == controlId("EditLixeiraDias") && notification == EN_KILLFOCUS) {
        setText(control("EditLixeiraDias"), std::to_string(model().lixeiraDays()));
        return true;
    }
    return false;
}

// The title row is never selected; the grid's cells are drawn by FixedGridCells.
LRESULT TForm1::gridNotice(const NMHDR* notice) {
    if (notice->code == LVN_ITEMCHANGING) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(notice);
        return change->iItem == 0 && (change->uNewState & LVIS_SELECTED) != 0 ? TRUE : FALSE;
    }
    if (notice->code == NM_CUSTOMDRAW)
        return drawGridCells(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(notice)));
    return 0;
}

// The log shows the run's colour; the path fields, read-only as they are, look like the fields they are.
LRESULT TForm1::logColours(HDC context, HWND from) {
    if (from == control("MemoLog")) {
        const std::optional<Rgb> rgb = logBackgroundRgb(model().log().colour());
        SetBkColor(context, rgb ? colourOf(*rgb) : GetSysColor(COLOR_BTNFACE));
        SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(m_logBrush ? m_logBrush : GetSysColorBrush(COLOR_BTNFACE));
    }
    for (const char* field : {"EditFonte", "EditDestino", "EditRsync", "EditMintty"}) {
        if (from == control(field)) {
            SetBkColor(context, GetSysColor(COLOR_WINDOW));
            SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
    }
    return DefWindowProcW(m_window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                          reinterpret_cast<LPARAM>(from));
}

void TForm1::showContextMenu(HWND from, LPARAM at) {
    HMENU menu = nullptr;
    if (from == control("StringGrid1"))
        menu = m_popupMenus.at(kJobsMenu);
    else if (from == control("ListBoxExclude"))
        menu = m_popupMenus.at(kPatternsMenu);
    else
        return;
    POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) { // from the keyboard: at the control's corner
        RECT bounds{};
        GetWindowRect(from, &bounds);
        place = {bounds.left + 8, bounds.top + 8};
    }
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, place.x, place.y, 0, m_window, nullptr);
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
    const auto count = static_cast<int>(m_sheets.size());
    const auto current = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>((current + (back ? count - 1 : 1)) % count), 0);
    return true;
}

bool TForm1::isChecked(std::string_view name) const {
    return Button_GetCheck(control(name)) == BST_CHECKED;
}

void TForm1::showPart(ModelPart part) {
    switch (part) {
    case ModelPart::Jobs:
        showJobs();
        break;
    case ModelPart::PendingJob:
        setText(control("EditFonte"), model().pendingSource());
        setText(control("EditDestino"), model().pendingDestination());
        break;
    case ModelPart::Patterns:
        showPatterns();
        break;
    case ModelPart::ToolPaths:
        setText(control("EditRsync"), model().rsyncPath());
        setText(control("EditMintty"), model().terminalPath());
        break;
    case ModelPart::Options:
        Button_SetCheck(control("CheckBoxShudwon"), model().shutdownWhenDone() ? BST_CHECKED : BST_UNCHECKED);
        Button_SetCheck(control("CheckBoxSilent"), model().silent() ? BST_CHECKED : BST_UNCHECKED);
        Button_SetCheck(control("CheckBoxLixeira"), model().keepsReplaced() ? BST_CHECKED : BST_UNCHECKED);
        // Not while the user types in it.
        if (GetFocus() != control("EditLixeiraDias"))
            setText(control("EditLixeiraDias"), std::to_string(model().lixeiraDays()));
        break;
    case ModelPart::Status:
        SendMessageW(control("StatusBar1"), SB_SETTEXTW, 0,
                     reinterpret_cast<LPARAM>(wideFromAnsi(model().statusText()).c_str()));
        break;
    case ModelPart::LogLines:
        appendNewLogLines();
        break;
    case ModelPart::LogColour:
        showLogColour();
        break;
    }
}

// Row 0 is the title row, as the grid has no fixed row; the selected row stays where it was.
void TForm1::showJobs() {
    const HWND grid = control("StringGrid1");
    const int selected = ListView_GetNextItem(grid, -1, LVNI_SELECTED);
    SendMessageW(grid, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(grid);
    const JobTable& jobs = model().jobs();
    for (int row = 0; row < jobs.rowCount(); ++row) {
        std::array<std::string, 3> cells;
        if (row == 0) {
            for (std::size_t column = 0; column < cells.size(); ++column)
                cells[column] = JobTable::kTitles[column];
        } else {
            const Job& job = jobs.job(row);
            cells = {job.label, job.source, job.destination};
        }
        for (std::size_t column = 0; column < cells.size(); ++column) {
            std::wstring text = wideFromAnsi(cells[column]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.iSubItem = static_cast<int>(column);
            item.pszText = text.data();
            SendMessageW(grid, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0,
                         reinterpret_cast<LPARAM>(&item));
        }
    }
    if (selected >= 0 && selected < jobs.rowCount()) {
        const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
        ListView_SetItemState(grid, selected, state, state);
    }
    SendMessageW(grid, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(grid, nullptr, TRUE);
}

// The selected pattern stays selected while others come and go, as a list box keeps it when an item is
// added or deleted; a removed selected pattern leaves none selected.
void TForm1::showPatterns() {
    const HWND list = control("ListBoxExclude");
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    std::wstring selectedText;
    if (selected != LB_ERR) {
        selectedText.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, selected, 0)) + 1);
        SendMessageW(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(selectedText.data()));
        selectedText.resize(selectedText.size() - 1);
    }
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const std::vector<std::string>& patterns = model().patterns();
    for (const std::string& pattern : patterns)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wideFromAnsi(pattern).c_str()));
    if (selected == LB_ERR)
        return;
    // Only the one pattern added or removed since moved the others.
    for (const LRESULT at : {selected, selected - 1}) {
        if (at >= 0 && static_cast<std::size_t>(at) < patterns.size() &&
            wideFromAnsi(patterns[static_cast<std::size_t>(at)]) == selectedText) {
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
            return;
        }
    }
}

// Adds only the lines the log gained, then brings the newest into view.
void TForm1::appendNewLogLines() {
    const std::vector<std::string>& lines = model().log().lines();
    if (m_shownLogLines >= lines.size())
        return;
    std::string added;
    for (; m_shownLogLines < lines.size(); ++m_shownLogLines)
        added += (m_shownLogLines > 0 ? "\r\n" : "") + lines[m_shownLogLines];
    const HWND memo = control("MemoLog");
    const int end = GetWindowTextLengthW(memo);
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wideFromAnsi(added).c_str()));
    SendMessageW(memo, EM_SCROLLCARET, 0, 0);
}

void TForm1::showLogColour() {
    if (m_logBrush) {
        DeleteObject(m_logBrush);
        m_logBrush = nullptr;
    }
    if (const std::optional<Rgb> rgb = logBackgroundRgb(model().log().colour()))
        m_logBrush = CreateSolidBrush(colourOf(*rgb));
    InvalidateRect(control("MemoLog"), nullptr, TRUE);
}

std::optional<std::string> TForm1::pickedFolder() {
    std::optional<std::string> path;
    m_handlers.guarded([&] {
        const std::optional<std::wstring> picked = m_pickers.pickFolder(m_window, kFolderInstruction);
        if (!picked)
            return;
        path = ansiFromWide(*picked);
        if (!path)
            m_prompter.showMessage(kPathOutsideCodePage);
    });
    return path;
}

std::optional<std::string> TForm1::pickedFile() {
    std::optional<std::string> path;
    m_handlers.guarded([&] {
        const std::optional<std::wstring> picked = m_pickers.pickFile(m_window, m_handlers.lastPickedFile());
        if (!picked)
            return;
        path = ansiFromWide(*picked);
        if (!path)
            m_prompter.showMessage(kPathOutsideCodePage);
    });
    return path;
}

// A job row's tip tells the date of its last good outcome, in place of the row's own text.
void TForm1::showJobRowTip(NMLVGETINFOTIPW& tip) const {
    const std::string text = m_handlers.jobRowTip(tip.iItem);
    if (text.empty() || !tip.pszText || tip.cchTextMax <= 0)
        return;
    const std::wstring shown = wide(text).substr(0, static_cast<std::size_t>(tip.cchTextMax - 1));
    std::copy(shown.begin(), shown.end(), tip.pszText);
    tip.pszText[shown.size()] = L'\0';
}

std::optional<int> TForm1::currentJobRow() const {
    const HWND grid = control("StringGrid1");
    int row = ListView_GetNextItem(grid, -1, LVNI_SELECTED);
    if (row < 0)
        row = ListView_GetNextItem(grid, -1, LVNI_FOCUSED);
    if (row < 0)
        return std::nullopt;
    return row;
}

std::optional<std::size_t> TForm1::selectedPattern() const {
    const LRESULT selected = SendMessageW(control("ListBoxExclude"), LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR)
        return std::nullopt;
    return static_cast<std::size_t>(selected);
}

void TForm1::FormCreate() {
    m_handlers.FormCreate();
    // Once jobs are loaded the grid starts on the first job row.
    if (model().jobs().rowCount() > 1) {
        const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
        ListView_SetItemState(control("StringGrid1"), 1, state, state);
    }
}

bool TForm1::FormClose() {
    return m_handlers.FormClose();
}

void TForm1::EditFonteDblClick() {
    if (std::optional<std::string> folder = pickedFolder())
        m_handlers.sourcePicked(*folder);
}

void TForm1::EditDestinoDblClick() {
    if (std::optional<std::string> folder = pickedFolder())
        m_handlers.destinationPicked(*folder);
}

void TForm1::ButtonAddJobClick() {
    m_handlers.ButtonAddJobClick();
}

void TForm1::RemoverTrabalho1Click() {
    m_handlers.RemoverTrabalho1Click(currentJobRow());
}

void TForm1::EditRsyncDblClick() {
    if (std::optional<std::string> file = pickedFile())
        m_handlers.rsyncPicked(*file);
}

void TForm1::EditMinttyDblClick() {
    if (std::optional<std::string> file = pickedFile())
        m_handlers.minttyPicked(*file);
}

void TForm1::Simular1Click() {
    m_handlers.Simular1Click(currentJobRow());
}

void TForm1::CopiarComando1Click() {
    if (const std::optional<std::string> command = m_handlers.CopiarComando1Click(currentJobRow()))
        m_handlers.guarded([&] { copyToClipboard(m_window, wideFromAnsi(*command)); });
}

void TForm1::button_backupClick() {
    m_handlers.button_backupClick();
}

void TForm1::ButtonExcludeClick() {
    const HWND field = control("EditExclude");
    const std::optional<std::string> pattern = ansiFromWide(windowText(field));
    if (!pattern) {
        m_prompter.showMessage(kPatternOutsideCodePage);
        return;
    }
    if (m_handlers.ButtonExcludeClick(*pattern))
        SetWindowTextW(field, L"");
}

void TForm1::RemoverItem1Click() {
    m_handlers.RemoverItem1Click(selectedPattern());
}

void TForm1::Agendar1Click() {
    runScheduleBox(m_window, m_handlers);
}

void TForm1::Sobre1Click() {
    m_handlers.Sobre1Click();
}

// The same road as the caption's close button.
void TForm1::Sair1Click() {
    SendMessageW(m_window, WM_CLOSE, 0, 0);
}

} // namespace quelvano
