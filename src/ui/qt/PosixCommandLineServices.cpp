#include "PosixCommandLineServices.h"

#include "cli/UnattendedRun.h"
#include "model/PathForm.h"
#include "platform/posix/DesktopNotifier.h"
#include "platform/posix/DiskSettingsFile.h"
#include "platform/posix/DriveNameProbe.h"
#include "platform/posix/EndSignals.h"
#include "platform/posix/LocaleRegionalSettings.h"
#include "platform/posix/LockFileClaim.h"
#include "platform/posix/LogindAwake.h"
#include "platform/posix/OwnProgramPath.h"
#include "platform/posix/QtForwardingStarter.h"
#include "platform/posix/QtOutputRunner.h"
#include "platform/posix/QtTicker.h"
#include "platform/posix/SettingsLocation.h"
#include "platform/posix/SystemClock.h"
#include "platform/posix/ToolFinder.h"
#include "platform/posix/VolumeFacts.h"
#include "run/disk/FileSystemFolders.h"

#include <QTimer>
#include <filesystem>
#include <unistd.h>

namespace quelvano {

struct PosixCommandLineServices::RunParts {
    LogindAwake awake;
    DriveNameProbe nameProbe;
    QtForwardingStarter programs;
    QtOutputRunner checker;
    FileSystemFolders folders;
    SystemClock clock;
    QtTicker ticker;
};

// Qt Core only: the processes and the signals need its event loop, and nothing here needs a display.
PosixCommandLineServices::PosixCommandLineServices(int& argc, char** argv)
    : m_application(argc, argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Quelvano"));
}

PosixCommandLineServices::~PosixCommandLineServices() = default;

std::unique_ptr<SettingsFile> PosixCommandLineServices::openSettings(const std::string& named) {
    if (named.empty()) {
        const SettingsPlace place = settingsPlace(ownProgramPath());
        return std::make_unique<DiskSettingsFile>(place.file, place.carriedFrom);
    }
    std::error_code error;
    return std::make_unique<DiskSettingsFile>(std::filesystem::absolute(named, error));
}

std::unique_ptr<SettingsClaim> PosixCommandLineServices::settingsClaim(const std::string& path) {
    return std::make_unique<LockFileClaim>(path);
}

Notifier& PosixCommandLineServices::notifier() {
    if (!m_notifier)
        m_notifier = std::make_unique<DesktopNotifier>();
    return *m_notifier;
}

SystemRunSeams PosixCommandLineServices::runSeams() {
    if (!m_runParts)
        m_runParts = std::make_unique<RunParts>();
    RunParts& parts = *m_runParts;
    return SystemRunSeams{.findTools = findTools,
                          .programs = parts.programs,
                          .checker = parts.checker,
                          .folders = parts.folders,
                          .clock = parts.clock,
                          .regional = readRegionalSettings(),
                          .pathStyle = kPickerPathStyle,
                          .ticker = &parts.ticker,
                          .errorsIsTerminal = ::isatty(STDERR_FILENO) == 1,
                          .awake = &parts.awake,
                          .nameProbe = &parts.nameProbe,
                          .volumeOf = volumeFactsOf};
}

// Before the event loop runs: nothing else waits on this thread.
void PosixCommandLineServices::pause(int seconds) {
    ::sleep(static_cast<unsigned>(seconds));
}

int PosixCommandLineServices::runUntilEnd(UnattendedRun& run) {
    // Ended by the system (cron's kill, Ctrl+C): the run closes its log as cut short.
    EndSignals endSignals([&run](int) { run.terminate(); });
    QTimer::singleShot(0, &m_application,
                       [&run] { run.start([](int status) { QCoreApplication::exit(status); }); });
    return QCoreApplication::exec();
}

} // namespace quelvano
