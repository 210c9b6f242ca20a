#include "PosixCommandLineServices.h"

#include "cli/UnattendedRun.h"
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
#include <unistd.h>

namespace quelvano {

// Qt Core only: the processes and the signals need its event loop, and nothing here needs a display.
PosixCommandLineServices::PosixCommandLineServices(int& argc, char** argv)
    : m_application(argc, argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Quelvano"));
}

// The starters and the ticker are Qt objects: they go before the application.
PosixCommandLineServices::~PosixCommandLineServices() {
    closeSystem();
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
