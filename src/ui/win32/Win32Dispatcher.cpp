/*
 * Turns the window's raw messages into named form events, and gives the event handlers their way
 * back to the window. An incoming identifier is looked up as a table name, its notification code
 * becomes a FormEvent, and the pair goes to m_dispatcher, which holds this object as its
 * FormWindow. Text changes form on the way: controls and pickers use UTF-16, the rest of the
 * program ANSI strings, so reading a field or a picked path can end without a value.
 */
#include "Win32Dispatcher.h"

#include "AnsiText.h"
#include "RemoteBox.h"
#include "ScheduleBox.h"
#include "Win32Controls.h"
#include "Win32Pickers.h"
#include "model/Prompter.h"
#include "ui/ControlTable.h"
#include "ui/FormHandlers.h"

#include <commctrl.h>
#include <cstring>
#include <stdexcept>
#include <windowsx.h>

namespace quelvano {
namespace {

std::wstring windowText(HWND window) {
    // The reported length leaves out the terminator, hence one place more. The second resize cuts
    // the string to what was really copied: "abc" takes room for 4 and ends at 3, an empty window
    // takes 1 and ends at 0.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// How a control of the table reports each of its events; a menu item reports only being chosen.
std::optional<FormEvent> eventOf(ControlKind kind, int notification) {
    switch (kind) {
    case ControlKind::Button:
        return notification == BN_CLICKED ? std::optional(FormEvent::Click) : std::nullopt;
    case ControlKind::CheckBox:
        return notification == BN_CLICKED ? std::optional(FormEvent::Toggle) : std::nullopt;
    case ControlKind::Edit:
    case ControlKind::ReadOnlyEdit:
        // A single-line field also sends EN_CHANGE when SetWindowTextW fills it, so setFieldText
        // and clearField can raise Change just as typing does.
        if (notification == EN_CHANGE)
            return FormEvent::Change;
        if (notification == EN_KILLFOCUS)
            return FormEvent::Exit;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Unicode text on the clipboard, which every program can paste whatever its code page.
void putOnClipboard(HWND owner, const std::wstring& text) {
    // CF_UNICODETEXT ends at a null character, so it is counted in: three characters take 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // The clipboard takes only movable memory.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        throw std::runtime_error("GlobalAlloc failed");
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        // Another program may hold the clipboard open; the block is still ours then and has to be
        // freed before leaving.
        GlobalFree(memory);
        throw std::runtime_error("OpenClipboard failed");
    }
    EmptyClipboard();
    // Once accepted, the block belongs to the system and must not be freed or written again.
    if (!SetClipboardData(CF_UNICODETEXT, memory))
        GlobalFree(memory);
    CloseClipboard();
}

} // namespace

// m_dispatcher is declared last and therefore built last, so the references are in place when it
// receives *this.
Win32Dispatcher::Win32Dispatcher(const Win32Controls& controls, FormHandlers& handlers, Prompter& prompter,
                                 Win32Pickers& pickers)
    : m_controls(controls)
    , m_prompter(prompter)
    , m_pickers(pickers)
    , m_dispatcher(handlers, *this, prompter) {}

bool Win32Dispatcher::command(int id, int notification) {
    // A menu choice arrives with notification 0, which is also the value of BN_CLICKED; an
    // accelerator's 1 is turned down here.
    if (const std::optional<std::string_view> item = menuItemNameOfId(id))
        return notification == BN_CLICKED && m_dispatcher.dispatch(*item, FormEvent::Click);
    const std::optional<std::string_view> name = controlNameOfId(id);
    if (!name)
        return false;
    const std::optional<FormEvent> event = eventOf(controlDesign(*name).kind, notification);
    return event && m_dispatcher.dispatch(*name, *event);
}

void Win32Dispatcher::doubleClicked(int id) {
    if (const std::optional<std::string_view> name = controlNameOfId(id))
        m_dispatcher.dispatch(*name, FormEvent::DoubleClick);
}

void Win32Dispatcher::contextMenu(HWND from, LPARAM at) {
    for (const PopupMenuBinding& binding : kPopupMenuTable) {
        if (from != m_controls.control(binding.control))
            continue;
        // The coordinates are signed: a screen left of the main one gives a negative x, which
        // LOWORD would turn into a large positive number.
        POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        if (at == -1) { // from the keyboard: at the control's corner
            RECT bounds{};
            GetWindowRect(from, &bounds);
            place = {bounds.left + 8, bounds.top + 8};
        }
        // The choice is not returned here but sent to the window as a WM_COMMAND with notification
        // 0, the form that command() accepts for menu items.
        TrackPopupMenu(m_controls.popupMenu(binding.menu), TPM_LEFTALIGN | TPM_RIGHTBUTTON, place.x, place.y,
                       0, m_controls.window(), nullptr);
        return;
    }
}

// Windows keeps the program's text in its ANSI code page; a path with a character outside it is refused.
std::optional<std::string> Win32Dispatcher::keptPath(const std::optional<std::wstring>& picked) {
    // Cancel passes without a message. The caller gets the same empty result for a refused path,
    // but by then the user has been told.
    if (!picked)
        return std::nullopt;
    std::optional<std::string> path = ansiFromWide(*picked);
    if (!path)
        m_prompter.showMessage(kPathOutsideCodePage);
    return path;
}

std::optional<std::string> Win32Dispatcher::pickFolder() {
    return keptPath(m_pickers.pickFolder(m_controls.window(), kFolderInstruction));
}

std::optional<std::string> Win32Dispatcher::pickFile(const std::string& lastPicked) {
    return keptPath(m_pickers.pickFile(m_controls.window(), lastPicked));
}

std::optional<int> Win32Dispatcher::currentJobRow() const {
    const HWND grid = m_controls.control("StringGrid1");
    int row = ListView_GetNextItem(grid, -1, LVNI_SELECTED);
    // With nothing selected, the row with the keyboard focus stands in. Rows count from the title
    // row, so the first job is 1.
    if (row < 0)
        row = ListView_GetNextItem(grid, -1, LVNI_FOCUSED);
    if (row < 0)
        return std::nullopt;
    return row;
}

std::optional<std::size_t> Win32Dispatcher::selectedPattern() const {
    const LRESULT selected = SendMessageW(m_controls.control("ListBoxExclude"), LB_GETCURSEL, 0, 0);
    // LB_ERR is negative and has to be caught before the cast, which would make it a huge index.
    if (selected == LB_ERR)
        return std::nullopt;
    return static_cast<std::size_t>(selected);
}

bool Win32Dispatcher::isChecked(std::string_view control) const {
    return Button_GetCheck(m_controls.control(control)) == BST_CHECKED;
}

std::optional<std::string> Win32Dispatcher::fieldText(std::string_view control) const {
    return ansiFromWide(windowText(m_controls.control(control)));
}

void Win32Dispatcher::setFieldText(std::string_view control, const std::string& text) {
    SetWindowTextW(m_controls.control(control), wideFromAnsi(text).c_str());
}

void Win32Dispatcher::clearField(std::string_view control) {
    SetWindowTextW(m_controls.control(control), L"");
}

void Win32Dispatcher::copyToClipboard(const std::string& text) {
    putOnClipboard(m_controls.window(), wideFromAnsi(text));
}

void Win32Dispatcher::openScheduleBox(FormHandlers& handlers) {
    runScheduleBox(m_controls.window(), handlers);
}

void Win32Dispatcher::openRemoteBox(FormHandlers& handlers) {
    runRemoteBox(m_controls.window(), handlers, m_prompter);
}

void Win32Dispatcher::close() {
    // Sent rather than posted, so WM_CLOSE has been handled when this returns, and the window may
    // be gone.
    SendMessageW(m_controls.window(), WM_CLOSE, 0, 0);
}

} // namespace quelvano
