#include "platform/SettingsClaim.h"
#include "platform/SettingsCompanions.h"
#include "platform/SystemServices.h"
#include "platform/win32/TrayNotifier.h"
#include "platform/win32/WinAwake.h"
#include "platform/win32/WinClock.h"
#include "platform/win32/WinMutexClaim.h"
#include "platform/win32/WinOutputRunner.h"
#include "platform/win32/WinProcessStarter.h"
#include "platform/win32/WinProgramPath.h"
#include "platform/win32/WinRegionalSettings.h"
#include "platform/win32/WinSettingsFile.h"
#include "platform/win32/WinShutdown.h"
#include "platform/win32/WinTaskScheduler.h"
#include "platform/win32/WinVolumeFacts.h"
#include "run/disk/FileSystemFolders.h"
#include "run/seams/Notifier.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/seams/Scheduler.h"

namespace quelvano {

SystemServices::SystemServices()
    : m_checker(std::make_unique<WinOutputRunner>())
    , m_folders(std::make_unique<FileSystemFolders>())
    , m_clock(std::make_unique<WinClock>())
    , m_shutdown(std::make_unique<WinShutdown>())
    , m_regional(readWindowsRegionalSettings()) {
    const std::string settings = settingsPathBeside(runningProgramPath());
    m_settingsFile = std::make_unique<WinSettingsFile>(settings);
    SettingsCompanions companions = companionsOf(settings, winVolumeFactsOf);
    m_history = std::move(companions.history);
    m_rsyncLogs = std::move(companions.rsyncLogs);
    m_drives = std::move(companions.drives);
    m_records = std::move(companions.records);
    m_notifier = std::make_unique<TrayNotifier>();
    m_scheduler = std::make_unique<WinTaskScheduler>(runningProgramPath(), settings);
    m_awake = std::make_unique<WinAwake>();
    m_windowClaim = std::make_unique<WinMutexClaim>(settings, WinMutexClaim::Holder::Window);
    m_runClaim = std::make_unique<WinMutexClaim>(settings);
    auto starter = std::make_unique<WinProcessStarter>();
    m_setMainWindow = [owner = starter.get()](std::uintptr_t windowId) {
        owner->setOwner(reinterpret_cast<HWND>(windowId));
    };
    m_processStarter = std::move(starter);
}

SystemServices::~SystemServices() = default;

// Windows tells the window itself that the session ends.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the POSIX services keep it, these have no use for it
void SystemServices::onEndRequest(std::function<void()> /*onEnd*/) {}

// Cygwin's programs have no place to be found by; the user is asked to choose them, as always.
std::function<FoundTools()> SystemServices::toolFinder() const {
    return {};
}

} // namespace quelvano
