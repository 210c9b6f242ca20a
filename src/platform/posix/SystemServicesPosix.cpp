#include "DesktopNotifier.h"
#include "DiskSettingsFile.h"
#include "DriveNameProbe.h"
#include "EndSignals.h"
#include "LocaleRegionalSettings.h"
#include "LockFileClaim.h"
#include "LogindAwake.h"
#include "OwnProgramPath.h"
#include "QtOutputRunner.h"
#include "QtProcessStarter.h"
#include "SettingsLocation.h"
#include "SystemClock.h"
#include "SystemShutdown.h"
#include "ToolFinder.h"
#include "UserScheduler.h"
#include "VolumeFacts.h"
#include "platform/SettingsCompanions.h"
#include "platform/SystemServices.h"
#include "run/disk/FileSystemFolders.h"
#include "run/seams/RsyncLogFiles.h"

namespace quelvano {

SystemServices::SystemServices()
    : m_processStarter(std::make_unique<QtProcessStarter>())
    , m_checker(std::make_unique<QtOutputRunner>())
    , m_folders(std::make_unique<FileSystemFolders>())
    , m_clock(std::make_unique<SystemClock>())
    , m_shutdown(std::make_unique<SystemShutdown>())
    , m_regional(readRegionalSettings())
    // An X11 terminal has no owner window to be given.
    , m_setMainWindow([](std::uintptr_t) {}) {
    const std::filesystem::path program = ownProgramPath();
    const SettingsPlace place = settingsPlace(program);
    m_settingsFile = std::make_unique<DiskSettingsFile>(place.file, place.carriedFrom);
    SettingsCompanions companions = companionsOf(place.file.string(), volumeFactsOf);
    m_history = std::move(companions.history);
    m_rsyncLogs = std::move(companions.rsyncLogs);
    m_drives = std::move(companions.drives);
    m_records = std::move(companions.records);
    m_notifier = std::make_unique<DesktopNotifier>();
    m_awake = std::make_unique<LogindAwake>();
    m_nameProbe = std::make_unique<DriveNameProbe>();
    m_scheduler = std::make_unique<UserScheduler>(program.string(), place.file.string());
    m_windowClaim = std::make_unique<LockFileClaim>(place.file, LockFileClaim::Holder::Window);
    m_runClaim = std::make_unique<LockFileClaim>(place.file);
    if (!place.carriedFrom.empty())
        m_settingsMovedTo = place.file.string();
}

SystemServices::~SystemServices() = default;

void SystemServices::onEndRequest(std::function<void()> onEnd) {
    m_endListener = std::make_shared<EndSignals>([onEnd = std::move(onEnd)](int) { onEnd(); });
}

std::function<FoundTools()> SystemServices::toolFinder() const {
    return findTools;
}

} // namespace quelvano
