#include "WinCommandLineProgram.h"

#include "StartingConsole.h"
#include "TrayNotifier.h"
#include "WinAwake.h"
#include "WinClock.h"
#include "WinForwardingStarter.h"
#include "WinMutexClaim.h"
#include "WinOutputRunner.h"
#include "WinProgramPath.h"
#include "WinRegionalSettings.h"
#include "WinSettingsFile.h"
#include "WinTicker.h"
#include "WinVolumeFacts.h"
#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "cli/UnattendedRun.h"
#include "model/PathForm.h"
#include "model/SyncModel.h"
#include "platform/DriveState.h"
#include "platform/HistoryFile.h"
#include "platform/JobState.h"
#include "run/FileSystemFolders.h"

#include <chrono>
#include <windows.h>

namespace quelvano {
namespace {

constexpr int kUnusable = static_cast<int>(ExitStatus::Unusable);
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

int runJobs(const CommandLine& commandLine, TrayNotifier& notifier) {
    const std::string file = commandLine.settingsPath.empty() ? settingsPathBeside(runningProgramPath())
                                                              : fullPath(commandLine.settingsPath);
    WinSettingsFile settings(file);
    // Said on standard error, and to a person: a schedule that never begins would otherwise fail unseen.
    const auto refuse = [&](const std::string& why) {
        standardErrors() << "quelvano: " << why << "\n";
        if (!commandLine.dryRun)
            notifier.notify(kRunNotStarted, why, true);
        return kUnusable;
    };
    // A mistyped path is told as such, not as a file in use.
    if (!settings.read())
        return refuse("não foi possível ler as configurações em " + file);
    WinMutexClaim claim(file);
    if (!claim.claim())
        return refuse("as configurações em " + file +
                      " estão em uso por outro programa (trava: " + claim.holdName() + ")");

    HistoryFile history(historyFilePath(file));
    DriveState drives(driveStatePath(file), winVolumeFactsOf);
    JobState records(jobStatePath(file));
    WinAwake awake;
    WinForwardingStarter programs;
    WinOutputRunner checker;
    FileSystemFolders folders;
    WinClock clock;
    WinTicker ticker;
    SyncModel model;
    UnattendedRun run(
        model,
        UnattendedSeams{.settings = settings,
                        .findTools = {},
                        .programs = programs,
                        .checker = checker,
                        .folders = folders,
                        .clock = clock,
                        .regional = readWindowsRegionalSettings(),
                        .history = history,
                        .out = standardOutput(),
                        .errors = standardErrors(),
                        .pathStyle = kPickerPathStyle,
                        .drives = &drives,
                        .ticker = &ticker,
                        .errorsIsTerminal = errorsIsConsole(),
                        .records = &records,
                        .notifier = &notifier,
                        .awake = &awake},
        UnattendedOptions{.dryRun = commandLine.dryRun, .onlyOlderThan = commandLine.onlyOlderThan});

    if (commandLine.mode == CommandLine::Mode::Restore)
        run.restoreInstead(commandLine.restoreJob, commandLine.restoreFrom);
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

} // namespace

int runCommandLineProgram(const CommandLine& commandLine) {
    writeToStartingConsole();
    switch (commandLine.mode) {
    case CommandLine::Mode::Help:
        standardOutput() << helpText();
        return 0;
    case CommandLine::Mode::Version:
        standardOutput() << versionText();
        return 0;
    case CommandLine::Mode::Run:
    case CommandLine::Mode::Restore: {
        TrayNotifier notifier;
        const int status = runJobs(commandLine, notifier);
        // The settings are let go first: a person who reads the balloon may open the window at once.
        notifier.waitWhileShown(kBalloonKeptAtMost);
        return status;
    }
    case CommandLine::Mode::Invalid:
    case CommandLine::Mode::Window:
        break;
    }
    standardErrors() << refusalText(commandLine.error);
    return kUnusable;
}

} // namespace quelvano
