#include "WinCommandLineServices.h"

#include "cli/UnattendedRun.h"
#include "model/PathForm.h"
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

#include <chrono>
#include <windows.h>

namespace quelvano {
namespace {

constexpr UINT kEndRequested = WM_APP + 10;
// A run that ends just after telling keeps its balloon this long at most, unless the shell says it is gone.
constexpr std::chrono::seconds kBalloonKeptAtMost{30};

DWORD g_loopThread = 0;

// Ctrl+C, Ctrl+Break or the console closing: heard on a thread of the system's, handled by the loop.
BOOL WINAPI onConsoleEnd(DWORD /*event*/) {
    PostThreadMessageA(g_loopThread, kEndRequested, 0, 0);
    return TRUE;
}

std::string fullPath(const std::string& path) {
    const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    std::string full(size, '\0');
    const DWORD length = size ? GetFullPathNameA(path.c_str(), size, full.data(), nullptr) : 0;
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return full;
}

// A console that takes the escape that clears a line: the progress is written over itself there.
bool errorsIsConsole() {
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return errors != INVALID_HANDLE_VALUE && GetFileType(errors) == FILE_TYPE_CHAR &&
           GetConsoleMode(errors, &mode) && SetConsoleMode(errors, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

} // namespace

struct WinCommandLineServices::RunParts {
    WinAwake awake;
    WinForwardingStarter programs;
    WinOutputRunner checker;
    FileSystemFolders folders;
    WinClock clock;
    WinTicker ticker;
};

WinCommandLineServices::WinCommandLineServices() {
    writeToStartingConsole();
}

WinCommandLineServices::~WinCommandLineServices() = default;

OutputSink& WinCommandLineServices::out() {
    return standardOutput();
}

OutputSink& WinCommandLineServices::errors() {
    return standardErrors();
}

std::unique_ptr<SettingsFile> WinCommandLineServices::openSettings(const std::string& named) {
    return std::make_unique<WinSettingsFile>(named.empty() ? settingsPathBeside(runningProgramPath())
                                                           : fullPath(named));
}

std::unique_ptr<SettingsClaim> WinCommandLineServices::settingsClaim(const std::string& path) {
    return std::make_unique<WinMutexClaim>(path);
}

Notifier& WinCommandLineServices::notifier() {
    if (!m_notifier)
        m_notifier = std::make_unique<TrayNotifier>();
    return *m_notifier;
}

SystemRunSeams WinCommandLineServices::runSeams() {
    if (!m_runParts)
        m_runParts = std::make_unique<RunParts>();
    RunParts& parts = *m_runParts;
    return SystemRunSeams{.findTools = {},
                          .programs = parts.programs,
                          .checker = parts.checker,
                          .folders = parts.folders,
                          .clock = parts.clock,
                          .regional = readWindowsRegionalSettings(),
                          .pathStyle = kPickerPathStyle,
                          .ticker = &parts.ticker,
                          .errorsIsTerminal = errorsIsConsole(),
                          .awake = &parts.awake,
                          .volumeOf = winVolumeFactsOf};
}

int WinCommandLineServices::runUntilEnd(UnattendedRun& run) {
    g_loopThread = GetCurrentThreadId();
    SetConsoleCtrlHandler(&onConsoleEnd, TRUE);
    run.start([](int status) { PostQuitMessage(status); });
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!message.hwnd && message.message == kEndRequested) {
            run.terminate();
            continue;
        }
        DispatchMessageA(&message);
    }
    SetConsoleCtrlHandler(&onConsoleEnd, FALSE);
    return static_cast<int>(message.wParam);
}

// The settings are let go first: a person who reads the balloon may open the window at once.
// Before the message loop runs: nothing else waits on this thread.
void WinCommandLineServices::pause(int seconds) {
    Sleep(static_cast<DWORD>(seconds) * 1000);
}

void WinCommandLineServices::afterRun() {
    if (m_notifier)
        m_notifier->waitWhileShown(kBalloonKeptAtMost);
}

} // namespace quelvano
