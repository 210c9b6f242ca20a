// The real Windows window over fake seams, found and driven as another program would: by identifier,
// with messages.
#include "WindowsTestSupport.h"
#include "run/engine/JobRecords.h"
#include "run/seams/ProcessStarter.h"
#include "run/seams/Scheduler.h"
#include "support/DesignedControls.h"
#include "support/FakeSystem.h"
#include "support/MemorySettingsFile.h"
#include "support/RecordingPrompter.h"
#include "support/RunFakes.h"
#include "ui/ControlTable.h"
#include "ui/win32/AnsiText.h"
#include "ui/win32/RemoteBox.h"
#include "ui/win32/ScheduleBox.h"
#include "ui/win32/Win32Pickers.h"
#include "ui/win32/unt_principal.h"

#include <algorithm>
#include <commctrl.h>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <objbase.h>
#include <string>
#include <thread>
#include <vector>

namespace quelvano {
namespace {

using namespace wintest;

// Answers the pickers from a prepared list, without opening a dialog, and records what each call
// was given.
class FakePickers : public Win32Pickers {
public:
    std::optional<std::wstring> pickFolder(HWND /*owner*/, const std::string& instruction) override {
        instructions.push_back(instruction);
        return next();
    }
    std::optional<std::wstring> pickFile(HWND /*owner*/, const std::string& startFile) override {
        startFiles.push_back(startFile);
        return next();
    }

    // Used from the front, one for each call of either picker. The tests also watch its size to
    // see that a picker has been called.
    std::deque<std::optional<std::wstring>> answers;
    std::vector<std::string> instructions;
    std::vector<std::string> startFiles;

private:
    // An empty queue gives no path, just as a stored nullopt does, so an unexpected call changes
    // nothing.
    std::optional<std::wstring> next() {
        if (answers.empty())
            return std::nullopt;
        std::optional<std::wstring> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Starts no process. The end is reported inside start itself, so a command that runs a job gets
// its outcome before start returns.
class NoTerminals : public ProcessStarter {
public:
    void start(const std::string&, const JobCommand&, std::function<void(ProcessOutcome)> onEnd) override {
        // The first value, false, marks the failure, and kNoTerminalSet goes along as its reason.
        onEnd(ProcessOutcome{false, 0, kNoTerminalSet});
    }
};

// The jobs lie on different drives, C: and D:, so a test can tell by the path which row was used.
constexpr const char* kTwoJobs = "[MAIN]\r\nrsyncpath=/cygdrive/C/cygwin/bin/rsync.exe\r\n"
                                 "minttypath=C:\\cygwin\\bin\\mintty.exe\r\n[JOBS]\r\njobscount=2\r\n"
                                 "jobsrc1=/cygdrive/C/Dados\r\njobdest1=/cygdrive/E/Copia/\r\n"
                                 "jobsrc2=/cygdrive/D/Fotos\r\njobdest2=/cygdrive/E/Fotos/\r\n";

// A named function, not a lambda: 32-bit Windows calls it with its own calling convention.
BOOL CALLBACK addById(HWND child, LPARAM into) {
    // emplace keeps the first control when an identifier occurs twice. TRUE asks Windows to go on
    // to the next child.
    reinterpret_cast<std::map<int, HWND>*>(into)->emplace(GetDlgCtrlID(child), child);
    return TRUE;
}

// Every control that lies somewhere under the window, by identifier, as a driver finds them.
std::map<int, HWND> controlsById(HWND window) {
    // EnumChildWindows also visits the children of children, so controls inside tab sheets and
    // group boxes are found. The map is a snapshot of the handles at this moment.
    std::map<int, HWND> found;
    EnumChildWindows(window, addById, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring textOf(HWND control) {
    // One more character than the length, for the closing null that GetWindowTextW writes.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    // The reported length may be larger than the text, so the string is cut to the number of
    // characters really copied.
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Each job's last good outcome as a test sets it.
class MemoryRecords : public JobRecords {
public:
    // Looked up by the source alone, the destination being ignored: two jobs with the same source
    // would share one outcome.
    std::optional<LocalDateTime> lastCheckedOut(const std::string& source, const std::string&) override {
        const auto found = checkedOut.find(source);
        return found == checkedOut.end() ? std::nullopt : std::optional(found->second);
    }
    void keepCheckedOut(const std::string& source, const std::string&, const LocalDateTime& when) override {
        checkedOut[source] = when;
    }
    // This tells the window whether a missing record means anything: with an empty map it cannot
    // say that a job was never checked out.
    bool keepsAnything() override { return !checkedOut.empty(); }
    // These tests have no unattended run to tell of, so none is ever returned and none is kept.
    std::optional<UnattendedOutcome> lastUnattendedRun() override { return std::nullopt; }
    void keepUnattendedRun(const UnattendedOutcome&) override {}

    std::map<std::string, LocalDateTime> checkedOut;
};

// A schedule as the box puts it in place, kept in memory.
class MemoryScheduler : public Scheduler {
public:
    // Empty until the box installs a schedule. Neither install nor uninstall refuses here, hence
    // their empty strings.
    std::optional<Schedule> installed() override { return inPlace; }
    std::string install(const Schedule& schedule) override {
        inPlace = schedule;
        return {};
    }
    std::string uninstall() override {
        inPlace.reset();
        return {};
    }
    std::string place() override { return "Agendador de Tarefas (quelvano-0)"; }

    std::optional<Schedule> inPlace;
};

// A control as it paints itself, read back from a bitmap.
class PaintedControl {
public:
    // The handles are made in the order in which the members are declared: the memory context
    // needs the control's own context first.
    explicit PaintedControl(HWND control)
        : m_control(control)
        , m_screen(GetDC(control))
        , m_memory(CreateCompatibleDC(m_screen)) {
        GetClientRect(control, &m_client);
        // Made to match the control's context, not the memory one: a new memory context holds a
        // one-colour bitmap, and a bitmap matching it would lose the colours.
        m_bitmap = CreateCompatibleBitmap(m_screen, m_client.right, m_client.bottom);
        m_previous = SelectObject(m_memory, m_bitmap);
        // Asks the control to draw its background and client area into the bitmap, so the result
        // does not depend on what covers the window on the screen.
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_memory),
                     PRF_CLIENT | PRF_ERASEBKGND);
    }
    ~PaintedControl() {
        // A bitmap cannot be deleted while it is selected, so the first one goes back in before
        // the handles are released.
        SelectObject(m_memory, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_memory);
        ReleaseDC(m_control, m_screen);
    }
    // A copy would release the same handles a second time.
    PaintedControl(const PaintedControl&) = delete;
    PaintedControl& operator=(const PaintedControl&) = delete;

    // In client coordinates. GetPixel answers CLR_INVALID outside the bitmap, which equals none of
    // the colours tested.
    COLORREF at(int x, int y) const { return GetPixel(m_memory, x, y); }
    const RECT& client() const { return m_client; }
    HDC screen() const { return m_screen; }

private:
    HWND m_control;
    HDC m_screen;
    HDC m_memory;
    RECT m_client{};
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// Every test gets its own window over fakes held by the fixture. A test sets up the fakes, calls
// startForm, and then works on the window with messages sent straight to it.
class MainWindowTest : public ::testing::Test {
protected:
    // Paired with the CoUninitialize in TearDown, which comes after the window is gone.
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override {
        // The window goes first, while COM and the fakes it refers to are still there.
        m_form.reset();
        // A window closed by its own road asks the thread to end; the next test starts afresh.
        MSG left{};
        while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {
        }
        CoUninitialize();
    }

    // Without settings the settings file has no bytes, and without a scheduler the window gets a
    // null one. A test may call this again to start a new window over the same fakes.
    void startForm(std::optional<std::string> settings = std::nullopt, Scheduler* scheduler = nullptr) {
        m_settings.bytes = std::move(settings);
        RunSeams run = m_fakes.seams();
        run.records = &m_records;
        m_form = std::make_unique<TForm1>(
            FormSeams{.run = run, .settingsFile = m_settings, .scheduler = scheduler}, m_pickers);
        // The handles belong to this one window, so the map is built anew at each start.
        m_controls = controlsById(m_form->handle());
    }

    // at() throws for a control that was not there when the window started, which fails the test.
    HWND found(std::string_view name) { return m_controls.at(controlId(name)); }
    // SendMessageW returns once the message has been handled, so its effects can be checked on the
    // next line.
    LRESULT send(std::string_view name, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(found(name), message, wParam, lParam);
    }
    // What Windows sends for a chosen menu item: the identifier in the low word and no control
    // handle.
    void command(std::string_view menuItem) {
        SendMessageW(m_form->handle(), WM_COMMAND, static_cast<WPARAM>(menuItemId(menuItem)), 0);
    }

    // Declared before m_form, which works on these objects, so a test can change them while the
    // window is open.
    FakePickers m_pickers;
    test::MemorySettingsFile m_settings;
    test::RunFakesWith<NoTerminals> m_fakes;
    MemoryRecords m_records;
    std::unique_ptr<TForm1> m_form;
    std::map<int, HWND> m_controls;
};

TEST_F(MainWindowTest, IsAToolWindowWithTheFirstVersionsCaptionPlaceAndClientArea) {
    startForm();
    const HWND window = m_form->handle();
    // The search needs the class name and the caption to match in full, as they must for a program
    // that looks the window up.
    EXPECT_EQ(FindWindowA("TForm1", "Quelvano - v1.0.0.5"), window);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_SYSMENU);
    // Without these bits the window can be neither resized nor minimised nor maximised.
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    // The outer rectangle is in screen coordinates. A client rectangle starts at 0,0, so its right
    // and bottom are the width and height.
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    EXPECT_EQ(outer.left, 208);
    EXPECT_EQ(outer.top, 115);
    EXPECT_EQ(client.right, 679);
    EXPECT_EQ(client.bottom, 431);

    const HMENU menu = GetMenu(window);
    ASSERT_TRUE(menu);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    for (int item = 0; item < 2; ++item)
        EXPECT_FALSE(GetSubMenu(menu, item)) << "the menu bar's items are commands";
    char text[32] = {};
    GetMenuStringA(menu, static_cast<UINT>(menuItemId("Sobre1")), text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Sobre");
    GetMenuStringA(menu, static_cast<UINT>(menuItemId("Sair1")), text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Sair");
}

TEST_F(MainWindowTest, EveryControlHasItsIdentifierParentPlaceTextAndFont) {
    startForm();
    for (const test::DesignedControl& placed : test::kDesignedControls) {
        SCOPED_TRACE(placed.name);
        ASSERT_TRUE(m_controls.contains(controlId(placed.name)));
        const HWND control = found(placed.name);
        const HWND parent = GetParent(control);
        // An empty parent name in the table means that the control lies directly in the window.
        if (*placed.parent)
            EXPECT_EQ(parent, found(placed.parent));
        else
            EXPECT_EQ(parent, m_form->handle());

        RECT bounds{};
        GetWindowRect(control, &bounds);
        // Turns the screen rectangle into the parent's client coordinates, in which the table
        // gives its places. The 2 counts the rectangle's two corners.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bounds), 2);
        EXPECT_EQ(bounds.left, placed.left);
        EXPECT_EQ(bounds.top, placed.top);
        char text[64] = {};
        GetWindowTextA(control, text, sizeof text);
        EXPECT_STREQ(text, placed.text);
        if (placed.kind == test::DesignedKind::Label) {
            // A label is as wide as its caption in its own font, so that none is cut.
            const HDC context = GetDC(control);
            // Text is measured in the font selected into the context, so the label's own font has
            // to go in first; the old one is put back before the context is released.
            const HGDIOBJ previous =
                SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
            SIZE caption{};
            GetTextExtentPoint32A(context, text, static_cast<int>(std::strlen(text)), &caption);
            SelectObject(context, previous);
            ReleaseDC(control, context);
            EXPECT_EQ(bounds.right - bounds.left, caption.cx);
            // The table's height is the least a label may have, since its width too follows the
            // font and not the table.
            EXPECT_GE(bounds.bottom - bounds.top, placed.height);
        } else {
            EXPECT_EQ(bounds.right - bounds.left, placed.width);
            EXPECT_EQ(bounds.bottom - bounds.top, placed.height);
        }

        if (std::string_view(placed.name) == "Image1")
            continue; // a picture draws no text
        LOGFONTW font{};
        ASSERT_TRUE(
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font));
        // A negative height is the height of the characters in pixels; a positive one would count
        // the whole cell.
        EXPECT_EQ(font.lfHeight, -11);
        EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
    }
}

TEST_F(MainWindowTest, TheTabsShowTheirSheetsAndTheFirstIsActive) {
    startForm();
    // The control's name and the tab's title are separate things: the third sheet is named
    // "Options" and titled "Configurações".
    const char* sheets[] = {"Sincronismo", "Trabalhos", "Options"};
    const char* titles[] = {"Sincronismo", "Trabalhos", "Configurações"};
    EXPECT_EQ(send("PageControl1", TCM_GETITEMCOUNT), 3);
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(sheets[tab]);
        EXPECT_EQ(GetParent(found(sheets[tab])), found("PageControl1"));
        char title[32] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // The tab control writes the title into this buffer, so both the pointer and the size must
        // be set before the message.
        item.pszText = title;
        item.cchTextMax = sizeof title;
        send("PageControl1", TCM_GETITEMA, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(title, titles[tab]);
    }
    // Looks at the sheet's own style bit. IsWindowVisible would also ask whether each of its
    // parents is shown.
    const auto visible = [&](const char* sheet) {
        return (GetWindowLongPtrW(found(sheet), GWL_STYLE) & WS_VISIBLE) != 0;
    };
    EXPECT_EQ(send("PageControl1", TCM_GETCURSEL), 0);
    EXPECT_TRUE(visible("Sincronismo"));
    EXPECT_FALSE(visible("Trabalhos"));

    // Two ways to change the tab from outside. TCM_SETCURFOCUS makes the tab control report the
    // change; TCM_SETCURSEL does not, and the sheets must follow all the same.
    send("PageControl1", TCM_SETCURFOCUS, 2);
    EXPECT_FALSE(visible("Sincronismo"));
    EXPECT_TRUE(visible("Options"));
    send("PageControl1", TCM_SETCURSEL, 1);
    EXPECT_TRUE(visible("Trabalhos"));
    EXPECT_FALSE(visible("Options"));
}

// Goes through EnumWindows as its data: `owner` is what to look for, `tips` takes the result and
// stays null when nothing matches.
struct TooltipSearch {
    HWND owner;
    HWND tips;
};

// A tooltip is a top-level window tied to its owner, not a child, so the search for child controls
// does not reach it. Owner and class must both match.
BOOL CALLBACK findOwnedTooltip(HWND window, LPARAM data) {
    auto* look = reinterpret_cast<TooltipSearch*>(data);
    char windowClass[32] = {};
    GetClassNameA(window, windowClass, sizeof windowClass);
    if (GetWindow(window, GW_OWNER) != look->owner || std::string(windowClass) != TOOLTIPS_CLASSA)
        return TRUE;
    look->tips = window;
    // FALSE ends the enumeration at the first match.
    return FALSE;
}

// Each picker field says how it is used where the pointer rests on it, as the Qt window's fields do.
TEST_F(MainWindowTest, ThePickerFieldsShowHowToChooseWhereThePointerRests) {
    startForm();
    TooltipSearch search{m_form->handle(), nullptr};
    EnumWindows(&findOwnedTooltip, reinterpret_cast<LPARAM>(&search));
    ASSERT_TRUE(search.tips) << "the window owns no tooltip";

    std::map<HWND, std::wstring> hints;
    const auto count = static_cast<UINT>(SendMessageW(search.tips, TTM_GETTOOLCOUNT, 0, 0));
    for (UINT index = 0; index < count; ++index) {
        wchar_t text[80] = {};
        TTTOOLINFOW tool{};
        // The control tells the versions of this structure apart by its size, so the size must be
        // set before the message.
        tool.cbSize = sizeof tool;
        tool.lpszText = text;
        ASSERT_TRUE(SendMessageW(search.tips, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool)));
        // The tool's identifier is the handle of the field that it belongs to, which lets the
        // hints be matched with the controls.
        hints[reinterpret_cast<HWND>(tool.uId)] = text;
    }
    std::map<HWND, std::wstring> expected;
    for (const char* field : {"EditFonte", "EditDestino", "EditRsync", "EditMintty"})
        expected[found(field)] = L"Clique duas vezes para escolher";
    // Comparing whole maps also shows that no other control has a hint.
    EXPECT_EQ(hints, expected);
}

// The title row and the label column are the grid's fixed cells: in the button face colour, and a click
// or the keyboard never selects the title row.
TEST_F(MainWindowTest, TheGridsTitleRowAndLabelColumnAreShadedAndCannotBeSelected) {
    startForm(kTwoJobs);
    const HWND grid = found("StringGrid1");
    const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
    // Row 2, because the grid starts on row 1: if the title row's click moved the selection back
    // there, the checks would show it.
    ListView_SetItemState(grid, 2, state, state);
    ASSERT_EQ(ListView_GetNextItem(grid, -1, LVNI_SELECTED), 2);

    RECT title{};
    ListView_GetItemRect(grid, 0, &title, LVIR_BOUNDS);
    // x = 200 lies past the label column's 64 pixels, so this click tests the title row alone.
    const LPARAM onTitle = MAKELPARAM(200, (title.top + title.bottom) / 2);
    send("StringGrid1", WM_LBUTTONDOWN, MK_LBUTTON, onTitle);
    send("StringGrid1", WM_LBUTTONUP, 0, onTitle);
    EXPECT_EQ(ListView_GetNextItem(grid, -1, LVNI_SELECTED), 2);
    // Selecting the title row by message must fail as well, not just by the mouse.
    ListView_SetItemState(grid, 0, state, state);
    EXPECT_EQ(ListView_GetNextItem(grid, -1, LVNI_SELECTED), 2);
    // The keys stop at the first job, as at a fixed row.
    for (const WPARAM key : {VK_UP, VK_UP, VK_HOME, VK_PRIOR}) {
        // From row 2 the first Up reaches row 1; the second Up, Home and Page Up must all leave it
        // there.
        send("StringGrid1", WM_KEYDOWN, key);
        send("StringGrid1", WM_KEYUP, key);
        EXPECT_EQ(ListView_GetNextItem(grid, -1, LVNI_SELECTED), 1) << "after the key " << key;
    }
    // Back to row 2, so that the colours below are read with a job selected and row 1 plain.
    ListView_SetItemState(grid, 2, state, state);

    const PaintedControl painted(grid);
    const RECT& client = painted.client();
    auto colourAt = [&](int row, int column) {
        RECT cell{};
        ListView_GetSubItemRect(grid, row, column, LVIR_BOUNDS, &cell);
        // Near the cell's right end, past its text and inside its grid lines.
        const LONG right = column == 0 ? 64 : std::min(cell.right, client.right);
        return painted.at(right - 6, (cell.top + cell.bottom) / 2);
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(colourAt(0, 0), face);
    EXPECT_EQ(colourAt(0, 1), face);
    EXPECT_EQ(colourAt(0, 2), face);
    EXPECT_EQ(colourAt(1, 0), face);
    EXPECT_EQ(colourAt(2, 0), face) << "the selected row's label";
    // An ordinary cell has the window colour, which shows that the shading is not spread over the
    // whole grid.
    EXPECT_EQ(colourAt(1, 1), GetSysColor(COLOR_WINDOW));

    // "Cronograma" is drawn whole in its 64 pixels, 2 pixels in, as a Windows string grid draws a cell; the
    // list view's own margins would end it in "...". The reference is the system's own drawing of it.
    RECT inside{2, title.top + 1, 62, title.bottom - 2};
    const HDC reference = CreateCompatibleDC(painted.screen());
    // As large as the grid's client area, so a pixel has the same x and y in both pictures.
    const HBITMAP referenceBitmap = CreateCompatibleBitmap(painted.screen(), client.right, client.bottom);
    const HGDIOBJ referencePrevious = SelectObject(reference, referenceBitmap);
    const HGDIOBJ referenceFont =
        SelectObject(reference, reinterpret_cast<HFONT>(SendMessageW(grid, WM_GETFONT, 0, 0)));
    // One pixel short of the column's width and of the row's height, where the grid lines run.
    RECT cell{title.left, title.top, title.left + 63, title.bottom - 1};
    FillRect(reference, &cell, GetSysColorBrush(COLOR_BTNFACE));
    // Leaves the face colour behind the letters; an opaque background would be painted over it.
    SetBkMode(reference, TRANSPARENT);
    SetTextColor(reference, GetSysColor(COLOR_BTNTEXT));
    cell.left += 2;
    DrawTextW(reference, L"Cronograma", -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    int differing = 0;
    // Every pixel must be equal. A shortened text, or one moved by a single pixel, gives a count
    // above zero.
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x)
            differing += painted.at(x, y) != GetPixel(reference, x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the title cell is not \"Cronograma\" drawn whole";
    // The first font and bitmap go back in before the bitmap and the context are deleted.
    SelectObject(reference, referenceFont);
    SelectObject(reference, referencePrevious);
    DeleteObject(referenceBitmap);
    DeleteDC(reference);
}

// Twenty jobs fill the grid past its height and its columns past its width: once it is scrolled, the title
// row stays at the top and the label column at the left, shaded, and a click on them selects nothing.
TEST_F(MainWindowTest, TheGridsFixedCellsStayInPlaceWhenItScrolls) {
    std::string settings =
        "[MAIN]\r\nrsyncpath=/cygdrive/C/cygwin/bin/rsync.exe\r\n[JOBS]\r\njobscount=20\r\n";
    // The jobs are numbered from 1, as the settings' keys are, so grid row n holds job n.
    for (int job = 1; job <= 20; ++job)
        settings += "jobsrc" + std::to_string(job) + "=/cygdrive/C/Dados" + std::to_string(job) +
                    "\r\njobdest" + std::to_string(job) + "=/cygdrive/E/Copia" + std::to_string(job) +
                    "/\r\n";
    startForm(settings);
    const HWND grid = found("StringGrid1");
    // Shown without becoming the active window, and then with the grid's sheet in front, so that a
    // visible grid is scrolled.
    ShowWindow(m_form->handle(), SW_SHOWNOACTIVATE);
    send("PageControl1", TCM_SETCURSEL, 1);
    const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
    // Row 12 is the mark for the clicks below: as long as they select nothing, it stays the
    // answer.
    ListView_SetItemState(grid, 12, state, state);

    RECT title{};
    ListView_GetItemRect(grid, 0, &title, LVIR_BOUNDS);
    // Taken before scrolling, because the title row is afterwards looked for at the top of the
    // client area by this height.
    const int rowHeight = title.bottom - title.top;
    send("StringGrid1", WM_VSCROLL, SB_PAGEDOWN);
    send("StringGrid1", WM_HSCROLL, SB_PAGERIGHT);
    ListView_GetItemRect(grid, 0, &title, LVIR_BOUNDS);
    // The list view itself now places row 0 outside the client area; without that, the colours
    // below would prove nothing.
    ASSERT_LT(title.top, 0) << "the grid did not scroll down";
    ASSERT_LT(title.left, 0) << "the grid did not scroll right";

    const PaintedControl painted(grid);
    const RECT& client = painted.client();
    // A row's cells in the second column, where the list view now puts them.
    const int top = ListView_GetTopIndex(grid);
    RECT lower{};
    // Two rows below the first visible one, so that the title row held at the top does not cover
    // it.
    ListView_GetSubItemRect(grid, top + 2, 1, LVIR_BOUNDS, &lower);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Counted from the top of the client area and not from row 0's rectangle, which has scrolled
    // away.
    const int middleOfTitle = rowHeight / 2;
    const int middleOfLower = (lower.top + lower.bottom) / 2;
    EXPECT_EQ(painted.at(client.right - 6, middleOfTitle), face) << "the title row scrolled away";
    // x = 58 is 6 pixels inside the right edge of the 64-pixel label column.
    EXPECT_EQ(painted.at(58, middleOfLower), face) << "the label column scrolled away";
    EXPECT_EQ(painted.at(58, middleOfTitle), face) << "the first title cell scrolled away";
    EXPECT_EQ(painted.at(client.right - 6, middleOfLower), GetSysColor(COLOR_WINDOW));
    // The first title cell shows its text ("Cronograma") where it stays: some of its pixels are not the face.
    int lettered = 0;
    for (int y = 1; y < rowHeight - 2; ++y)
        for (int x = 2; x < 60; ++x)
            lettered += painted.at(x, y) != face ? 1 : 0;
    EXPECT_GT(lettered, 20);

    // Gives the row selected after the click. The selection carries over from one click to the
    // next, so the third check must come last.
    const auto click = [&](int x, int y) {
        send("StringGrid1", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        send("StringGrid1", WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        return ListView_GetNextItem(grid, -1, LVNI_SELECTED);
    };
    EXPECT_EQ(click(200, middleOfTitle), 12) << "a click on the title row";
    EXPECT_EQ(click(20, middleOfLower), 12) << "a click on the label column";
    EXPECT_EQ(click(200, middleOfLower), top + 2) << "a click on a job's cells";

    // Home goes to the first job, shown below the title row rather than under it.
    send("StringGrid1", WM_KEYDOWN, VK_HOME);
    send("StringGrid1", WM_KEYUP, VK_HOME);
    ASSERT_EQ(ListView_GetNextItem(grid, -1, LVNI_SELECTED), 1);
    RECT first{};
    ListView_GetItemRect(grid, 1, &first, LVIR_BOUNDS);
    ListView_GetItemRect(grid, 0, &title, LVIR_BOUNDS);
    // The list view counts row 1 as visible at the very top, but the title row is drawn there, so
    // the job must start at least one row height down.
    EXPECT_GE(first.top, title.bottom - title.top) << "the first job lies under the title row";
}

// Walks down from GroupBox3 through its lower siblings. Meeting the banner passes the test;
// reaching the end means that it lies above, or is no sibling.
TEST_F(MainWindowTest, GroupBox3LiesOverTheBanner) {
    startForm();
    // Later in the stacking order of siblings means lower.
    for (HWND sibling = GetWindow(found("GroupBox3"), GW_HWNDNEXT); sibling;
         sibling = GetWindow(sibling, GW_HWNDNEXT))
        if (sibling == found("Image1"))
            return;
    ADD_FAILURE() << "the banner lies over GroupBox3";
}

TEST_F(MainWindowTest, TheGridHasTheTitleRowThenTheJobsInTheTablesColumnsAndRows) {
    startForm(kTwoJobs);
    const HWND grid = found("StringGrid1");
    EXPECT_EQ(ListView_GetItemCount(grid), 3);
    // Together 745 pixels, wider than the whole window's 679, so the grid scrolls sideways.
    const int widths[] = {64, 320, 361};
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(ListView_GetColumnWidth(grid, column), widths[column]);
    RECT row{};
    ASSERT_TRUE(ListView_GetItemRect(grid, 0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.bottom - row.top, 24);

    const char* expected[3][3] = {{"Cronograma", "Fonte", "Destino"},
                                  {"Tarefa1", "/cygdrive/C/Dados", "/cygdrive/E/Copia/"},
                                  {"Tarefa2", "/cygdrive/D/Fotos", "/cygdrive/E/Fotos/"}};
    for (int item = 0; item < 3; ++item)
        for (int column = 0; column < 3; ++column) {
            char text[64] = {};
            LVITEMA cell{};
            cell.iSubItem = column;
            cell.pszText = text;
            cell.cchTextMax = sizeof text;
            // Asks for ANSI text by name, since the list view macros follow the build's character
            // setting.
            SendMessageA(grid, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
            EXPECT_STREQ(text, expected[item][column]);
        }
    // Row 0 is the title row, so the first job is row 1.
    EXPECT_EQ(ListView_GetNextItem(grid, -1, LVNI_SELECTED), 1) << "the grid starts on the first job row";
    EXPECT_EQ(send("ListBoxExclude", LB_GETITEMHEIGHT), 13);
}

// Gives an empty text when the clipboard cannot be opened or holds no text, so the caller's checks
// fail instead of the read.
std::wstring clipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The memory belongs to the clipboard: it is locked while it is copied and must not be
        // freed here.
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// The list view asks its owner for a row's tip as the pointer rests on it.
TEST_F(MainWindowTest, AJobRowsTipTellsItsLastGoodOutcome) {
    // Set before the start. The second job gets no record, but as this one exists its tip can say
    // that nothing was checked out.
    m_records.checkedOut["/cygdrive/C/Dados"] = {2024, 1, 5, 2, 30, 0};
    startForm(kTwoJobs);
    const auto tip = [this](int row) {
        // Filled with a text beforehand, so that a handler which leaves the buffer alone is
        // noticed.
        wchar_t text[256] = L"Tarefa";
        NMLVGETINFOTIPW ask{};
        ask.hdr.hwndFrom = found("StringGrid1");
        ask.hdr.idFrom = static_cast<UINT_PTR>(controlId("StringGrid1"));
        ask.hdr.code = LVN_GETINFOTIPW;
        ask.pszText = text;
        ask.cchTextMax = 256;
        ask.iItem = row;
        // A list view notifies its direct parent, so the request goes there and must find its way
        // to the code that knows the jobs.
        SendMessageW(GetParent(found("StringGrid1")), WM_NOTIFY, ask.hdr.idFrom,
                     reinterpret_cast<LPARAM>(&ask));
        // A text outside the code page becomes "?", which matches no expected tip.
        return ansiFromWide(text).value_or("?");
    };
    EXPECT_EQ(tip(1), "Última cópia conferida: 05/01/2024 02:30:00");
    EXPECT_EQ(tip(2), "Nenhuma cópia conferida até agora");
    // Without this style the list view would never send the request that was built by hand above.
    EXPECT_TRUE(ListView_GetExtendedListViewStyle(found("StringGrid1")) & LVS_EX_INFOTIP);
}

TEST_F(MainWindowTest, TheJobsMenuActsOnTheSelectedRow) {
    startForm(kTwoJobs);
    const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
    // Row 2 and not the starting row 1, so that a command which ignores the selection is caught.
    ListView_SetItemState(found("StringGrid1"), 2, state, state);

    command("CopiarComando1");
    const std::wstring copied = clipboardText();
    // The copied command opens with the terminal's path in quotes; the next two checks show that
    // it holds the second job's source and not the first's.
    EXPECT_EQ(copied.rfind(L"\"C:\\cygwin\\bin\\mintty.exe\" ", 0), 0u) << copied;
    EXPECT_NE(copied.find(L"/cygdrive/D/Fotos"), std::wstring::npos) << copied;
    EXPECT_EQ(copied.find(L"/cygdrive/C/Dados"), std::wstring::npos) << copied;

    // No terminal can be started here, so the simulation ends at once with a message, and its
    // opening names the job.
    command("Simular1");
    ASSERT_FALSE(m_fakes.prompter.messages.empty());
    EXPECT_EQ(m_fakes.prompter.messages.back().rfind("Simulação da Tarefa2", 0), 0u)
        << m_fakes.prompter.messages.back();

    command("RemoverTrabalho1");
    // Removing blanks the job where it stands; the other job keeps its number.
    EXPECT_FALSE(m_form->model().jobs().job(1).isBlank());
    EXPECT_TRUE(m_form->model().jobs().job(2).isBlank());
    // Filled beforehand, so that a message which writes nothing is not taken for an empty cell.
    char text[64] = "unchanged";
    LVITEMA cell{};
    cell.iSubItem = 1;
    cell.pszText = text;
    cell.cchTextMax = sizeof text;
    SendMessageA(found("StringGrid1"), LVM_GETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&cell));
    EXPECT_STREQ(text, "");
}

TEST_F(MainWindowTest, TheLogIsAppendedAndColouredThroughItsBackground) {
    startForm();
    m_form->model().appendLogLine(" - primeira");
    m_form->model().appendLogLine(" - segunda");
    // The line break stands between the lines, with none after the last.
    EXPECT_EQ(textOf(found("MemoLog")), L" - primeira\r\n - segunda");

    struct Case {
        LogColour colour;
        COLORREF expected;
    };
    const Case cases[] = {{LogColour::Yellow, RGB(255, 255, 0)},
                          {LogColour::Aqua, RGB(0, 255, 255)},
                          {LogColour::Fault, RGB(255, 160, 160)},
                          {LogColour::ButtonFace, GetSysColor(COLOR_BTNFACE)}};
    // The window sets the text background colour on the context it is given, so the test brings
    // one of its own to read it back from.
    const HDC context = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.colour));
        m_form->model().setLogColour(c.colour);
        // As the log asks its parent, which passes it on to the window.
        const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(found("GroupBox2"), WM_CTLCOLORSTATIC,
                                                                 reinterpret_cast<WPARAM>(context),
                                                                 reinterpret_cast<LPARAM>(found("MemoLog"))));
        // The brush fills the field and the background colour lies behind the letters; if they
        // differed, the lines would stand out as stripes. The brush is the window's, so it is not
        // deleted here.
        LOGBRUSH painted{};
        ASSERT_TRUE(GetObjectW(brush, sizeof painted, &painted));
        EXPECT_EQ(painted.lbColor, c.expected);
        EXPECT_EQ(GetBkColor(context), c.expected);
    }
    DeleteDC(context);
}

TEST_F(MainWindowTest, APickedFolderOutsideTheCodePageIsRefusedAndChangesNothing) {
    ASSERT_EQ(GetACP(), 1252u);
    startForm();
    // The first path is Cyrillic and has no place in Windows-1252; the second has ç and ã, which
    // do.
    m_pickers.answers = {std::wstring(L"C:\\\u0414\u0430\u043d\u0456"), std::wstring(L"C:\\A\u00e7\u00e3o")};

    send("EditFonte", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    // The picker's work may come by way of the message queue, so messages are pumped until one of
    // the two answers is used.
    ASSERT_TRUE(pumpMessagesUntil([&] { return m_pickers.answers.size() == 1; }));
    EXPECT_EQ(m_pickers.instructions.back(), "Selecione diretorio fonte");
    ASSERT_FALSE(m_fakes.prompter.messages.empty());
    EXPECT_EQ(m_fakes.prompter.messages.back(), kPathOutsideCodePage);
    // The field and the model must both keep the starting text; a change in just one would make
    // them disagree.
    EXPECT_EQ(textOf(found("EditFonte")), L"[fonte]");
    EXPECT_EQ(m_form->model().pendingSource(), "[fonte]");

    send("EditFonte", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_TRUE(pumpMessagesUntil([&] { return m_pickers.answers.empty(); }));
    EXPECT_EQ(textOf(found("EditFonte")), L"/cygdrive/C/A\u00e7\u00e3o");
}

// A pattern clicked in the list stays selected while another is added; "Remover Item" removes it and
// leaves none selected, as a Windows list box does.
TEST_F(MainWindowTest, ThePatternListKeepsItsSelectionWhenAPatternIsAddedOrRemoved) {
    startForm("[RSYNC]\nexcludeexpcount=3\nexcludeexp0=*.tmp\nexcludeexp1=~*\nexcludeexp2=*.bak\n");
    RECT item{};
    // The list box gives the place of its second item, so the click hits it whatever the item
    // height.
    send("ListBoxExclude", LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    const LPARAM middle = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    send("ListBoxExclude", WM_LBUTTONDOWN, MK_LBUTTON, middle);
    send("ListBoxExclude", WM_LBUTTONUP, 0, middle);
    ASSERT_EQ(send("ListBoxExclude", LB_GETCURSEL), 1);

    SetWindowTextW(found("EditExclude"), L"*.old");
    send("ButtonExclude", BM_CLICK);
    ASSERT_EQ(send("ListBoxExclude", LB_GETCOUNT), 4);
    // The fourth pattern is added at the end, so index 1 still means the pattern that was clicked.
    EXPECT_EQ(send("ListBoxExclude", LB_GETCURSEL), 1);

    command("RemoverItem1");
    // "~*" at index 1 is gone, and the others have moved up in their order.
    EXPECT_EQ(m_form->model().patterns(), (std::vector<std::string>{"*.tmp", "*.bak", "*.old"}));
    // LB_ERR is the list box's answer for no selection; the pattern that moved up to index 1 must
    // not take it over.
    EXPECT_EQ(send("ListBoxExclude", LB_GETCURSEL), LB_ERR);
}

TEST_F(MainWindowTest, ATypedPatternOutsideTheCodePageIsRefusedAndKeptInItsField) {
    startForm();
    SetWindowTextW(found("EditExclude"), L"*.\u65e5\u672c");
    send("ButtonExclude", BM_CLICK);
    ASSERT_FALSE(m_fakes.prompter.messages.empty());
    EXPECT_EQ(m_fakes.prompter.messages.back(), kPatternOutsideCodePage);
    EXPECT_EQ(send("ListBoxExclude", LB_GETCOUNT), 0);
    // The refused text stays, so the user can correct it instead of typing it again.
    EXPECT_EQ(textOf(found("EditExclude")), L"*.\u65e5\u672c");

    SetWindowTextW(found("EditExclude"), L"*.b\u00e1k");
    send("ButtonExclude", BM_CLICK);
    ASSERT_EQ(m_form->model().patterns().size(), 1u);
    // á is in the code page, as the single byte E1. An accepted pattern also empties the field.
    EXPECT_EQ(m_form->model().patterns()[0], "*.b\xE1k");
    EXPECT_EQ(send("ListBoxExclude", LB_GETCOUNT), 1);
    EXPECT_EQ(textOf(found("EditExclude")), L"");
}

TEST_F(MainWindowTest, SairClosesThroughTheSavePathAndAFailedSaveClosesOnlyWhenTheUserSaysSo) {
    startForm(kTwoJobs);
    // The save fails and the answer to the question is no, so the window stays open with one error
    // and one question told.
    m_settings.refuseWrites = true;
    m_fakes.prompter.answerYes = false;
    command("Sair1");
    EXPECT_TRUE(IsWindow(m_form->handle()));
    EXPECT_EQ(m_fakes.prompter.errors.size(), 1u);
    EXPECT_EQ(m_fakes.prompter.questions, std::vector<std::string>{"Fechar sem salvar?"});

    // The same window can now save, so it closes, and the file is replaced once.
    m_settings.refuseWrites = false;
    command("Sair1");
    EXPECT_FALSE(IsWindow(m_form->handle()));
    EXPECT_EQ(m_settings.replaceCount, 1);
    EXPECT_NE(m_settings.bytes.value_or("").find("jobsrc2=/cygdrive/D/Fotos"), std::string::npos);

    // A second window over the same file. Its save fails again, but this time the answer is yes.
    startForm(kTwoJobs);
    m_settings.refuseWrites = true;
    m_fakes.prompter.answerYes = true;
    command("Sair1");
    EXPECT_FALSE(IsWindow(m_form->handle()));
    // Still 1 from the first window: the refused write replaced nothing.
    EXPECT_EQ(m_settings.replaceCount, 1);
}

TEST_F(MainWindowTest, TheSessionsEndSavesTheSettingsWithNobodyAsked) {
    startForm(kTwoJobs);
    // Messages from the start are left out of the count, so that just those of the session's end
    // would show.
    const std::size_t messagesBefore = m_fakes.prompter.messages.size();
    m_settings.refuseWrites = true;
    // The window agrees to the end of the session even though its save is going to fail.
    EXPECT_EQ(SendMessageW(m_form->handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    // TRUE means that the session really ends. The failed save must stay silent, as a question
    // would hold up the shutdown.
    SendMessageW(m_form->handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(m_fakes.prompter.errors.empty());
    EXPECT_EQ(m_fakes.prompter.messages.size(), messagesBefore);

    m_settings.refuseWrites = false;
    // The same message again, now with a file that can be written: the settings are saved, still
    // without a question.
    SendMessageW(m_form->handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(m_settings.replaceCount, 1);
    EXPECT_TRUE(m_fakes.prompter.questions.empty());
}

} // namespace
} // namespace quelvano

namespace quelvano {
namespace {

// Filled by the thread that plays the user and read by the test after join, so it needs no lock.
// The texts stay empty if the box is never found.
struct SeenScheduleBox {
    std::string place;
    std::string nextRunOff;
    std::string nextRunOn;
};

// Gives the text in the ANSI code page, cut at 255 characters, and an empty string for a control
// that has none.
std::string dialogText(HWND box, int id) {
    char text[256] = {};
    GetDlgItemTextA(box, id, text, sizeof text);
    return text;
}

// A person in the "Agendar" box: turns the schedule on, keeps Monday and Friday only, and presses OK.
std::thread chooseMondayAndFriday(SeenScheduleBox& seen) {
    // A thread of its own, because the command that opens the modal box does not return until the
    // box is closed. `seen` is held by reference and must outlive the thread.
    return std::thread([&seen] {
        HWND box = nullptr;
        // Up to 500 tries with 10 milliseconds between them, about 5 seconds in all.
        for (int tries = 0; tries < 500 && !box; ++tries) {
            box = FindWindowA("#32770", "Agendar");
            if (!box || !IsWindowVisible(box)) {
                // A box that exists but is not visible yet is forgotten again, so that the loop
                // goes on waiting.
                box = nullptr;
                Sleep(10);
            }
        }
        if (!box)
            return;
        seen.place = dialogText(box, scheduleBox::kPlace);
        // Read before the schedule is switched on; the same line is read again after the clicks.
        seen.nextRunOff = dialogText(box, scheduleBox::kNextRun);
        SendDlgItemMessageW(box, scheduleBox::kOn, BM_CLICK, 0, 0);
        // All days start ticked, so each click takes one away. Offsets count from Monday: 0 and 4,
        // Monday and Friday, are left.
        for (const int day : {1, 2, 3, 5, 6})
            SendDlgItemMessageW(box, scheduleBox::kFirstDay + day, BM_CLICK, 0, 0);
        seen.nextRunOn = dialogText(box, scheduleBox::kNextRun);
        SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
    });
}

TEST_F(MainWindowTest, AgendarOpensTheBoxWhoseOkPutsTheChosenScheduleInPlace) {
    MemoryScheduler scheduler;
    startForm(std::nullopt, &scheduler);
    char text[32] = {};
    GetMenuStringA(GetMenu(m_form->handle()), static_cast<UINT>(menuItemId("Agendar1")), text, sizeof text,
                   MF_BYCOMMAND);
    // Byte 85 is the ellipsis of Windows-1252, a single character.
    EXPECT_STREQ(text, "Agendar\x85");

    SeenScheduleBox seen;
    // Started before the command, which blocks this thread until the other one presses OK.
    std::thread person = chooseMondayAndFriday(seen);
    command("Agendar1");
    person.join();

    EXPECT_EQ(seen.place, "Local: Agendador de Tarefas (quelvano-0)");
    EXPECT_EQ(seen.nextRunOff, "Pr\xF3xima execu\xE7\xE3o: nenhuma (agendamento desligado)");
    // The date is not compared, just that the line now names a run instead of "nenhuma".
    EXPECT_TRUE(seen.nextRunOn.starts_with("Pr\xF3xima execu\xE7\xE3o: ")) << seen.nextRunOn;
    EXPECT_EQ(seen.nextRunOn.find("nenhuma"), std::string::npos) << seen.nextRunOn;
    ASSERT_TRUE(scheduler.inPlace.has_value());
    // The time was not touched, so it is the box's starting value of 02:30; days 0 and 4 are
    // Monday and Friday.
    EXPECT_EQ(*scheduler.inPlace,
              (Schedule{.hour = 2, .minute = 30, .days = {true, false, false, false, true, false, false}}));
}

} // namespace
} // namespace quelvano

namespace quelvano {
namespace {

// Each value starts as the opposite of what the test expects, so a step that was never reached
// counts as a failure.
struct RemoteBoxVisit {
    bool opened = false;
    bool openAfterBadPort = false;
    bool openAfterForeignText = false;
    bool moduleEnabledForSsh = true;
};

// A person in the "Remoto…" box: chooses the destination over ssh, types a port that does not exist,
// then a machine outside the code page, and at last an entry that is taken.
std::thread typeSshDestination(RemoteBoxVisit& visit) {
    // Runs beside the blocked test thread and just notes what it sees; the test does the checks
    // after join. The box is awaited for about 5 seconds.
    return std::thread([&visit] {
        HWND box = nullptr;
        for (int tries = 0; tries < 500 && !box; ++tries) {
            box = FindWindowA("#32770", "Pasta em outra m\xE1quina");
            if (!box || !IsWindowVisible(box)) {
                box = nullptr;
                Sleep(10);
            }
        }
        if (!box)
            return;
        visit.opened = true;
        using namespace remoteBox;
        SendDlgItemMessageW(box, kDestination, BM_CLICK, 0, 0);
        SendDlgItemMessageW(box, kSsh, BM_CLICK, 0, 0);
        // The click on ssh has been handled by now, so this field must already be disabled.
        visit.moduleEnabledForSsh = IsWindowEnabled(GetDlgItem(box, kFirstField + 3));
        SetDlgItemTextW(box, kFirstField + 0, L"nas");
        SetDlgItemTextW(box, kFirstField + 1, L"ana");
        // Above 65535, the highest port, while the other fields are valid, so the port is the one
        // reason to refuse.
        SetDlgItemTextW(box, kFirstField + 2, L"70000");
        SetDlgItemTextW(box, kFirstField + 4, L"/c\u00f3pia/");
        SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
        // Asked after OK has been handled: a box still there and visible means that the entry was
        // refused.
        visit.openAfterBadPort = IsWindow(box) && IsWindowVisible(box);
        // Now the machine is the foreign text and the port is put right, so the second refusal has
        // a single cause again.
        SetDlgItemTextW(box, kFirstField + 0, L"\u65e5\u672c");
        SetDlgItemTextW(box, kFirstField + 2, L"2222");
        SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
        visit.openAfterForeignText = IsWindow(box) && IsWindowVisible(box);
        // With the machine back in the code page the entry is valid, and this OK closes the box.
        SetDlgItemTextW(box, kFirstField + 0, L"nas");
        SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
    });
}

TEST_F(MainWindowTest, TheRemoteBoxFillsTheDestinationAndItsPortGoesIntoTheAddedJob) {
    startForm();
    // The job added at the end needs a source as well, so one is picked first.
    m_pickers.answers = {std::wstring(L"C:\\Fotos")};
    send("EditFonte", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_TRUE(pumpMessagesUntil([&] { return m_pickers.answers.empty(); }));

    const std::size_t messagesBefore = m_fakes.prompter.messages.size();
    RemoteBoxVisit visit;
    std::thread person = typeSshDestination(visit);
    send("ButtonRemoto", BM_CLICK);
    person.join();

    ASSERT_TRUE(visit.opened);
    EXPECT_FALSE(visit.moduleEnabledForSsh);
    EXPECT_TRUE(visit.openAfterBadPort);
    EXPECT_TRUE(visit.openAfterForeignText);
    // Just the messages that came while the box was open, in their order: the bad port first, then
    // the foreign machine.
    EXPECT_EQ(std::vector<std::string>(m_fakes.prompter.messages.begin() +
                                           static_cast<std::ptrdiff_t>(messagesBefore),
                                       m_fakes.prompter.messages.end()),
              (std::vector<std::string>{"A porta deve ser um n\xFAmero de 1 a 65535, ou ficar em branco.",
                                        kRemoteOutsideCodePage}));
    // The field shows user, machine and folder but not the port, which has no place in this form
    // and is kept apart.
    EXPECT_EQ(textOf(found("EditDestino")), L"ana@nas:/c\u00f3pia/");

    send("ButtonAddJob", BM_CLICK);
    // Closing is what writes the settings, so the added job can be read from the file's bytes.
    command("Sair1");
    EXPECT_FALSE(IsWindow(m_form->handle()));
    const std::string saved = m_settings.bytes.value_or("");
    EXPECT_NE(saved.find("jobsrc1=/cygdrive/C/Fotos"), std::string::npos) << saved;
    EXPECT_NE(saved.find("jobdest1=ana@nas:/c\xF3pia/"), std::string::npos) << saved;
    // The port typed in the box has come through to the job as a key of its own.
    EXPECT_NE(saved.find("jobport1=2222"), std::string::npos) << saved;
}

} // namespace
} // namespace quelvano
