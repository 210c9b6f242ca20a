#include "Win32Controls.h"

#include "AnsiText.h"
#include "BannerPicture.h"
#include "ControlProcedures.h"
#include "ui/ControlTable.h"
#include "ui/FormEvents.h"

#include <algorithm>
#include <commctrl.h>
#include <stdexcept>
#include <string>

namespace quelvano {
namespace {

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

} // namespace

Win32Controls::~Win32Controls() {
    for (const auto& [name, menu] : m_popupMenus)
        DestroyMenu(menu);
    if (m_banner)
        DeleteObject(m_banner);
    if (m_font)
        DeleteObject(m_font);
}

void Win32Controls::build(HWND window, bool canSchedule) {
    m_window = window;
    // MS Sans Serif, 11 pixels high: 8 points at 96 dots per inch.
    m_font = CreateFontW(-kWindowDesign.fontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                         L"MS Sans Serif");
    registerSheetClass(GetModuleHandleW(nullptr));
    createControls();
    createPickerHints();
    createMenus(canSchedule);
    fitClientArea();
}

void Win32Controls::createControls() {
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

HWND Win32Controls::createControl(std::size_t index) {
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
    case ControlKind::Memo:
        subclass(created, logProc);
        break;
    default:
        break;
    }
    // An edit tells nobody of a double-click by itself.
    if (boundAction(design.name, FormEvent::DoubleClick))
        subclass(created, doubleClickProc);
    return created;
}

// A picker field tells how it is used when the pointer rests on it, as the Qt window's do.
void Win32Controls::createPickerHints() {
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
void Win32Controls::fitLabelToText(HWND label, int tableHeight) const {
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
void Win32Controls::createMenus(bool canSchedule) {
    const HMENU mainMenu = GetMenu(m_window);
    for (const MenuItemDesign& design : kMenuTable) {
        if (std::string_view(design.name) == "Agendar1" && !canSchedule)
            continue;
        HMENU menu = mainMenu;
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

// The table's client area lies below the menu bar; the frame's real sizes may differ from the estimate the
// window was created with.
void Win32Controls::fitClientArea() {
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
void Win32Controls::fitGridRows() {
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

void Win32Controls::showSheet(int index) {
    for (std::size_t sheet = 0; sheet < m_sheets.size(); ++sheet)
        ShowWindow(m_sheets[sheet], static_cast<int>(sheet) == index ? SW_SHOW : SW_HIDE);
}

} // namespace quelvano
