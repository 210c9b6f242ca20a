// The notification area's balloon: what the shell is given and when the icon goes. The balloon Wine's shell
// shows for quelvano.exe --run is read back from the screen by tests/ui/win32/wine.
#include "platform/win32/TrayNotifier.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quelvano {
namespace {

using namespace std::chrono_literals;

// Checks which requests a TrayNotifier makes of the shell, and in what order, by giving it a
// function that records each request and returns a fixed answer. A notice becomes an add, or a
// modify while the icon is still up, and the end of a wait or of the notifier becomes a delete.
// The tests read both the recorded requests and isShown(), so the notifier's own state has to
// agree with what the shell was told. In each test the recorder is declared before the notifier,
// because the notifier may still call it while being destroyed.
struct ShellRequest {
    DWORD message = 0;
    NOTIFYICONDATAW data{};
};

// Keeps what the shell was asked, and says yes, or no to every request.
struct RecordingShell {
    std::vector<ShellRequest> calls;
    bool accepts = true;

    // The returned function keeps a pointer to this recorder, so the recorder must stay in place
    // and outlive the notifier that holds the function.
    TrayNotifier::ShellCall call() {
        return [this](DWORD message, NOTIFYICONDATAW* data) {
            // The structure is copied, texts included, since the pointer need not be valid after
            // the call; refused requests are recorded too.
            calls.push_back({message, *data});
            return accepts ? TRUE : FALSE;
        };
    }
};

struct BalloonCase {
    // Becomes the ending of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    bool problem;
    std::string summary;
    std::string body;
    std::wstring title;
    std::wstring text;
    DWORD infoFlags;
};

class TrayNotifierBalloonTest : public testing::TestWithParam<BalloonCase> {};

TEST_P(TrayNotifierBalloonTest, TheShellGetsAnIconWithTheBalloonsTitleAndText) {
    const BalloonCase& c = GetParam();
    RecordingShell shell;
    TrayNotifier notifier(shell.call());
    notifier.notify(c.summary, c.body, c.problem);

    // Stops the test here if nothing was recorded, because front() on an empty vector is
    // undefined.
    ASSERT_EQ(shell.calls.size(), 1U);
    const ShellRequest& added = shell.calls.front();
    EXPECT_EQ(added.message, static_cast<DWORD>(NIM_ADD));
    // The mask lets the notifier set further flags without failing the test.
    EXPECT_EQ(added.data.uFlags & (NIF_INFO | NIF_ICON | NIF_MESSAGE),
              static_cast<UINT>(NIF_INFO | NIF_ICON | NIF_MESSAGE));
    EXPECT_NE(added.data.hIcon, nullptr);
    // Holds only while the notifier lives, so it is checked before the scope ends.
    EXPECT_TRUE(IsWindow(added.data.hWnd));
    EXPECT_EQ(std::wstring(added.data.szInfoTitle), c.title);
    EXPECT_EQ(std::wstring(added.data.szInfo), c.text);
    EXPECT_EQ(added.data.dwInfoFlags, c.infoFlags);
    EXPECT_TRUE(notifier.isShown());
}

const std::string kLongLine(300, 'x');

// In the last case 70 characters become 62 and the ellipsis, 63 in all, and 300 become 254 and the
// ellipsis, 255 in all.
INSTANTIATE_TEST_SUITE_P(
    Balloons, TrayNotifierBalloonTest,
    testing::Values(
        // The program's text is in the ANSI code page, Windows-1252 here; the shell's is UTF-16.
        BalloonCase{"AJobWithAProblem", true, "Quelvano: 1 de 4 tarefas com problema",
                    "Tarefa2 não executada: origem não encontrada", L"Quelvano: 1 de 4 tarefas com problema",
                    L"Tarefa2 n\u00e3o executada: origem n\u00e3o encontrada", NIIF_ERROR},
        BalloonCase{"TwoJobsOneLineEach", true, "Quelvano: 2 de 2 tarefas com problema",
                    "Tarefa1 com problema: código 23\nTarefa2 com problema: código 12",
                    L"Quelvano: 2 de 2 tarefas com problema",
                    L"Tarefa1 com problema: c\u00f3digo 23\nTarefa2 com problema: c\u00f3digo 12",
                    NIIF_ERROR},
        BalloonCase{"ARunThatEndedWell", false, "Quelvano: 4 de 4 tarefas conferidas", "",
                    L"Quelvano: 4 de 4 tarefas conferidas", L"", NIIF_INFO},
        // The shell's fields hold 255 and 63 characters; what is cut ends in an ellipsis.
        BalloonCase{"TextsLongerThanTheShellsFields", true, std::string(70, 's'), kLongLine,
                    std::wstring(62, L's') + L'\u2026', std::wstring(254, L'x') + L'\u2026', NIIF_ERROR}),
    [](const testing::TestParamInfo<BalloonCase>& param) { return std::string(param.param.name); });

TEST(TrayNotifierTest, ASecondNoticeReplacesTheBalloonOfTheSameIcon) {
    RecordingShell shell;
    TrayNotifier notifier(shell.call());
    notifier.notify("Quelvano: a execução sem janela não começou", "primeira", true);
    notifier.notify("Quelvano: 1 de 1 tarefas com problema", "segunda", true);

    ASSERT_EQ(shell.calls.size(), 2U);
    EXPECT_EQ(shell.calls[1].message, static_cast<DWORD>(NIM_MODIFY));
    // The shell knows an icon by its window and number together, so a modify must repeat both from
    // the add.
    EXPECT_EQ(shell.calls[1].data.hWnd, shell.calls[0].data.hWnd);
    EXPECT_EQ(shell.calls[1].data.uID, shell.calls[0].data.uID);
    EXPECT_EQ(std::wstring(shell.calls[1].data.szInfo), L"segunda");
}

// A wait far longer than a test may take: it ends only because the shell said the balloon is gone.
TEST(TrayNotifierTest, TheIconGoesWhenTheShellSaysTheBalloonTimedOut) {
    RecordingShell shell;
    TrayNotifier notifier(shell.call());
    notifier.notify("Quelvano: 1 de 4 tarefas com problema", "Tarefa2", true);
    ASSERT_EQ(shell.calls.size(), 1U);
    // A copy, not a reference: the delete request makes the vector grow, which may move its
    // elements.
    const NOTIFYICONDATAW added = shell.calls.front().data;
    // Posted before the wait because the wait holds this thread; the message stays in the queue
    // until the wait reads it. The icon's number and the event travel as the two message
    // parameters.
    PostMessageW(added.hWnd, added.uCallbackMessage, added.uID, NIN_BALLOONTIMEOUT);

    notifier.waitWhileShown(std::chrono::hours(1));

    EXPECT_FALSE(notifier.isShown());
    ASSERT_EQ(shell.calls.size(), 2U);
    EXPECT_EQ(shell.calls[1].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(shell.calls[1].data.hWnd, added.hWnd);
    EXPECT_EQ(shell.calls[1].data.uID, added.uID);
}

TEST(TrayNotifierTest, AnIconStillShownGoesWhenTheWaitIsOverOrTheNotifierEnds) {
    RecordingShell shell;
    {
        TrayNotifier notifier(shell.call());
        notifier.notify("Quelvano: 1 de 4 tarefas com problema", "Tarefa2", true);
        // No message from the shell arrives here, so the 50 ms limit is what ends the wait and
        // removes the icon.
        notifier.waitWhileShown(50ms);
        EXPECT_FALSE(notifier.isShown());
        // The icon is gone by now, so this notice must add it again; leaving the scope then gives
        // the fourth request, a delete.
        notifier.notify("Quelvano: 1 de 4 tarefas com problema", "Tarefa3", true);
    }
    ASSERT_EQ(shell.calls.size(), 4U);
    EXPECT_EQ(shell.calls[1].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(shell.calls[2].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(shell.calls[3].message, static_cast<DWORD>(NIM_DELETE));
}

TEST(TrayNotifierTest, WithoutAShellThatTakesTheIconNothingIsWaitedForOrRemoved) {
    RecordingShell shell;
    // A refused add must leave the notifier not shown, which is why the hour's wait below returns
    // at once and sends no delete.
    shell.accepts = false;
    TrayNotifier notifier(shell.call());
    notifier.notify("Quelvano: 1 de 4 tarefas com problema", "Tarefa2", true);
    EXPECT_FALSE(notifier.isShown());
    notifier.waitWhileShown(std::chrono::hours(1));
    ASSERT_EQ(shell.calls.size(), 1U);
    EXPECT_EQ(shell.calls.front().message, static_cast<DWORD>(NIM_ADD));
}

} // namespace
} // namespace quelvano
