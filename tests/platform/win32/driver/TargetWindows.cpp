/*
 * Finds the program's windows from outside its process and reads their text, class and position.
 * Controls are looked up by the identifier that controlId gives for a table name, dialogs by a
 * caller's predicate over the visible top-level windows. The waiting functions poll these lookups
 * through waitUntil, and nothing is cached, so each call sees the windows as they are at that
 * moment.
 */
#include "TargetWindows.h"

#include "WideText.h"
#include "ui/ControlTable.h"

namespace quelvano::driver {
namespace {

// Limits each text message separately, so windowText can wait for up to twice this long.
constexpr UINT kAnswerMs = 5000;

struct ControlSearch {
    int id;
    HWND found;
};

// Callbacks are named functions, not lambdas: 32-bit Windows calls them with its own convention.
BOOL CALLBACK matchControlId(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ControlSearch*>(param);
    if (GetDlgCtrlID(window) != search->id)
        return TRUE;
    // Returning FALSE ends the enumeration, so the first window with the identifier wins.
    search->found = window;
    return FALSE;
}

struct DialogSearch {
    const std::function<bool(HWND)>* matches;
    std::vector<HWND> found;
};

BOOL CALLBACK matchDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    // The caller's predicate runs last, so it sees only visible windows of the dialog class.
    if (IsWindowVisible(window) && className(window) == "#32770" && (*search->matches)(window))
        search->found.push_back(window);
    return TRUE;
}

} // namespace

HWND mainWindow() {
    return FindWindowW(L"TForm1", nullptr);
}

bool waitUntil(const std::function<bool()>& check, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // The check comes before the deadline test, so it runs at least once even with a timeout of 0.
    // The time spent inside check is not cut short, so a slow one can overrun the deadline.
    while (!check()) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(20);
    }
    return true;
}

HWND waitForMainWindow(DWORD timeoutMs) {
    HWND found = nullptr;
    waitUntil(
        [&found] {
            found = mainWindow();
            return found && IsWindowVisible(found);
        },
        timeoutMs);
    // After a timeout, found may still hold a window that exists but is hidden, so visibility is
    // tested again.
    return found && IsWindowVisible(found) ? found : nullptr;
}

HWND control(std::string_view name) {
    const HWND main = mainWindow();
    if (!main)
        return nullptr;
    ControlSearch search{controlId(name), nullptr};
    // EnumChildWindows also visits nested descendants, so controls inside panels or tab pages are
    // found.
    EnumChildWindows(main, matchControlId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string parentName(HWND window) {
    const HWND parent = GetParent(window);
    if (parent == mainWindow())
        return "";
    const int id = GetDlgCtrlID(parent);
    // Looks the name up in reverse, by computing each table entry's identifier until one equals
    // the parent's.
    for (const ControlDesign& design : kControlTable)
        if (controlId(design.name) == id)
            return std::string(design.name);
    return "?";
}

std::string windowText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &length))
        return {};
    // WM_GETTEXT counts the terminator in its buffer size: a length of 3 needs 4 characters. The
    // resize below then trims to what was copied, which is nothing if the message timed out.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kAnswerMs, &copied);
    text.resize(copied);
    return toUtf8(text);
}

std::string className(HWND window) {
    wchar_t name[256];
    const int length = GetClassNameW(window, name, 256);
    return toUtf8(std::wstring_view(name, static_cast<std::size_t>(length > 0 ? length : 0)));
}

RECT rectInParent(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // The RECT is passed as two points, its top left and bottom right corners, hence the count of
    // 2.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::vector<HWND> dialogs(const std::function<bool(HWND)>& matches) {
    // The search keeps only a pointer to matches, which is enough because EnumWindows returns
    // after its last callback.
    DialogSearch search{&matches, {}};
    EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForDialog(const std::function<bool(HWND)>& matches, DWORD timeoutMs) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            const std::vector<HWND> all = dialogs(matches);
            found = all.empty() ? nullptr : all.front();
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

std::vector<HWND> children(HWND window) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        found.push_back(child);
    return found;
}

} // namespace quelvano::driver
