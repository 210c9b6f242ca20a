#include "RunCommandLine.h"

#include "ExitStatus.h"
#include "HelpText.h"
#include "NoShutdown.h"
#include "UnattendedRun.h"
#include "UnwatchedPrompter.h"
#include "model/SyncModel.h"
#include "platform/SettingsClaim.h"
#include "platform/SettingsCompanions.h"
#include "run/engine/JobRecords.h"
#include "run/seams/Clock.h"
#include "run/seams/Notifier.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/seams/RunHistory.h"
#include "settings/SettingsFile.h"

#include <optional>

namespace quelvano {
namespace {

constexpr int kUnusable = static_cast<int>(ExitStatus::Unusable);
// A scheduled run that finds the settings held (the window's own run or restore, or a run by hand) waits
// for them up to the next hourly try, asking again every few seconds, rather than losing its turn.
constexpr int kScheduledWaitSeconds = 50 * 60;
constexpr int kScheduledRetrySeconds = 5;

// The settings file read from disk once: the check before the hold and the run's own load see the same
// bytes, and a file that changes in between cannot be told about twice.
class SettingsReadOnce : public SettingsFile {
public:
    explicit SettingsReadOnce(SettingsFile& file)
        : m_file(file) {}

    std::string path() const override { return m_file.path(); }

    SettingsRead read() override {
        if (!m_read)
            m_read = m_file.read();
        return *m_read;
    }

    // After a wait the file is read again: the window may have saved other jobs meanwhile, and a job
    // removed there must not be run.
    void forget() { m_read.reset(); }

    void replace(const std::string& bytes) override {
        m_file.replace(bytes);
        m_read = SettingsRead{
            .found = SettingsRead::Found::Bytes, .bytes = bytes, .file = m_file.path(), .reason = {}};
    }

private:
    SettingsFile& m_file;
    std::optional<SettingsRead> m_read;
};

// Lets go of the hold when the run is over, before the program waits on anything else: a person who reads
// what the run told may open the window at once.
class HeldUntilEnd {
public:
    explicit HeldUntilEnd(SettingsClaim& claim)
        : m_claim(claim) {}
    ~HeldUntilEnd() { m_claim.release(); }
    HeldUntilEnd(const HeldUntilEnd&) = delete;
    HeldUntilEnd& operator=(const HeldUntilEnd&) = delete;

private:
    SettingsClaim& m_claim;
};

void keepNotBegun(const std::string& why, const RunSeams& seams) {
    const LocalDateTime now = seams.clock.now();
    seams.history.beginRun();
    seams.history.append(dateTimeText(now, seams.regional) + " - " + kRunNotBegun + why);
    seams.history.flush();
    if (seams.records)
        seams.records->keepUnattendedRun(
            UnattendedOutcome{.when = now, .tried = 0, .confirmed = 0, .problems = {why}});
}

int runJobs(const CommandLine& commandLine, CommandLineServices& services) {
    SettingsReadOnce settings(services.openSettings(commandLine.settingsPath));
    const std::string path = settings.path();
    // Said on standard error, and to a person: a schedule that never begins would otherwise fail unseen.
    const auto refuse = [&](const std::string& why) {
        services.errors() << "quelvano: " << why << "\n";
        if (!commandLine.dryRun)
            services.notifier().notify(kRunNotStarted, why, true);
        return kUnusable;
    };
    // A mistyped path is told as such, not as a file in use; the system's reason tells which.
    if (const SettingsRead read = settings.read(); read.found != SettingsRead::Found::Bytes)
        return refuse(notReadText(read));
    SettingsClaim& claim = services.settingsClaim();
    const HeldUntilEnd letGo(claim);
    bool held = claim.claim();
    if (!held && commandLine.schedule && !commandLine.dryRun) {
        services.errors() << "quelvano: as configurações em " << path
                          << " estão em uso (trava: " << claim.holdName() << "); aguardando até "
                          << std::to_string(kScheduledWaitSeconds / 60) << " minutos\n";
        for (int waited = 0; !held && waited < kScheduledWaitSeconds; waited += kScheduledRetrySeconds) {
            services.pause(kScheduledRetrySeconds);
            held = claim.claim();
        }
        settings.forget();
    }
    // Nobody watches a run from the command line: it asks no one and never shuts the computer down.
    UnwatchedPrompter prompter(services.errors());
    NoShutdown noShutdown;
    const RunSeams seams = services.runSeams(prompter, noShutdown);
    if (!held) {
        const std::string why = "as configurações em " + path +
                                " estão em uso por outro programa (trava: " + claim.holdName() + ")";
        // A run that never began is kept beside the settings, where the window tells of it at its next start.
        if (commandLine.mode == CommandLine::Mode::Run && !commandLine.dryRun)
            keepNotBegun(why, seams);
        return refuse(why);
    }

    SyncModel model;
    UnattendedRun run(model,
                      UnattendedSeams{.run = seams,
                                      .settings = settings,
                                      .findTools = services.findTools(),
                                      .out = services.out(),
                                      .errors = services.errors(),
                                      .errorsIsTerminal = services.errorsIsTerminal(),
                                      .notifier = &services.notifier()},
                      UnattendedOptions{.dryRun = commandLine.dryRun,
                                        .onlyOlderThan = commandLine.onlyOlderThan,
                                        .schedule = commandLine.schedule});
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
