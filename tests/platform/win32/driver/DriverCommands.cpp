/*
 * Carries out one command of a test driver on the window of another process and answers in JSON.
 * runCommand() looks up the first word in the table of commands(), checks the number of arguments
 * and calls the handler, which finds its window or control and reads or works it by messages. What
 * must be there and is not becomes a std::runtime_error, while most waits that run out answer with
 * a false field. Common-control messages that carry a pointer go through RemoteMemory, since an
 * address of the driver means nothing in the other process; Windows itself carries the text of
 * WM_SETTEXT and LB_GETTEXT across.
 */
#include "DriverCommands.h"

#include "RemoteMemory.h"
#include "TargetWindows.h"
#include "WideText.h"
#include "ui/ControlTable.h"

#include <commctrl.h>
#include <functional>
#include <map>
#include <shlobj.h>
#include <stdexcept>
#include <taskschd.h>

namespace quelvano::driver {
namespace {

using Words = std::vector<std::string>;

// The dialog controls Windows' own dialogs use.
constexpr int kFileNameCombo = 0x47c; // cmb13
constexpr int kFileNameEdit = 0x480;  // edt1
constexpr int kFileTypeCombo = 0x470; // cmb1

// std::stoul throws on a word that does not begin with a number, so a bad time ends the command
// instead of becoming 0.
DWORD milliseconds(const std::string& word) {
    return static_cast<DWORD>(std::stoul(word));
}

// Lets a handler use the window it gets back without a check of its own.
HWND need(HWND window, const std::string& what) {
    if (!window)
        throw std::runtime_error(what + " not found");
    return window;
}

HWND needControl(const std::string& name) {
    return need(control(name), "control " + name);
}

// A RECT holds edges, so the size is their difference: left 10, top 20, right 110, bottom 45 give
// a width of 100 and a height of 25.
JsonObject rectObject(const RECT& rect) {
    return JsonObject()
        .add("left", static_cast<int>(rect.left))
        .add("top", static_cast<int>(rect.top))
        .add("width", static_cast<int>(rect.right - rect.left))
        .add("height", static_cast<int>(rect.bottom - rect.top));
}

std::vector<std::string> childTexts(HWND dialog, const char* wantedClass) {
    std::vector<std::string> texts;
    for (HWND child : children(dialog))
        if (className(child) == wantedClass && IsWindowVisible(child))
            texts.push_back(windowText(child));
    return texts;
}

bool ownedByMain(HWND dialog) {
    const HWND main = mainWindow();
    // Without a main window the answer must be false; comparing alone would make a dialog with no
    // owner match, null being equal to null.
    return main && GetWindow(dialog, GW_OWNER) == main;
}

// Used as a condition while waiting: a dialog can be visible before its text is filled in, and an
// icon is a Static too, with an empty text.
bool showsText(HWND dialog) {
    for (const std::string& shown : childTexts(dialog, "Static"))
        if (!shown.empty())
            return true;
    return false;
}

// GetDlgItem looks at direct children only, while this goes down into each child in turn. A child
// is checked before what lies inside it, and the first match ends the search.
HWND descendantWithId(HWND window, int id) {
    for (HWND child : children(window)) {
        if (GetDlgCtrlID(child) == id)
            return child;
        if (HWND inner = descendantWithId(child, id))
            return inner;
    }
    return nullptr;
}

// The field a file name is typed into: the combo box's edit on newer dialogs, a plain edit on older ones.
HWND fileNameField(HWND dialog) {
    if (HWND combo = descendantWithId(dialog, kFileNameCombo)) {
        // When the edit is not a direct child of the combo, the combo itself stands for the field
        // and takes the text messages.
        if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr))
            return edit;
        return combo;
    }
    return descendantWithId(dialog, kFileNameEdit);
}

// The press is posted so that the time limit holds: a sent message would not return while the
// button's handler had another box open. A dialog counts as closed once it is destroyed or hidden;
// if it stays, as when it refuses the answer, the command fails.
void pressAndWaitForClose(HWND dialog, int button, DWORD timeoutMs) {
    // Built like the notice a button sends its parent: identifier in the low word, BN_CLICKED in
    // the high word, and the button's handle as the other parameter.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    if (!waitUntil([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, timeoutMs))
        throw std::runtime_error("the dialog stayed open");
}

// The first word is the command's own name, so arguments start at index 1, here and in the other
// handlers. Running out of time is an answer, visible false, and not an error.
JsonObject waitWindow(const Words& words) {
    const HWND main = waitForMainWindow(milliseconds(words.at(1)));
    return JsonObject().add("visible", main != nullptr);
}

JsonObject window(const Words&) {
    const HWND main = need(mainWindow(), "main window");
    RECT outer{};
    GetWindowRect(main, &outer);
    RECT client{};
    GetClientRect(main, &client);
    // The client rectangle starts at 0,0, so its right and bottom are already its size, and its
    // place on the screen has to be asked for separately. With left 100 and client_left 108 the
    // frame is 8 pixels wide on that side.
    POINT clientOrigin{0, 0};
    ClientToScreen(main, &clientOrigin);
    return JsonObject()
        .add("class", className(main))
        .add("caption", windowText(main))
        .add("left", static_cast<int>(outer.left))
        .add("top", static_cast<int>(outer.top))
        .add("width", static_cast<int>(outer.right - outer.left))
        .add("height", static_cast<int>(outer.bottom - outer.top))
        .add("client_left", static_cast<int>(clientOrigin.x))
        .add("client_top", static_cast<int>(clientOrigin.y))
        .add("client_width", static_cast<int>(client.right))
        .add("client_height", static_cast<int>(client.bottom))
        .add("style", static_cast<long long>(GetWindowLongW(main, GWL_STYLE)))
        .add("exstyle", static_cast<long long>(GetWindowLongW(main, GWL_EXSTYLE)))
        .add("has_menu", GetMenu(main) != nullptr)
        .add("visible", IsWindowVisible(main) != FALSE)
        .add("enabled", IsWindowEnabled(main) != FALSE);
}

// How wide a text is in the window's font, MS Sans Serif 11 pixels high, made here as the control table gives
// it.
int designTextWidth(const std::string& utf8) {
    // Made once and kept for the life of the driver. The negative height asks for characters 11
    // pixels high, where a positive one would count the line's inner spacing too. The program's
    // own font handle would not do, since GDI handles are valid only in the process that owns
    // them.
    static const HFONT font =
        CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    const std::wstring text = fromUtf8(utf8);
    const HDC context = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(context, font);
    SIZE size{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    // The font is taken out of the context before the context goes, as the next call uses it
    // again.
    SelectObject(context, previous);
    DeleteDC(context);
    return static_cast<int>(size.cx);
}

JsonObject controls(const Words&) {
    // Only the check matters here: without a window the command fails rather than listing every
    // control as missing.
    need(mainWindow(), "main window");
    std::vector<JsonObject> found;
    for (const ControlDesign& design : kControlTable) {
        JsonObject entry;
        entry.add("name", design.name).add("id", controlId(design.name));
        const HWND window = control(design.name);
        // A missing control does not stop the command. It keeps its entry with found false and
        // without the other fields, so the answer has one entry for each row of the control table.
        entry.add("found", window != nullptr);
        if (window) {
            entry.add("class", className(window))
                .add("parent", parentName(window))
                .add("rect", rectObject(rectInParent(window)))
                .add("text", windowText(window))
                .add("text_width", designTextWidth(windowText(window)))
                .add("visible", IsWindowVisible(window) != FALSE)
                .add("enabled", IsWindowEnabled(window) != FALSE)
                .add("style", static_cast<long long>(GetWindowLongW(window, GWL_STYLE)))
                .add("exstyle", static_cast<long long>(GetWindowLongW(window, GWL_EXSTYLE)));
        }
        found.push_back(entry);
    }
    return JsonObject().add("controls", found);
}

JsonObject text(const Words& words) {
    return JsonObject().add("text", windowText(needControl(words.at(1))));
}

JsonObject setText(const Words& words) {
    const std::wstring wide = fromUtf8(words.at(2));
    // Sent, so the new text is in place when the command answers, and the local string lives until
    // the call returns.
    SendMessageW(needControl(words.at(1)), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    return JsonObject();
}

// Posted, not sent: a click may open a modal dialog, and a sent message would wait for it to close.
JsonObject click(const Words& words) {
    PostMessageW(needControl(words.at(1)), BM_CLICK, 0, 0);
    return JsonObject();
}

JsonObject doubleClick(const Words& words) {
    const HWND field = needControl(words.at(1));
    // A point just inside the control, in its client coordinates.
    const LPARAM point = MAKELPARAM(5, 5);
    PostMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(field, WM_LBUTTONUP, 0, point);
    // The double click has to be posted as such: Windows makes one out of two quick presses only
    // for real mouse input. The messages around it follow the order a mouse gives, and posting to
    // one window keeps that order.
    PostMessageW(field, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    PostMessageW(field, WM_LBUTTONUP, 0, point);
    return JsonObject();
}

JsonObject checkState(const Words& words) {
    const LRESULT state = SendMessageW(needControl(words.at(1)), BM_GETCHECK, 0, 0);
    // The third, grey state of a check box counts as not checked.
    return JsonObject().add("checked", state == BST_CHECKED);
}

// As a click on the tab does: the window is told of the change and shows the tab's sheet.
JsonObject tab(const Words& words) {
    const HWND tabs = needControl("PageControl1");
    // TCM_SETCURSEL would change the tab without notifying the parent, and the sheet would stay as
    // it was.
    SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(std::stoi(words.at(1))), 0);
    // Read back from the control, so the answer shows the tab that is really selected, even when
    // the change was not made.
    return JsonObject().add("selected", static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)));
}

JsonObject tabRect(const Words& words) {
    const HWND tabs = needControl("PageControl1");
    // The control writes the rectangle into its own process's memory, from where it is copied
    // back.
    RemoteMemory memory(tabs, sizeof(RECT));
    if (!SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(std::stoi(words.at(1))), memory.param()))
        throw std::runtime_error("no such tab");
    RECT rect{};
    memory.read(&rect, sizeof rect);
    // The rectangle is passed as two points, its top left and bottom right corners, which turns
    // client coordinates into screen ones.
    MapWindowPoints(tabs, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    return rectObject(rect);
}

// The place a tab control leaves for its sheets, in its client coordinates.
JsonObject tabDisplay(const Words&) {
    const HWND tabs = needControl("PageControl1");
    RECT rect{};
    GetClientRect(tabs, &rect);
    RemoteMemory memory(tabs, sizeof(RECT));
    memory.write(&rect, sizeof rect);
    // With FALSE the message turns the whole control's rectangle into the area inside the tabs. It
    // works in place, so the buffer is written before the call and read after it.
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, memory.param());
    memory.read(&rect, sizeof rect);
    return JsonObject()
        .add("rect", rectObject(rect))
        .add("selected", static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)))
        .add("count", static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)));
}

JsonObject tabTexts(const Words&) {
    const HWND tabs = needControl("PageControl1");
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    constexpr std::size_t kTextChars = 256;
    // One block holds the request, followed by room for 256 characters of text. The request
    // contains a pointer, so the driver and the program need the same pointer size for its layout
    // to agree.
    RemoteMemory memory(tabs, sizeof(TCITEMW) + kTextChars * sizeof(wchar_t));
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // An address in the program's process: the control writes there, and the driver must not
        // follow it.
        item.pszText = static_cast<wchar_t*>(memory.at(sizeof(TCITEMW)));
        item.cchTextMax = kTextChars;
        // Written anew for each tab, because the control may change the request, the text pointer
        // included.
        memory.write(&item, sizeof item);
        // Starts zeroed, so a tab whose text cannot be read still adds an empty string and later
        // texts keep their index.
        std::wstring text(kTextChars, L'\0');
        if (SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), memory.param()))
            memory.read(text.data(), text.size() * sizeof(wchar_t), sizeof(TCITEMW));
        // Cuts the text at its terminator. Without one, find() gives npos and the smaller value,
        // the full size, leaves the text whole.
        text.resize(std::min(text.find(L'\0'), text.size()));
        texts.push_back(toUtf8(text));
    }
    return JsonObject().add("texts", texts);
}

JsonObject screenRect(const Words& words) {
    RECT rect{};
    GetWindowRect(needControl(words.at(1)), &rect);
    return rectObject(rect);
}

JsonObject grid(const Words&) {
    const HWND list = needControl("StringGrid1");
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // A list without a header has no columns here, and its rows come back with no cells.
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column)
        widths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)));

    constexpr std::size_t kTextChars = 1024;
    // Laid out like the block in tabTexts(): the request first, then the room for the text.
    RemoteMemory memory(list, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
    std::vector<JsonObject> found;
    found.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iSubItem = column;
            item.pszText = static_cast<wchar_t*>(memory.at(sizeof(LVITEMW)));
            item.cchTextMax = kTextChars;
            memory.write(&item, sizeof item);
            const auto length = static_cast<std::size_t>(
                SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), memory.param()));
            // The returned length leaves out the terminator. Capping it at 1023 keeps the read
            // within the characters the buffer can hold.
            std::wstring cell(std::min(length, kTextChars - 1), L'\0');
            if (!cell.empty())
                memory.read(cell.data(), cell.size() * sizeof(wchar_t), sizeof(LVITEMW));
            cells.push_back(toUtf8(cell));
        }
        found.push_back(JsonObject().add("cells", cells));
    }
    return JsonObject()
        .add("rows", found)
        .add("column_widths", widths)
        .add("header_visible", header && IsWindowVisible(header));
}

JsonObject list(const Words& words) {
    const HWND box = needControl(words.at(1));
    const int count = static_cast<int>(SendMessageW(box, LB_GETCOUNT, 0, 0));
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        // LB_GETTEXTLEN does not count the terminator that LB_GETTEXT writes, hence the extra
        // character. For "abc" 4 characters are set aside and the resize cuts them back to 3.
        std::wstring item(static_cast<std::size_t>(SendMessageW(box, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        item.resize(static_cast<std::size_t>(
            SendMessageW(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
        items.push_back(toUtf8(item));
    }
    return JsonObject().add("items", items);
}

JsonObject menu(const Words& words) {
    // Posted because a menu item may open a modal dialog. A high word of 0 marks the command as
    // coming from a menu.
    PostMessageW(need(mainWindow(), "main window"), WM_COMMAND, MAKEWPARAM(menuItemId(words.at(1)), 0), 0);
    return JsonObject();
}

// A message box of the program: captioned with its title, owned by its window or by none.
JsonObject message(const Words& words) {
    // The wait goes on until a box has both the caption and some text, so a box still being built
    // is not reported with an empty text.
    const HWND box =
        waitForDialog([](HWND dialog) { return windowText(dialog) == "Quelvano" && showsText(dialog); },
                      milliseconds(words.at(1)));
    if (!box)
        return JsonObject().add("found", false);
    const HWND main = mainWindow();
    // Of several texts that are not empty, the last one is kept.
    std::string text;
    for (const std::string& shown : childTexts(box, "Static"))
        if (!shown.empty())
            text = shown;
    // All is read before the button is pressed, for afterwards the box is gone.
    JsonObject answer;
    answer.add("found", true)
        .add("text", text)
        .add("buttons", childTexts(box, "Button"))
        .add("main", !main                   ? "absent"
                     : IsWindowVisible(main) ? "visible"
                                             : "hidden")
        .add("owned_by_main", main && GetWindow(box, GW_OWNER) == main);
    // The table asks for one argument only, so this second one is optional; without it the box
    // stays open for a later command.
    if (words.size() > 2 && words[2] == "ok")
        pressAndWaitForClose(box, IDOK, 5000);
    return answer;
}

// The text of the folder tree's selected item.
std::string selectedFolder(HWND picker) {
    const HWND tree = FindWindowExW(picker, nullptr, L"SysTreeView32", nullptr);
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // With nothing selected the text is empty, which folderPicker() takes as not yet there when it
    // waits for a named folder.
    if (!item)
        return {};
    constexpr std::size_t kTextChars = 512;
    RemoteMemory memory(tree, sizeof(TVITEMW) + kTextChars * sizeof(wchar_t));
    TVITEMW request{};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = static_cast<wchar_t*>(memory.at(sizeof(TVITEMW)));
    request.cchTextMax = kTextChars;
    memory.write(&request, sizeof request);
    std::wstring text(kTextChars, L'\0');
    if (SendMessageW(tree, TVM_GETITEMW, 0, memory.param()))
        memory.read(text.data(), text.size() * sizeof(wchar_t), sizeof(TVITEMW));
    text.resize(std::min(text.find(L'\0'), text.size()));
    return toUtf8(text);
}

// The system folder browser the window opens for a path field: answered with `path`, or cancelled.
JsonObject folderPicker(const Words& words) {
    const std::string& answer = words.at(2);
    // Told from other dialogs by its make-up: owned by the main window, with a text and a folder
    // tree directly inside it, and without the file-name combo of an open-file dialog.
    const HWND picker = need(waitForDialog(
                                 [](HWND dialog) {
                                     return ownedByMain(dialog) && showsText(dialog) &&
                                            descendantWithId(dialog, kFileNameCombo) == nullptr &&
                                            FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
                                 },
                                 milliseconds(words.at(1))),
                             "folder picker");
    JsonObject report;
    // Taken while the dialog is open; main_enabled tells whether it blocks the main window as a
    // modal dialog does.
    report.add("caption", windowText(picker))
        .add("texts", childTexts(picker, "Static"))
        .add("main_enabled", IsWindowEnabled(mainWindow()) != FALSE);
    if (answer == "cancel") {
        pressAndWaitForClose(picker, IDCANCEL, 5000);
        return report;
    }
    // The terminator is added to the string itself, so that size() covers it and it is copied
    // across with the path.
    const std::string path = utf8ToAnsi(answer) + '\0';
    RemoteMemory memory(picker, path.size());
    memory.write(path.data(), path.size());
    // A dialog still filling its tree can miss the selection; it is asked until it shows the folder.
    const std::string leaf = answer.substr(answer.find_last_of('\\') + 1);
    // The last part of the path is compared with the tree's text: for "C:\Dados\Fotos" that is
    // "Fotos". A path without a backslash is compared whole, as npos + 1 is 0.
    waitUntil(
        [&] {
            // TRUE says that the parameter is a path as text and not an item identifier list.
            SendMessageW(picker, BFFM_SETSELECTIONA, TRUE, memory.param());
            return selectedFolder(picker) == leaf;
        },
        5000);
    // Reported even when the wait ran out, so the caller can see which folder OK is about to
    // accept.
    report.add("selected", selectedFolder(picker));
    pressAndWaitForClose(picker, IDOK, 5000);
    return report;
}

// The open-file dialog the window opens for a program field: answered with `path`, or cancelled.
JsonObject filePicker(const Words& words) {
    const std::string& answer = words.at(2);
    const HWND picker = need(
        waitForDialog([](HWND dialog) { return ownedByMain(dialog) && fileNameField(dialog) != nullptr; },
                      milliseconds(words.at(1))),
        "open-file dialog");
    const HWND field = fileNameField(picker);
    // A dialog without a file-type combo is reported as having 0 types.
    const HWND types = descendantWithId(picker, kFileTypeCombo);
    JsonObject report;
    report.add("caption", windowText(picker))
        .add("file_name", windowText(field))
        .add("file_types", types ? static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0)) : 0)
        .add("main_enabled", IsWindowEnabled(mainWindow()) != FALSE);
    if (answer == "cancel") {
        pressAndWaitForClose(picker, IDCANCEL, 5000);
        return report;
    }
    const std::wstring wide = fromUtf8(answer);
    // Sent before OK is posted, so the dialog reads the new name when it handles the button.
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    pressAndWaitForClose(picker, IDOK, 5000);
    return report;
}

// A pixel of a control as the screen shows it, at (x, y) in the control's client area: the program's
// own window surfaces are not readable from another process, the screen is.
JsonObject pixel(const Words& words) {
    // Starts in the control's client area and is moved to the screen before reading. The control
    // has to be uncovered, or the pixel of whatever lies over it is returned.
    POINT point{std::stoi(words.at(2)), std::stoi(words.at(3))};
    ClientToScreen(needControl(words.at(1)), &point);
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    // GetPixel gives this for a point outside the screen, and its bytes would otherwise pass for
    // white.
    if (colour == CLR_INVALID)
        throw std::runtime_error("the pixel cannot be read");
    return JsonObject()
        .add("red", static_cast<int>(GetRValue(colour)))
        .add("green", static_cast<int>(GetGValue(colour)))
        .add("blue", static_cast<int>(GetBValue(colour)));
}

// The three numbers are red, green and blue, in that order, and can be compared with what pixel()
// returns.
JsonObject systemColours(const Words&) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return JsonObject().add("button_face",
                            std::vector<int>{GetRValue(face), GetGValue(face), GetBValue(face)});
}

JsonObject closeWindow(const Words&) {
    // Posted, as the program may ask a question before it closes; waitClosed() tells when the
    // window is gone.
    PostMessageW(need(mainWindow(), "main window"), WM_CLOSE, 0, 0);
    return JsonObject();
}

JsonObject waitClosed(const Words& words) {
    return JsonObject().add("closed",
                            waitUntil([] { return mainWindow() == nullptr; }, milliseconds(words.at(1))));
}

// The reference for the settings file: the same content through the system's own profile functions.
JsonObject profileWrite(const Words& words) {
    // A full path is needed: the profile functions take a bare file name as one in the Windows
    // folder. The words are turned into the ANSI code page because the A function expects it.
    const std::string file = utf8ToAnsi(words.at(1));
    const bool written =
        WritePrivateProfileStringA(utf8ToAnsi(words.at(2)).c_str(), utf8ToAnsi(words.at(3)).c_str(),
                                   utf8ToAnsi(words.at(4)).c_str(), file.c_str()) != FALSE;
    if (!written)
        throw std::runtime_error("WritePrivateProfileStringA failed");
    return JsonObject();
}

// The balloon of the notification area: a shown tooltip window with the balloon style, of whatever process
// draws the shell's icons. Its text answers WM_GETTEXT; Wine's tooltips do not answer TTM_GETTITLE.
// A window procedure's calling convention, which a lambda does not have in a 32-bit program.
BOOL CALLBACK findShownBalloon(HWND window, LPARAM result) {
    if (className(window) != TOOLTIPS_CLASSA || !IsWindowVisible(window) ||
        !(GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON))
        return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    // Stops the enumeration, so the first balloon found is the one kept.
    return FALSE;
}

HWND shownBalloon() {
    HWND found = nullptr;
    // EnumWindows also returns FALSE when the callback stops it, so the handle tells the outcome
    // and not the return value.
    EnumWindows(&findShownBalloon, reinterpret_cast<LPARAM>(&found));
    return found;
}

JsonObject balloon(const Words& words) {
    HWND shown = nullptr;
    // The condition stores the handle it finds, so the text is read from the very window that
    // ended the wait, with no second search.
    waitUntil([&shown] { return (shown = shownBalloon()) != nullptr; }, milliseconds(words.at(1)));
    if (!shown)
        return JsonObject().add("shown", false);
    return JsonObject().add("shown", true).add("text", windowText(shown));
}

// A box of the program's own, by its caption: each control with its identifier, text, place on the screen
// and, for a check box, whether it is checked.
JsonObject dialog(const Words& words) {
    const std::string caption = words.at(1);
    const HWND box = waitForDialog([&caption](HWND found) { return windowText(found) == caption; },
                                   milliseconds(words.at(2)));
    // An answer and not an error, so a test can also check that no such box appears.
    if (!box)
        return JsonObject().add("found", false);
    std::vector<JsonObject> found;
    for (const HWND child : children(box)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        found.push_back(JsonObject()
                            .add("id", GetDlgCtrlID(child))
                            .add("class", className(child))
                            .add("text", windowText(child))
                            .add("checked", SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED)
                            .add("rect", JsonObject()
                                             .add("left", static_cast<int>(rect.left))
                                             .add("top", static_cast<int>(rect.top))
                                             .add("width", static_cast<int>(rect.right - rect.left))
                                             .add("height", static_cast<int>(rect.bottom - rect.top))));
    }
    return JsonObject().add("found", true).add("controls", found);
}

// A task in the root folder of Task Scheduler, as its COM interface gives it to any program.
JsonObject task(const Words& words) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ITaskService* service = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                reinterpret_cast<void**>(&service))))
        throw std::runtime_error("Task Scheduler cannot be reached");
    // Empty variants make Connect use the local computer and the current user.
    VARIANT none;
    VariantInit(&none);
    ITaskFolder* folder = nullptr;
    IRegisteredTask* registered = nullptr;
    ITaskDefinition* definition = nullptr;
    ITaskSettings* settings = nullptr;
    // The interface takes BSTRs, which carry their length in front of the text, so a plain wide
    // string will not do.
    BSTR root = SysAllocString(L"\\");
    BSTR name = SysAllocString(fromUtf8(words.at(1)).c_str());
    JsonObject answer;
    // Each step needs the pointer the one before it gave, and the chain stops at the first
    // failure. A task that is not there and a service that does not connect therefore both answer
    // exists false.
    if (SUCCEEDED(service->Connect(none, none, none, none)) && SUCCEEDED(service->GetFolder(root, &folder)) &&
        SUCCEEDED(folder->GetTask(name, &registered)) && SUCCEEDED(registered->get_Definition(&definition)) &&
        SUCCEEDED(definition->get_Settings(&settings))) {
        // A getter that fails leaves the starting value. Each one is the opposite of what
        // WinTaskSchedulerTest expects of the program's task, so a failure does not look like the
        // right setting.
        VARIANT_BOOL startWhenAvailable = VARIANT_FALSE;
        VARIANT_BOOL disallowOnBatteries = VARIANT_TRUE;
        VARIANT_BOOL stopOnBatteries = VARIANT_TRUE;
        settings->get_StartWhenAvailable(&startWhenAvailable);
        settings->get_DisallowStartIfOnBatteries(&disallowOnBatteries);
        settings->get_StopIfGoingOnBatteries(&stopOnBatteries);
        answer.add("exists", true)
            .add("start_when_available", startWhenAvailable != VARIANT_FALSE)
            .add("disallow_start_on_batteries", disallowOnBatteries != VARIANT_FALSE)
            .add("stop_on_batteries", stopOnBatteries != VARIANT_FALSE);
    } else {
        answer.add("exists", false);
    }
    SysFreeString(name);
    SysFreeString(root);
    // Pointers the chain did not reach are still null and are skipped. The service, from which the
    // others came, is released last.
    for (IUnknown* held : {static_cast<IUnknown*>(settings), static_cast<IUnknown*>(definition),
                           static_cast<IUnknown*>(registered), static_cast<IUnknown*>(folder),
                           static_cast<IUnknown*>(service)})
        if (held)
            held->Release();
    return answer;
}

struct Command {
    // The least number of words after the name. Further ones are passed on, which is how the
    // optional "ok" of message reaches its handler. It must cover every index the handler reads
    // without checking.
    std::size_t arguments;
    const char* usage;
    std::function<JsonObject(const Words&)> run;
};

// Built on the first call and kept. A map orders its keys, so commandUsage() lists the commands
// alphabetically and not in the order written here.
const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table{
        {"wait-window", {1, "MS", waitWindow}},
        {"window", {0, "", window}},
        {"controls", {0, "", controls}},
        {"text", {1, "NAME", text}},
        {"set-text", {2, "NAME TEXT", setText}},
        {"click", {1, "NAME", click}},
        {"double-click", {1, "NAME", doubleClick}},
        {"check", {1, "NAME", checkState}},
        {"tab", {1, "INDEX", tab}},
        {"tab-rect", {1, "INDEX", tabRect}},
        {"tab-display", {0, "", tabDisplay}},
        {"tabs", {0, "", tabTexts}},
        {"screen-rect", {1, "NAME", screenRect}},
        {"grid", {0, "", grid}},
        {"list", {1, "NAME", list}},
        {"menu", {1, "ITEM", menu}},
        {"message", {1, "MS [ok]", message}},
        {"folder-picker", {2, "MS PATH|cancel", folderPicker}},
        {"file-picker", {2, "MS PATH|cancel", filePicker}},
        {"pixel", {3, "NAME X Y", pixel}},
        {"system-colours", {0, "", systemColours}},
        {"close", {0, "", closeWindow}},
        {"wait-closed", {1, "MS", waitClosed}},
        {"profile-write", {4, "FILE SECTION KEY VALUE", profileWrite}},
        {"balloon", {1, "MS", balloon}},
        {"dialog", {2, "CAPTION MS", dialog}},
        {"task", {1, "NAME", task}},
    };
    return table;
}

} // namespace

JsonObject runCommand(const Words& words) {
    // Checked first, because front() needs a word and size() - 1 would wrap round to a huge
    // number.
    if (words.empty())
        throw std::runtime_error("no command");
    const auto found = commands().find(words.front());
    if (found == commands().end())
        throw std::runtime_error("unknown command " + words.front());
    // "dialog Sobre" has two words, so 1 is compared with the 2 required, and the error reads
    // "usage: dialog CAPTION MS".
    if (words.size() - 1 < found->second.arguments)
        throw std::runtime_error("usage: " + words.front() + ' ' + found->second.usage);
    return found->second.run(words);
}

std::string commandUsage() {
    std::string usage;
    for (const auto& [name, command] : commands())
        usage += "  " + name + (*command.usage ? " " : "") + command.usage + '\n';
    return usage;
}

} // namespace quelvano::driver
