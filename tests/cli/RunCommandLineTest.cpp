/*
 * Drives runCommandLine with fakes and checks its exit status, its two outputs, its notices and
 * the order of its steps. FakeServices hands out an in-memory settings file, a claim on it and a
 * process starter that fails at once. The file, the claim and the services write into one shared
 * event list, so a test can compare the whole sequence, from opening and reading through claiming
 * and running to letting go. Pauses and the event loop are faked too, so a test that waits takes
 * no time.
 */
#include "cli/RunCommandLine.h"

#include "cli/UnattendedRun.h"
#include "platform/SettingsClaim.h"
#include "run/seams/AwakeRequest.h"
#include "run/seams/Notifier.h"
#include "support/FakeSystem.h"
#include "support/MemorySettingsFile.h"
#include "support/RunFakes.h"
#include "support/TextSink.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelvano {
namespace {

using Events = std::vector<std::string>;

// A settings file in memory that counts how often it is read and says when.
class CountedSettingsFile : public test::MemorySettingsFile {
public:
    CountedSettingsFile(std::optional<std::string> initial, std::string path, Events& events)
        : MemorySettingsFile(std::move(initial), std::move(path))
        , m_events(events) {}

    // Recorded before the base class answers, so a read that fails is listed as well.
    SettingsRead read() override {
        m_events.push_back("read");
        return MemorySettingsFile::read();
    }

private:
    Events& m_events;
};

class FakeClaim : public SettingsClaim {
public:
    // Refuses the first `refusals` claims, then answers `free`.
    FakeClaim(bool free, Events& events, int refusals = 0)
        : m_free(free)
        , m_refusals(refusals)
        , m_events(events) {}
    FakeClaim(const FakeClaim&) = delete;
    FakeClaim& operator=(const FakeClaim&) = delete;

    bool claim() override {
        m_events.push_back("claim");
        // With 3 refusals the first three claims give false and the fourth gives m_free. With
        // none, the first claim gives m_free already.
        if (m_refusals > 0) {
            --m_refusals;
            return false;
        }
        return m_free;
    }
    std::string holdName() const override { return "/dados/quelvano.ini.lock"; }
    // Recorded whether or not a claim succeeded, which is why a refused run also shows "let go".
    void release() override { m_events.push_back("let go"); }

private:
    bool m_free;
    int m_refusals;
    Events& m_events;
};

class RecordingNotifier : public Notifier {
public:
    void notify(const std::string& summary, const std::string& body, bool problem) override {
        shown.push_back(summary + " | " + body + (problem ? " | problema" : ""));
    }
    std::vector<std::string> shown;
};

// The instance owns what its methods return by reference, so it must outlive the call under test.
// A second openSettings or settingsClaim would replace, and so destroy, the object the first one
// returned.
class FakeServices : public CommandLineServices {
public:
    OutputSink& out() override { return printed; }
    OutputSink& errors() override { return errorsPrinted; }

    SettingsFile& openSettings(const std::string& named) override {
        events.push_back("open " + named);
        // nullopt stands for a file that does not exist, as opposed to one that is there but
        // empty.
        file = std::make_unique<CountedSettingsFile>(settingsThere ? std::optional<std::string>(settingsBytes)
                                                                   : std::nullopt,
                                                     "/dados/quelvano.ini", events);
        file->unreadable = settingsUnreadable;
        opened = file.get();
        return *file;
    }

    SettingsClaim& settingsClaim() override {
        // Takes the path of the file opened last, so openSettings must have been called first;
        // `opened` is null until then.
        events.push_back("hold " + opened->path());
        claim = std::make_unique<FakeClaim>(settingsFree, events, claimsRefused);
        return *claim;
    }

    Notifier& notifier() override { return notices; }

    // Adds up the seconds instead of sleeping. duringPause lets a test change the settings while
    // the run believes it is waiting.
    void pause(int seconds) override {
        pausedSeconds += seconds;
        if (duringPause)
            duringPause();
    }
    // Every job's rsync fails to start.
    RunSeams runSeams(Prompter& prompter, ShutdownRequest& shutdown) override {
        return fakes.seamsWith(programs, prompter, shutdown);
    }
    std::function<FoundTools()> findTools() override { return {}; }
    bool errorsIsTerminal() override { return false; }

    // No loop turns here: the run has to report its end before run.start returns, and if it has
    // not, the result is -1, which is no exit status. The callback refers to a local variable, so
    // it must not be called after this method returns.
    int runUntilEnd(UnattendedRun& run) override {
        events.push_back("loop");
        std::optional<int> status;
        run.start([&status](int exitStatus) { status = exitStatus; });
        return status.value_or(-1);
    }

    void afterRun() override { events.push_back("after"); }

    // Missing unless there.
    std::string settingsBytes;
    bool settingsThere = false;
    // The system's reason, for a file that is there but cannot be read.
    std::string settingsUnreadable;
    bool settingsFree = true;
    int claimsRefused = 0;
    int pausedSeconds = 0;
    std::function<void()> duringPause;
    SettingsFile* opened = nullptr;
    Events events;
    test::TextSink printed;
    test::TextSink errorsPrinted;
    RecordingNotifier notices;

private:
    class NoPrograms : public ProcessStarter {
        void start(const std::string&, const JobCommand&,
                   std::function<void(ProcessOutcome)> onEnd) override {
            // The outcome is delivered before start() returns, which is what lets runUntilEnd do
            // without a loop.
            onEnd({false, 0});
        }
    } programs;
    test::RunFakes fakes{PathStyle::Native};
    std::unique_ptr<CountedSettingsFile> file;
    std::unique_ptr<FakeClaim> claim;
};

CommandLine commandLine(CommandLine::Mode mode, bool dryRun = false) {
    CommandLine line;
    line.mode = mode;
    line.dryRun = dryRun;
    // This name differs from the path the fake file reports, so the events show the name given at
    // the opening and the file's own path from then on.
    line.settingsPath = "quelvano.ini";
    return line;
}

constexpr const char* kNotStarted = "Quelvano: a execução sem janela não começou";

TEST(RunCommandLineTest, HelpAndVersionGoToStandardOutputAndARefusalToStandardErrorWithTwo) {
    FakeServices help;
    EXPECT_EQ(runCommandLine(commandLine(CommandLine::Mode::Help), help), 0);
    EXPECT_TRUE(help.printed.str().starts_with("Uso: quelvano [--run"));
    EXPECT_EQ(help.errorsPrinted.str(), "");

    // A fresh instance for each mode, because outputs and events pile up in the services.
    FakeServices version;
    EXPECT_EQ(runCommandLine(commandLine(CommandLine::Mode::Version), version), 0);
    EXPECT_TRUE(version.printed.str().starts_with("quelvano "));

    FakeServices refused;
    CommandLine wrong = commandLine(CommandLine::Mode::Invalid);
    wrong.error = "opção desconhecida: --rn";
    EXPECT_EQ(runCommandLine(wrong, refused), 2);
    EXPECT_EQ(refused.printed.str(), "");
    EXPECT_EQ(refused.errorsPrinted.str(),
              "quelvano: opção desconhecida: --rn\nUse quelvano --help para ver as opções.\n");
    // Nothing was opened, held or started for either.
    EXPECT_TRUE(help.events.empty() && version.events.empty() && refused.events.empty());
}

// A mistyped path, or a file the system will not read, is told with the system's reason before the file
// is held; a run nobody watches tells a person too.
TEST(RunCommandLineTest, AFileThatCannotBeReadIsRefusedWithTwoAndItsReasonBeforeItIsHeld) {
    // Without a file the reason is "No such file or directory"; with one it is the text set in
    // `unreadable`. The settings text names an rsync and a complete job, so nothing but the
    // reading can be the cause of the refusal.
    const struct {
        const char* name;
        bool there;
        std::string unreadable;
        std::string why;
    } cases[] = {
        {"missing", false, "",
         "não foi possível ler as configurações em /dados/quelvano.ini: No such file or directory"},
        {"no permission", true, "Permission denied",
         "não foi possível ler as configurações em /dados/quelvano.ini: Permission denied"},
    };
    for (const auto& c : cases) {
        // A dry run is refused with the same status and message as a real one, but shows no
        // notice.
        for (const bool dryRun : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dryRun ? ", dry run" : ""));
            FakeServices services;
            services.settingsThere = c.there;
            services.settingsBytes = "[MAIN]\nrsyncpath=/usr/bin/rsync\n[JOBS]\njobsrc1=/a\njobdest1=/b\n";
            services.settingsUnreadable = c.unreadable;
            EXPECT_EQ(runCommandLine(commandLine(CommandLine::Mode::Run, dryRun), services), 2);
            EXPECT_EQ(services.errorsPrinted.str(), "quelvano: " + c.why + "\n");
            // "after" is expected even here: the closing step follows a refusal as well as a run.
            EXPECT_EQ(services.events, (Events{"open quelvano.ini", "read", "after"}));
            if (dryRun)
                EXPECT_TRUE(services.notices.shown.empty());
            else
                EXPECT_EQ(services.notices.shown, (std::vector<std::string>{std::string(kNotStarted) + " | " +
                                                                            c.why + " | problema"}));
        }
    }
}

TEST(RunCommandLineTest, AFileHeldByAnotherProgramIsRefusedWithTwoAndNothingRuns) {
    FakeServices services;
    services.settingsThere = true;
    services.settingsBytes = "[MAIN]\nrsyncpath=/usr/bin/rsync\n[JOBS]\njobsrc1=/a\njobdest1=/b\n";
    // claimsRefused stays 0, so the very first claim answers false; and as no schedule is set, the
    // refusal comes without a wait.
    services.settingsFree = false;
    EXPECT_EQ(runCommandLine(commandLine(CommandLine::Mode::Restore), services), 2);
    const std::string why = "as configurações em /dados/quelvano.ini estão em uso por outro programa "
                            "(trava: /dados/quelvano.ini.lock)";
    EXPECT_EQ(services.errorsPrinted.str(), "quelvano: " + why + "\n");
    EXPECT_EQ(services.notices.shown,
              (std::vector<std::string>{std::string(kNotStarted) + " | " + why + " | problema"}));
    // The absence of "loop" is what shows that no run was started.
    EXPECT_EQ(services.events,
              (Events{"open quelvano.ini", "read", "hold /dados/quelvano.ini", "claim", "let go", "after"}));
}

// A scheduled run that finds the window's own run under way waits for it, asking again every few seconds,
// instead of losing its turn; a run started by hand is refused at once.
TEST(RunCommandLineTest, AScheduledRunWaitsForTheSettingsHeldByAnotherRun) {
    for (const bool scheduled : {true, false}) {
        SCOPED_TRACE(scheduled ? "scheduled" : "by hand");
        FakeServices services;
        services.settingsThere = true;
        // No job is configured, so once the settings are held the run ends with a known message.
        services.settingsBytes = "[MAIN]\nrsyncpath=/usr/bin/rsync\n";
        services.claimsRefused = scheduled ? 3 : 0;
        CommandLine line = commandLine(CommandLine::Mode::Run);
        if (scheduled)
            line.schedule = Schedule{};

        runCommandLine(line, services);

        // Three refusals make four claims, and 15 seconds in all come to 5 for each of the three
        // waits. By hand the first claim succeeds, so there is one claim and no wait.
        EXPECT_EQ(services.pausedSeconds, scheduled ? 15 : 0);
        EXPECT_EQ(std::count(services.events.begin(), services.events.end(), "claim"), scheduled ? 4 : 1);
        // The waiting message is expected once, not once for each refusal, and before the run's
        // own message.
        EXPECT_EQ(services.errorsPrinted.str(),
                  std::string(scheduled
                                  ? "quelvano: as configurações em /dados/quelvano.ini estão em uso (trava: "
                                    "/dados/quelvano.ini.lock); aguardando até 50 minutos\n"
                                  : "") +
                      "quelvano: nenhum trabalho configurado em /dados/quelvano.ini\n");
    }
}

// The window saves while the scheduled run waits: the run reads the file again, and a job removed there
// is not run.
TEST(RunCommandLineTest, AScheduledRunThatWaitedRunsTheJobsSavedMeanwhile) {
    FakeServices services;
    services.settingsThere = true;
    // The file has one job at first and none after the wait. A single refusal is enough to cause
    // the pause in which it is replaced.
    services.settingsBytes = "[MAIN]\nrsyncpath=/usr/bin/rsync\n[JOBS]\njobsrc1=/a\njobdest1=/b\n";
    services.claimsRefused = 1;
    // Called from pause(), which comes after openSettings, so `opened` is set by then.
    services.duringPause = [&services] {
        services.opened->replace("[MAIN]\nrsyncpath=/usr/bin/rsync\n");
    };
    CommandLine line = commandLine(CommandLine::Mode::Run);
    line.schedule = Schedule{};

    runCommandLine(line, services);

    // Had the first reading been used, there would be a job to run and the second message would
    // not appear.
    EXPECT_EQ(services.errorsPrinted.str(),
              "quelvano: as configurações em /dados/quelvano.ini estão em uso (trava: "
              "/dados/quelvano.ini.lock); aguardando até 50 minutos\n"
              "quelvano: nenhum trabalho configurado em /dados/quelvano.ini\n");
}

// The file is read from disk once, held before the run, and let go before the program's last wait.
TEST(RunCommandLineTest, ARunReadsTheFileOnceHoldsItAndLetsItGoBeforeTheEnd) {
    FakeServices services;
    services.settingsThere = true;
    services.settingsBytes = "[MAIN]\nrsyncpath=/usr/bin/rsync\n";
    // 2 and not 0: settings without a job count as unusable, although the run itself was started,
    // as "loop" shows below.
    EXPECT_EQ(runCommandLine(commandLine(CommandLine::Mode::Run), services), 2);
    EXPECT_EQ(services.errorsPrinted.str(), "quelvano: nenhum trabalho configurado em /dados/quelvano.ini\n");
    EXPECT_EQ(services.events, (Events{"open quelvano.ini", "read", "hold /dados/quelvano.ini", "claim",
                                       "loop", "let go", "after"}));
}

} // namespace
} // namespace quelvano
