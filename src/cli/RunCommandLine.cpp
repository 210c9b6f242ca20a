#include "RunCommandLine.h"

#include "ExitStatus.h"
#include "HelpText.h"
#include "UnattendedRun.h"
#include "model/SyncModel.h"
#include "platform/DriveState.h"
#include "platform/HistoryFile.h"
#include "platform/JobState.h"
#include "platform/SettingsClaim.h"
#include "run/FilePaths.h"
#include "run/Notifier.h"
#include "run/RsyncLogFiles.h"
#include "settings/SettingsFile.h"

namespace quelvano {
namespace {

constexpr int kUnusable = static_cast<int>(ExitStatus::Unusable);

// The settings file read from disk once: the check before the hold and the run's own load see the same
// bytes, and a file that changes in between cannot be told about twice.
class SettingsReadOnce : public SettingsFile {
public:
    explicit SettingsReadOnce(SettingsFile& file)
        : m_file(file) {}

    std::string path() const override { return m_file.path(); }

    std::optional<std::string> read() override {
        if (!m_read) {
            m_bytes = m_file.read();
            m_read = true;
        }
        return m_bytes;
    }

    void replace(const std::string& bytes) override {
        m_file.replace(bytes);
        m_bytes = bytes;
        m_read = true;
    }

private:
    SettingsFile& m_file;
    std::optional<std::string> m_bytes;
    bool m_read = false;
};

int runJobs(const CommandLine& commandLine, CommandLineServices& services) {
    const std::unique_ptr<SettingsFile> file = services.openSettings(commandLine.settingsPath);
    SettingsReadOnce settings(*file);
    const std::string path = settings.path();
    // Said on standard error, and to a person: a schedule that never begins would otherwise fail unseen.
    const auto refuse = [&](const std::string& why) {
        services.errors() << "quelvano: " << why << "\n";
        if (!commandLine.dryRun)
            services.notifier().notify(kRunNotStarted, why, true);
        return kUnusable;
    };
    // A mistyped path is told as such, not as a file in use.
    if (!settings.read())
        return refuse("não foi possível ler as configurações em " + path);
    const std::unique_ptr<SettingsClaim> claim = services.settingsClaim(path);
    if (!claim->claim())
        return refuse("as configurações em " + path +
                      " estão em uso por outro programa (trava: " + claim->holdName() + ")");

    const SystemRunSeams system = services.runSeams();
    HistoryFile history(historyFilePath(path));
    const std::unique_ptr<RsyncLogFiles> rsyncLogs = rsyncLogsFallingBackTo(folderOf(path));
    DriveState drives(driveStatePath(path), system.volumeOf);
    JobState records(jobStatePath(path));
    SyncModel model;
    UnattendedRun run(
        model,
        UnattendedSeams{.settings = settings,
                        .system = system,
                        .history = history,
                        .out = services.out(),
                        .errors = services.errors(),
                        .drives = &drives,
                        .rsyncLogs = *rsyncLogs,
                        .records = &records,
                        .notifier = &services.notifier()},
        UnattendedOptions{.dryRun = commandLine.dryRun, .onlyOlderThan = commandLine.onlyOlderThan});
    if (commandLine.mode == CommandLine::Mode::Restore)
        run.restoreInstead(commandLine.restoreJob, commandLine.restoreFrom);
    return services.runUntilEnd(run);
}

} // namespace

int runCommandLine(const CommandLine& commandLine, CommandLineServices& services) {
    switch (commandLine.mode) {
    case CommandLine::Mode::Help:
        services.out() << helpText();
        return 0;
    case CommandLine::Mode::Version:
        services.out() << versionText();
        return 0;
    case CommandLine::Mode::Run:
    case CommandLine::Mode::Restore: {
        const int status = runJobs(commandLine, services);
        services.afterRun();
        return status;
    }
    case CommandLine::Mode::Invalid:
    case CommandLine::Mode::Window:
        break;
    }
    services.errors() << refusalText(commandLine.error);
    return kUnusable;
}

} // namespace quelvano
