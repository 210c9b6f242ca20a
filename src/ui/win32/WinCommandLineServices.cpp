/*
 * Gives a run without a window its output streams, a pause and a message loop that lasts until the
 * run reports its status. That status travels as the exit code of WM_QUIT and becomes the result
 * of runUntilEnd. A request from the console to end is passed through the same queue, so the run
 * is called only on the loop's thread.
 */
#include "WinCommandLineServices.h"

#include "cli/UnattendedRun.h"
#include "platform/win32/StartingConsole.h"
#include "platform/win32/TrayNotifier.h"
#include "platform/win32/WinAwake.h"
#include "platform/win32/WinClock.h"
#include "platform/win32/WinForwardingStarter.h"
#include "platform/win32/WinMutexClaim.h"
#include "platform/win32/WinOutputRunner.h"
#include "platform/win32/WinProgramPath.h"
#include "platform/win32/WinRegionalSettings.h"
#include "platform/win32/WinSettingsFile.h"
#include "platform/win32/WinTicker.h"
#include "platform/win32/WinVolumeFacts.h"
#include "run/disk/FileSystemFolders.h"

#include <windows.h>

namespace quelvano {
namespace {

constexpr UINT kEndRequested = WM_APP + 10;

DWORD g_loopThread = 0;

// Ctrl+C, Ctrl+Break or the console closing: heard on a thread of the system's, handled by the loop.
BOOL WINAPI onConsoleEnd(DWORD /*event*/) {
    PostThreadMessageA(g_loopThread, kEndRequested, 0, 0);
    // TRUE keeps the default handler from ending the process at once on Ctrl+C.
    return TRUE;
}

} // namespace

WinCommandLineServices::WinCommandLineServices() {
    writeToStartingConsole();
}

OutputSink& WinCommandLineServices::out() {
    return standardOutput();
}

OutputSink& WinCommandLineServices::errors() {
    return standardErrors();
}

int WinCommandLineServices::runUntilEnd(UnattendedRun& run) {
    // Set before the handler is registered, as it may be called from then on.
    g_loopThread = GetCurrentThreadId();
    SetConsoleCtrlHandler(&onConsoleEnd, TRUE);
    // A run that finishes inside start() is covered: the quit message waits in the queue for the
    // loop.
    run.start([](int status) { PostQuitMessage(status); });
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // A thread message has no window, so DispatchMessageA would drop it. The loop goes on
        // after terminate() until WM_QUIT comes.
        if (!message.hwnd && message.message == kEndRequested) {
            run.terminate();
            continue;
        }
        DispatchMessageA(&message);
    }
    SetConsoleCtrlHandler(&onConsoleEnd, FALSE);
    return static_cast<int>(message.wParam);
}

// Before the message loop runs: nothing else waits on this thread.
void WinCommandLineServices::pause(int seconds) {
    Sleep(static_cast<DWORD>(seconds) * 1000);
}

} // namespace quelvano
