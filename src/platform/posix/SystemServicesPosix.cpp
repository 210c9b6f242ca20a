#include "DesktopNotifier.h"
#include "DiskSettingsFile.h"
#include "DriveNameProbe.h"
#include "EndSignals.h"
#include "LocaleRegionalSettings.h"
#include "LockFileClaim.h"
#include "LogindAwake.h"
#include "OwnProgramPath.h"
#include "QtForwardingStarter.h"
#include "QtOutputRunner.h"
#include "QtProcessStarter.h"
#include "QtTicker.h"
#include "SettingsLocation.h"
#include "SystemClock.h"
#include "SystemShutdown.h"
#include "ToolFinder.h"
#include "UserScheduler.h"
#include "VolumeFacts.h"
#include "platform/DirectJobStarter.h"
#include "platform/SettingsCompanions.h"
#include "platform/SystemServices.h"
#include "run/disk/FileSystemFolders.h"
#include "run/seams/RsyncLogFiles.h"

#include <filesystem>
#include <unistd.h>

namespace quelvano {

SystemServices::SystemServices(Front front, const std::string& settingsNamed)
    : m_outputRunner(std::make_unique<QtOutputRunner>())
    , m_folders(std::make_unique<FileSystemFolders>())
    , m_clock(std::make_unique<SystemClock>())
    , m_regional(readRegionalSettings()) {
    const std::filesystem::path program = ownProgramPath();
    SettingsPlace place;
    if (settingsNamed.empty()) {
        place = settingsPlace(program);
    } else {
        std::error_code error;
        place.file = std::filesystem::absolute(settingsNamed, error);
    }
    m_settingsFile = std::make_unique<DiskSettingsFile>(place.file, place.carriedFrom);
    if (!place.carriedFrom.empty())
        m_settingsMovedTo = place.file.string();
    SettingsCompanions companions = companionsOf(place.file.string(), volumeFactsOf);
    m_history = std::move(companions.history);
    m_rsyncLogs = std::move(companions.rsyncLogs);
    m_drives = std::move(companions.drives);
    m_records = std::move(companions.records);
    m_notifier = std::make_unique<DesktopNotifier>();
    m_awake = std::make_unique<LogindAwake>();
    m_nameProbe = std::make_unique<DriveNameProbe>();
    m_runClaim = std::make_unique<LockFileClaim>(place.file);
    if (front == Front::Window) {
        // An X11 terminal has no owner window to be given, so m_setMainWindow is left doing nothing.
        m_processStarter = std::make_unique<QtProcessStarter>();
        m_shutdown = std::make_unique<SystemShutdown>();
        m_scheduler = std::make_unique<UserScheduler>(program.string(), place.file.string());
        m_ticker = std::make_unique<QtTicker>();
        m_windowClaim = std::make_unique<LockFileClaim>(place.file, LockFileClaim::Holder::Window);
        return;
    }
    m_programs = std::make_unique<QtForwardingStarter>();
    m_processStarter = std::make_unique<DirectJobStarter>(*m_programs, m_pathStyle);
    // With a terminal on standard error, each job's progress is written over itself there.
    m_errorsIsTerminal = ::isatty(STDERR_FILENO) == 1;
    if (m_errorsIsTerminal)
        m_ticker = std::make_unique<QtTicker>();
}

SystemServices::~SystemServices() = default;

void SystemServices::onEndRequest(std::function<void()> onEnd) {
    m_endListener = std::make_shared<EndSignals>([onEnd = std::move(onEnd)](int) { onEnd(); });
}

std::function<FoundTools()> SystemServices::toolFinder() const {
    return findTools;
}

// The desktop keeps its notifications after the program ends.
void SystemServices::keepNoticeShown() {}

} // namespace quelvano
