#include "platform/DirectJobStarter.h"
#include "platform/SettingsClaim.h"
#include "platform/SettingsCompanions.h"
#include "platform/SystemServices.h"
#include "platform/win32/TrayNotifier.h"
#include "platform/win32/WinAwake.h"
#include "platform/win32/WinClock.h"
#include "platform/win32/WinForwardingStarter.h"
#include "platform/win32/WinMutexClaim.h"
#include "platform/win32/WinOutputRunner.h"
#include "platform/win32/WinProcessStarter.h"
#include "platform/win32/WinProgramPath.h"
#include "platform/win32/WinRegionalSettings.h"
#include "platform/win32/WinSettingsFile.h"
#include "platform/win32/WinShutdown.h"
#include "platform/win32/WinTaskScheduler.h"
#include "platform/win32/WinTicker.h"
#include "platform/win32/WinVolumeFacts.h"
#include "run/disk/FileSystemFolders.h"
#include "run/disk/NameProbe.h"
#include "run/seams/Notifier.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/seams/Scheduler.h"

#include <chrono>

namespace quelvano {
namespace {

// A run that ends just after telling keeps its balloon this long at most, unless the shell says it is gone.
constexpr std::chrono::seconds kBalloonKeptAtMost{30};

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

SystemServices::SystemServices(Front front, const std::string& settingsNamed)
    : m_outputRunner(std::make_unique<WinOutputRunner>())
    , m_folders(std::make_unique<FileSystemFolders>())
    , m_clock(std::make_unique<WinClock>())
    , m_regional(readWindowsRegionalSettings()) {
    const std::string settings =
        settingsNamed.empty() ? settingsPathBeside(runningProgramPath()) : fullPath(settingsNamed);
    m_settingsFile = std::make_unique<WinSettingsFile>(settings);
    SettingsCompanions companions = companionsOf(settings, winVolumeFactsOf);
    m_history = std::move(companions.history);
    m_rsyncLogs = std::move(companions.rsyncLogs);
    m_drives = std::move(companions.drives);
    m_records = std::move(companions.records);
    m_notifier = std::make_unique<TrayNotifier>();
    m_awake = std::make_unique<WinAwake>();
    m_runClaim = std::make_unique<WinMutexClaim>(settings);
    if (front == Front::Window) {
        auto starter = std::make_unique<WinProcessStarter>();
        m_setMainWindow = [owner = starter.get()](std::uintptr_t windowId) {
            owner->setOwner(reinterpret_cast<HWND>(windowId));
        };
        m_processStarter = std::move(starter);
        m_shutdown = std::make_unique<WinShutdown>();
        m_scheduler = std::make_unique<WinTaskScheduler>(runningProgramPath(), settings);
        m_ticker = std::make_unique<WinTicker>();
        m_windowClaim = std::make_unique<WinMutexClaim>(settings, WinMutexClaim::Holder::Window);
        return;
    }
    m_programs = std::make_unique<WinForwardingStarter>();
    m_processStarter = std::make_unique<DirectJobStarter>(*m_programs, m_pathStyle);
    m_errorsIsTerminal = errorsIsConsole();
    if (m_errorsIsTerminal)
        m_ticker = std::make_unique<WinTicker>();
}

SystemServices::~SystemServices() = default;

// Windows tells the window itself that the session ends.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the POSIX services keep it, these have no use for it
void SystemServices::onEndRequest(std::function<void()> /*onEnd*/) {}

// Cygwin's programs have no place to be found by; the user is asked to choose them, as always.
std::function<FoundTools()> SystemServices::toolFinder() const {
    return {};
}

// The balloon goes with the program's icon: a person who reads it may open the window at once.
void SystemServices::keepNoticeShown() {
    static_cast<TrayNotifier&>(*m_notifier).waitWhileShown(kBalloonKeptAtMost);
}

} // namespace quelvano
