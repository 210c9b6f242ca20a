#include "CommandLineProgram.h"

#include "DesktopNotifier.h"
#include "DiskSettingsFile.h"
#include "EndSignals.h"
#include "LocaleRegionalSettings.h"
#include "LockFileClaim.h"
#include "LogindAwake.h"
#include "QtForwardingStarter.h"
#include "QtOutputRunner.h"
#include "QtTicker.h"
#include "SettingsLocation.h"
#include "SystemClock.h"
#include "ToolFinder.h"
#include "VolumeFacts.h"
#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "cli/UnattendedRun.h"
#include "model/SyncModel.h"
#include "platform/DriveState.h"
#include "platform/HistoryFile.h"
#include "platform/JobState.h"
#include "run/FileSystemFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <iostream>
#include <unistd.h>

namespace quelvano {
namespace {

constexpr int kUnusable = static_cast<int>(ExitStatus::Unusable);

int runJobs(const CommandLine& commandLine, int& argc, char** argv) {
    // Qt Core only: the processes and the signals need its event loop, and nothing here needs a display.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quelvano"));

    std::filesystem::path file = commandLine.settingsPath;
    std::filesystem::path carriedFrom;
    if (file.empty()) {
        const SettingsPlace place =
            settingsPlace(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
        file = place.file;
        carriedFrom = place.carriedFrom;
    } else {
        std::error_code error;
        file = std::filesystem::absolute(file, error);
    }
    DiskSettingsFile settings(file, carriedFrom);
    DesktopNotifier notifier;
    // Said on standard error, and to a person: a schedule that never begins would otherwise fail unseen.
    const auto refuse = [&](const std::string& why) {
        std::cerr << "quelvano: " << why << std::endl;
        if (!commandLine.dryRun)
            notifier.notify(kRunNotStarted, why, true);
        return kUnusable;
    };
    // A mistyped path is told as such, not as a file in use.
    if (!settings.read())
        return refuse("não foi possível ler as configurações em " + file.string());
    LockFileClaim claim(file);
    if (!claim.claim())
        return refuse("as configurações em " + file.string() +
                      " estão em uso por outro programa (trava: " + claim.holdName() + ")");

    HistoryFile history(historyFilePath(file));
    DriveState drives(driveStatePath(file), volumeFactsOf);
    JobState records(jobStatePath(file));
    LogindAwake awake;
    QtForwardingStarter programs;
    QtOutputRunner checker;
    FileSystemFolders folders;
    SystemClock clock;
    QtTicker ticker;
    SyncModel model;
    StreamSink out(stdout);
    StreamSink errors(stderr);
    UnattendedRun run(
        model,
        UnattendedSeams{.settings = settings,
                        .findTools = findTools,
                        .programs = programs,
                        .checker = checker,
                        .folders = folders,
                        .clock = clock,
                        .regional = readRegionalSettings(),
                        .history = history,
                        .out = out,
                        .errors = errors,
                        .drives = &drives,
                        .ticker = &ticker,
                        .errorsIsTerminal = ::isatty(STDERR_FILENO) == 1,
                        .records = &records,
                        .notifier = &notifier,
                        .awake = &awake},
        UnattendedOptions{.dryRun = commandLine.dryRun, .onlyOlderThan = commandLine.onlyOlderThan});
    if (commandLine.mode == CommandLine::Mode::Restore)
        run.restoreInstead(commandLine.restoreJob, commandLine.restoreFrom);
    // Ended by the system (cron's kill, Ctrl+C): the run closes its log as cut short.
    EndSignals endSignals([&run](int) { run.terminate(); });
    QTimer::singleShot(0, &application,
                       [&run] { run.start([](int status) { QCoreApplication::exit(status); }); });
    return QCoreApplication::exec();
}

} // namespace

int runCommandLineProgram(const CommandLine& commandLine, int& argc, char** argv) {
    switch (commandLine.mode) {
    case CommandLine::Mode::Help:
        std::cout << helpText();
        return 0;
    case CommandLine::Mode::Version:
        std::cout << versionText();
        return 0;
    case CommandLine::Mode::Run:
    case CommandLine::Mode::Restore:
        return runJobs(commandLine, argc, argv);
    case CommandLine::Mode::Invalid:
    case CommandLine::Mode::Window:
        break;
    }
    std::cerr << refusalText(commandLine.error) << std::flush;
    return kUnusable;
}

} // namespace quelvano
