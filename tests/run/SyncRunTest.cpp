/*
 * Drives whole synchronisation runs through SyncRun with fakes in place of the terminal, the rsync
 * dry runs, the disks, the clock and the prompts. A job goes through a dry run (the look), a
 * terminal start, and a verdict taken from rsync's log or from a second dry run (the check). A
 * test lets these steps answer at once, or holds them and answers by hand to act in between. It
 * then compares the window's log, the history, the colour and the exact command lines, most of
 * them as literal text.
 */
#include "run/engine/SyncRun.h"

#include "model/SyncModel.h"
#include "run/disk/NameProbe.h"
#include "run/seams/DestinationDrives.h"
#include "support/FakeStarter.h"
#include "support/FakeSystem.h"
#include "support/RecordingPrompter.h"
#include "support/RunFakes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace quelvano {
namespace {

using Lines = std::vector<std::string>;

using test::CountingShutdown;
using test::FakeDrives;
using test::FakeStarter;
using test::FixedClock;

// Shown before the first job when the shutdown option is set at that moment.
constexpr const char* kWarning = "Ao final do processo o sistema será desligado automaticamente, para que o "
                                 "processo ocorra com sucesso salve e feche outros programas.";
// The first member tells whether the process started, the second is its exit code, which means
// nothing when it did not start.
const ProcessOutcome kRan{true, 0};
const ProcessOutcome kNotStarted{false, 0};

// The fakes are a base class, so they exist before the members, and seams() can already be called
// while run is being initialised. Changes that tests make later to the fakes, such as
// starter.answerAtOnce, still reach the run.
class SyncRunTest : public ::testing::Test, protected test::RunFakes {
protected:
    SyncRunTest() {
        // Only colour changes are kept, so colours holds the sequence a user would see, for
        // example Yellow while running and then Aqua or Fault.
        model.setListener([this](ModelPart part) {
            if (part == ModelPart::LogColour)
                colours.push_back(model.log().colour());
        });
        run.setRunningListener([this](bool running) { runningChanges.push_back(running); });
        // The terminal gets this path as it stands in its words, while the dry runs start the
        // program directly as C:/cygwin/bin/rsync.exe; tests below check both forms.
        model.setRsyncPath("/cygdrive/C/cygwin/bin/rsync.exe");
        model.setTerminalPath("C:\\cygwin\\bin\\mintty.exe");
    }

    // Counting from 1 makes row n copy from Dados n. The source has no trailing slash, so rsync
    // makes the folder Dados1 inside Copia instead of pouring its contents there.
    void addJobs(int count) {
        for (int i = 1; i <= count; ++i)
            model.appendJob("/cygdrive/C/Dados" + std::to_string(i), "/cygdrive/E/Copia/");
    }

    // The log without its timestamps.
    Lines events() const {
        // Cuts at the first " - ", so "20/01/2015 14:03:22 - Tarefa1 iniciada" becomes " - Tarefa1
        // iniciada". Blank lines hold no dash and stay as they are, which keeps line positions the
        // same as in the log.
        Lines lines;
        for (const std::string& line : model.log().lines()) {
            const std::size_t dash = line.find(" - ");
            lines.push_back(dash == std::string::npos ? line : line.substr(dash));
        }
        return lines;
    }

    // The model stands before the run because members are initialised in this order and the run is
    // built on it.
    SyncModel model;
    SyncRun run{model, seams()};
    std::vector<LogColour> colours;
    std::vector<bool> runningChanges;
};

// The first job stays open until starter.end(), so the state in the middle of the run can be
// checked. The second one cannot start, which gives one job that checks out and one that fails.
TEST_F(SyncRunTest, RunsRowsInTurnAndLogsEachStepWithItsTime) {
    addJobs(2);
    model.setPatterns({"*.tmp", "~*"});
    EXPECT_EQ(model.log().colour(), LogColour::ButtonFace);

    run.RunJobs();
    EXPECT_TRUE(run.isRunning());
    EXPECT_EQ(model.log().colour(), LogColour::Yellow);
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].program, "C:\\cygwin\\bin\\mintty.exe");
    // The log options come after the paths. rsync has a sending and a receiving side even on one
    // machine, and -M hands its option to the far side; both sides therefore write to the same
    // file, and the format asks the receiver for the sizes.
    EXPECT_EQ(
        starter.starts[0].parameters,
        " -t 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e /cygdrive/C/cygwin/bin/rsync.exe --delete-before "
        "-av --exclude '*.tmp'  --exclude '~*'  '/cygdrive/C/Dados1' '/cygdrive/E/Copia/' "
        "'--log-file=/cygdrive/C/Temp/quelvano/tarefa1.log' "
        "'-M--log-file=/cygdrive/C/Temp/quelvano/tarefa1.log' "
        "'-M--log-file-format=%i %l %n%L' ");

    // The clock moves before the job ends, so the end gets 14:05:10 while the start keeps
    // 14:03:22. The terminal's exit code 23 is recorded in jobEnds() but does not spoil the job:
    // rsync's own log decides the verdict.
    clock.moment = {2015, 1, 20, 14, 5, 10};
    starter.end({true, 23});
    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(starter.title(1), "Tarefa2");
    EXPECT_TRUE(run.isRunning());

    clock.moment = {2015, 1, 20, 14, 5, 11};
    // A terminal that could not start gives the error line alone. There is no copy to check, and
    // the run ends as this was the last row.
    starter.end(kNotStarted);
    EXPECT_FALSE(run.isRunning());

    EXPECT_EQ(model.log().lines(), (Lines{
                                       "20/01/2015 14:03:22 - Iniando processo de sincronismo",
                                       "",
                                       "20/01/2015 14:03:22 - Tarefa1 iniciada",
                                       "20/01/2015 14:05:10 - Tarefa1 finalizada",
                                       "20/01/2015 14:05:10 - Tarefa1 conferida: nada a copiar",
                                       "20/01/2015 14:05:10 - Tarefa2 iniciada",
                                       "20/01/2015 14:05:11 - Erro na tarefa2",
                                       "20/01/2015 14:05:11 - processo finalizado",
                                       "20/01/2015 14:05:11 - 1 de 2 tarefas conferidas",
                                       "",
                                   }));
    // The job that could not start did not check out.
    EXPECT_EQ(colours, (std::vector{LogColour::Yellow, LogColour::Fault}));
    // With nothing more to tell than the window shows, the history holds the same lines, blank
    // ones included.
    EXPECT_EQ(history.lines, model.log().lines());
    EXPECT_EQ(runningChanges, (std::vector{true, false}));
    ASSERT_EQ(run.jobEnds().size(), 2u);
    EXPECT_EQ(run.jobEnds()[0].row, 1);
    EXPECT_TRUE(run.jobEnds()[0].outcome.started);
    EXPECT_EQ(run.jobEnds()[0].outcome.exitCode, 23);
    EXPECT_EQ(run.jobEnds()[1].row, 2);
    EXPECT_FALSE(run.jobEnds()[1].outcome.started);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(shutdown.requests, 0);
}

TEST_F(SyncRunTest, TimestampsFollowTheRegionalSettings) {
    // The twelve-hour settings go into a copy of the seams, so the fixture's own run keeps its
    // format.
    RunSeams twelveHourSeams = seams();
    twelveHourSeams.regional = {"M/d/yyyy", ":", false, true, "AM", "PM", false};
    SyncRun twelveHour{model, twelveHourSeams};
    clock.moment = {2024, 12, 25, 0, 0, 0};
    twelveHour.RunJobs();
    clock.moment = {2024, 12, 25, 0, 5, 7};
    twelveHour.RunJobs();
    // At exactly midnight the stamp holds the date alone; five minutes later the hour 0 is written
    // as 12 with AM.
    EXPECT_EQ(model.log().lines()[0], "12/25/2024 - Iniando processo de sincronismo");
    // A run without jobs writes five lines: start, blank, end, summary, blank. Index 5 is
    // therefore the first line of the second run.
    EXPECT_EQ(model.log().lines()[5], "12/25/2024 12:05:07 AM - Iniando processo de sincronismo");
}

TEST_F(SyncRunTest, WithoutJobRowsTheRunStillLogsColoursAndShutsDown) {
    // With no rows, 0 of 0 jobs counts as a run without a problem: the colour ends as Aqua, and
    // the countdown and the shutdown follow as they would after real jobs.
    model.setShutdownWhenDone(true);
    run.RunJobs();

    EXPECT_EQ(prompter.messages, Lines{kWarning});
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_EQ(events(), (Lines{" - Iniando processo de sincronismo", "", " - processo finalizado",
                               " - 0 de 0 tarefas conferidas", " - Desligando o computador", ""}));
    EXPECT_EQ(colours, (std::vector{LogColour::Yellow, LogColour::Aqua}));
    EXPECT_EQ(prompter.countdowns, Lines{"O computador será desligado em 10 segundos"});
    EXPECT_EQ(shutdown.requests, 1);
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(runningChanges, (std::vector{true, false}));
}

TEST_F(SyncRunTest, BlankRowsAreSkippedWithoutALine) {
    addJobs(3);
    // The blank row leaves the total at 2 but does not renumber the others: the third row is still
    // called Tarefa3.
    model.blankJob(2);
    starter.answerAtOnce = kRan;
    run.RunJobs();

    EXPECT_EQ(events(),
              (Lines{" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada", " - Tarefa1 finalizada",
                     " - Tarefa1 conferida: nada a copiar", " - Tarefa3 iniciada", " - Tarefa3 finalizada",
                     " - Tarefa3 conferida: nada a copiar", " - processo finalizado",
                     " - 2 de 2 tarefas conferidas", ""}));
    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(starter.title(0), "Tarefa1");
    EXPECT_EQ(starter.title(1), "Tarefa3");
    EXPECT_NE(starter.starts[1].parameters.find("'/cygdrive/C/Dados3'"), std::string::npos);
}

// Ends reported inside start() must neither recurse per row nor end the run twice.
TEST_F(SyncRunTest, StartsThatEndAtOnceRunEveryRowToTheEnd) {
    // Each start answers before start() returns, once as a failure and once as an end with code 3.
    // Twenty rows make a lost, doubled or misplaced line visible in the counts.
    for (const ProcessOutcome& outcome : {kNotStarted, ProcessOutcome{true, 3}}) {
        SCOPED_TRACE(outcome.started ? "ended at once" : "failed at once");
        SyncModel freshModel;
        FakeStarter freshStarter;
        freshStarter.answerAtOnce = outcome;
        SyncRun freshRun{freshModel, seamsWith(freshStarter, prompter, shutdown)};
        for (int i = 1; i <= 20; ++i)
            freshModel.appendJob("/src" + std::to_string(i), "/dst/");

        freshRun.RunJobs();

        EXPECT_FALSE(freshRun.isRunning());
        // A job that ran is checked and gets a third line.
        const std::size_t perJob = outcome.started ? 3 : 2;
        const Lines& lines = freshModel.log().lines();
        // Two opening lines, the lines of 20 jobs and three closing lines: 65 when the jobs ran,
        // 45 when they failed to start.
        ASSERT_EQ(lines.size(), 2u + 20u * perJob + 3u);
        for (int row = 1; row <= 20; ++row) {
            const std::string r = std::to_string(row);
            // The first line of a row's block: with three lines a job, row 1 is at 2 and row 20 at
            // 2 + 3 * 19 = 59.
            const std::size_t at = 2 + perJob * static_cast<std::size_t>(row - 1);
            EXPECT_TRUE(lines[at].ends_with(" - Tarefa" + r + " iniciada"));
            EXPECT_TRUE(lines[at + 1].ends_with(outcome.started ? " - Tarefa" + r + " finalizada"
                                                                : " - Erro na tarefa" + r));
            if (outcome.started) {
                EXPECT_TRUE(lines[at + 2].ends_with(" - Tarefa" + r + " conferida: nada a copiar"));
            }
        }
        EXPECT_TRUE(lines[lines.size() - 3].ends_with(" - processo finalizado"));
        EXPECT_TRUE(lines[lines.size() - 2].ends_with(outcome.started ? " - 20 de 20 tarefas conferidas"
                                                                      : " - 0 de 20 tarefas conferidas"));
        EXPECT_EQ(lines.back(), "");
        EXPECT_EQ(freshModel.log().colour(), outcome.started ? LogColour::Aqua : LogColour::Fault);
        // One end for each row shows that no row was reported twice and none was passed over.
        ASSERT_EQ(freshRun.jobEnds().size(), 20u);
        EXPECT_EQ(freshRun.jobEnds().back().outcome.exitCode, outcome.exitCode);
    }
}

TEST_F(SyncRunTest, EachRowIsReadWhenItsTurnComes) {
    addJobs(3);
    model.setPatterns({"*.tmp"});
    run.RunJobs();

    // While row 1 runs: row 2 is removed, a row is added, and the paths, patterns and silence change.
    model.blankJob(2);
    // Row 4 did not exist when the run began, so it is not run: the number of rows is taken at the
    // start. The patterns and the silent option are taken then too, while the two program paths
    // are read again for each job.
    model.appendJob("/added", "/added/");
    model.setRsyncPath("/usr/local/bin/rsync");
    model.setTerminalPath("/usr/bin/stterm");
    model.setPatterns({"*.new"});
    model.setSilent(true);
    starter.end(kRan);

    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(starter.starts[1].program, "/usr/bin/stterm");
    // The title names the row, Tarefa3, but the log file is tarefa2.log because this is the second
    // job to start. The exclude is still the old "*.tmp".
    EXPECT_EQ(starter.starts[1].parameters,
              " -t 'Sincronismo Iniciado - Aguarde (Tarefa3)' -e /usr/local/bin/rsync --delete-before -av "
              "--exclude '*.tmp'  '/cygdrive/C/Dados3' '/cygdrive/E/Copia/' "
              "'--log-file=/cygdrive/C/Temp/quelvano/tarefa2.log' "
              "'-M--log-file=/cygdrive/C/Temp/quelvano/tarefa2.log' '-M--log-file-format=%i %l %n%L' ");
    starter.end(kRan);
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(starter.starts.size(), 2u);
}

TEST_F(SyncRunTest, RowsThatNoLongerExistAreSkipped) {
    addJobs(3);
    run.RunJobs();
    // Row 1 is still running when the table is replaced by two rows. Its turn is over, so /new1
    // does not run; row 2 is read now and runs /new2; row 3 is gone and is passed over.
    model.clearJobs();
    model.appendJob("/new1", "/d/");
    model.appendJob("/new2", "/d/");
    starter.end(kRan);

    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_NE(starter.starts[1].parameters.find("'/new2'"), std::string::npos);
    starter.end(kRan);
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(starter.starts.size(), 2u);
}

TEST_F(SyncRunTest, ShutdownWarningAndCommandReadTheOptionAtTheirOwnTime) {
    // The warning depends on the option at the start and the shutdown on the option at the end.
    // Turning it on at the start only gives the message without a shutdown, and turning it on
    // during the run gives the shutdown without the message.
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "checked at the start only" : "checked at the end only");
        SyncModel freshModel;
        test::RecordingPrompter freshPrompter;
        CountingShutdown freshShutdown;
        SyncRun freshRun{freshModel, seamsWith(starter, freshPrompter, freshShutdown)};
        freshModel.setShutdownWhenDone(atStart);
        freshModel.appendJob("/src", "/dst/");

        freshRun.RunJobs();
        freshModel.setShutdownWhenDone(!atStart);
        starter.end(kRan);

        EXPECT_EQ(freshPrompter.messages, atStart ? Lines{kWarning} : Lines{});
        EXPECT_EQ(freshShutdown.requests, atStart ? 0 : 1);
        EXPECT_FALSE(freshRun.isRunning());
    }
}

// A run cut short never shuts the computer down: the terminal it let go may still be copying.
TEST_F(SyncRunTest, TerminatingEndsTheWaitAndClosesTheRunWithoutShuttingDown) {
    addJobs(3);
    model.setShutdownWhenDone(true);
    run.RunJobs();
    // A copy of the callback lets the test report the end after terminate(), as a real terminal
    // left open would.
    const auto lateReport = starter.starts[0].onEnd;

    run.terminate();

    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(starter.starts.size(), 1u);
    // The job gets its own interrupted line, the two rows behind it get none, and the total still
    // counts the three.
    EXPECT_EQ(events(), (Lines{" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada",
                               " - Tarefa1 interrompida", " - processo finalizado",
                               " - 0 de 3 tarefas conferidas", ""}));
    EXPECT_EQ(model.log().colour(), LogColour::Fault);
    EXPECT_EQ(shutdown.requests, 0);
    EXPECT_TRUE(prompter.countdowns.empty());
    EXPECT_EQ(runningChanges, (std::vector{true, false}));

    // The process ends later: nothing more happens.
    lateReport(kRan);
    // The late report finds its job closed: no line is added, no further row starts, and jobEnds()
    // stays empty since the job was not seen to end.
    EXPECT_EQ(model.log().lines().size(), 7u);
    EXPECT_EQ(starter.starts.size(), 1u);
    EXPECT_TRUE(run.jobEnds().empty());
}

TEST_F(SyncRunTest, TerminatingDuringTheWarningStartsNoRow) {
    // Calls terminate() from inside showMessage(), while RunJobs() is still on the stack and
    // before the first row. The run has to notice this when the prompt returns.
    struct TerminatingPrompter : test::RecordingPrompter {
        SyncRun* run = nullptr;
        void showMessage(const std::string& text) override {
            RecordingPrompter::showMessage(text);
            run->terminate();
        }
    } terminating;
    SyncRun closingRun{model, seamsWith(starter, terminating, shutdown)};
    // Prompter and run need each other, so the pointer is filled in once the run exists and before
    // RunJobs() can show the message.
    terminating.run = &closingRun;
    addJobs(2);
    model.setShutdownWhenDone(true);

    closingRun.RunJobs();

    EXPECT_TRUE(starter.starts.empty());
    // No job had begun, so there is no interrupted line, just the end and the summary. The
    // shutdown option was set and is still not carried out.
    EXPECT_EQ(events(), (Lines{" - Iniando processo de sincronismo", "", " - processo finalizado",
                               " - 0 de 2 tarefas conferidas", ""}));
    EXPECT_EQ(shutdown.requests, 0);
    EXPECT_FALSE(closingRun.isRunning());
}

TEST_F(SyncRunTest, TerminatingWhileIdleChangesNothing) {
    addJobs(1);
    // Ending a run that is not there must leave nothing behind, or the RunJobs() below would stop
    // at once.
    run.terminate();
    EXPECT_TRUE(model.log().lines().empty());

    run.RunJobs();
    EXPECT_EQ(starter.starts.size(), 1u);
    EXPECT_TRUE(run.isRunning());
}

TEST_F(SyncRunTest, ARequestDuringARunIsIgnoredAndALaterRunAppends) {
    addJobs(1);
    model.setShutdownWhenDone(true);
    run.RunJobs();
    // The second request changes nothing: no second warning, no new start, and the log stays at
    // its three lines of start, blank and Tarefa1.
    run.RunJobs();
    EXPECT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(model.log().lines().size(), 3u);
    starter.end(kRan);

    run.RunJobs();
    starter.end(kRan);

    const Lines oneRun = {" - Iniando processo de sincronismo",
                          "",
                          " - Tarefa1 iniciada",
                          " - Tarefa1 finalizada",
                          " - Tarefa1 conferida: nada a copiar",
                          " - processo finalizado",
                          " - 1 de 1 tarefa conferida",
                          " - Desligando o computador",
                          ""};
    Lines twoRuns = oneRun;
    twoRuns.insert(twoRuns.end(), oneRun.begin(), oneRun.end());
    // The second run adds its lines after those of the first instead of clearing them, and
    // jobEnds() likewise holds the ends of both runs.
    EXPECT_EQ(events(), twoRuns);
    EXPECT_EQ(colours, (std::vector{LogColour::Yellow, LogColour::Aqua, LogColour::Yellow, LogColour::Aqua}));
    EXPECT_EQ(runningChanges, (std::vector{true, false, true, false}));
    EXPECT_EQ(shutdown.requests, 2);
    EXPECT_EQ(run.jobEnds().size(), 2u);
}

TEST_F(SyncRunTest, AReportAfterTheJobEndedIsIgnored) {
    addJobs(2);
    run.RunJobs();
    // The first job's callback is called twice. By the second call Tarefa2 is the one running, and
    // the stale report must not be taken for its end.
    const auto firstReport = starter.starts[0].onEnd;
    firstReport(kRan);
    firstReport(kRan);
    EXPECT_EQ(starter.starts.size(), 2u);
    // Start, blank, three lines for Tarefa1 and the start of Tarefa2; a report taken twice would
    // add more.
    EXPECT_EQ(model.log().lines().size(), 6u);
    EXPECT_TRUE(run.isRunning());
}

TEST_F(SyncRunTest, AReportReachingAGoneRunIsDropped) {
    addJobs(1);
    auto shortLived = std::make_unique<SyncRun>(model, seams());
    shortLived->RunJobs();
    // The run is destroyed while its terminal is still open, yet the starter keeps the callback.
    // Calling it afterwards must not touch the run that is gone, and the log stays at three lines.
    shortLived.reset();

    starter.end(kRan);
    EXPECT_EQ(model.log().lines().size(), 3u);
}

// "Remover Trabalho" during a run empties the row; what follows the job must not run rsync on empty words.
TEST_F(SyncRunTest, ARowRemovedDuringItsJobIsCheckedWithTheFoldersItStartedWith) {
    // An empty text stands for a terminal that left no rsync log, which forces the check by dry
    // run. With hold set, a dry run waits for answerLatest(), so the row can be emptied between
    // the steps.
    rsyncLogs.written = "";
    addJobs(2);
    outputRunner.hold = true;
    run.RunJobs();
    outputRunner.answerLatest({true, 0, "", ""}); // the look
    model.blankJob(1);
    starter.end(kRan);

    // The first entry is the look before the job and the second is the check after it, which still
    // names the folders of the row that is now blank.
    ASSERT_EQ(outputRunner.checks.size(), 2u);
    EXPECT_EQ(outputRunner.checks[1].arguments,
              (Lines{"--delete-before", "-a", "-n", "-i", "/cygdrive/C/Dados1", "/cygdrive/E/Copia/"}));
    outputRunner.answerLatest({true, 0, "", ""});
    const Lines shown = events();
    EXPECT_NE(std::find(shown.begin(), shown.end(), " - Tarefa1 conferida"), shown.end());
}

TEST_F(SyncRunTest, AJobWhoseRsyncLeftNoLogIsCheckedByADryRunBeforeTheNextStarts) {
    rsyncLogs.written = "";
    addJobs(2);
    model.setPatterns({"*.tmp"});
    outputRunner.hold = true;
    run.RunJobs();
    outputRunner.answerLatest({true, 0, "", ""}); // the look
    starter.end({true, 1});                       // a terminal's own status says nothing of rsync's

    // The run waits for the check before it goes on to the next row, so Tarefa2 has not started
    // yet.
    EXPECT_EQ(run.phase(), SyncRun::Phase::Checking);
    EXPECT_EQ(starter.starts.size(), 1u);
    ASSERT_EQ(outputRunner.checks.size(), 2u);
    EXPECT_EQ(outputRunner.checks[1].program, "C:/cygwin/bin/rsync.exe");
    // The check asks with -i, which lists what still differs; the look before a job uses -ii,
    // which lists unchanged items as well. The exclude goes here as separate words without quotes,
    // since no shell reads them.
    EXPECT_EQ(outputRunner.checks[1].arguments, (Lines{"--delete-before", "-a", "-n", "-i", "--exclude",
                                                       "*.tmp", "/cygdrive/C/Dados1", "/cygdrive/E/Copia/"}));

    // Answering the check lets the next row begin, and it begins with a look of its own; the
    // terminal opens after the second answer.
    outputRunner.answerLatest({true, 0, "", ""});
    EXPECT_EQ(run.phase(), SyncRun::Phase::Looking);
    outputRunner.answerLatest({true, 0, "", ""});
    EXPECT_EQ(run.phase(), SyncRun::Phase::WaitingForTerminal);
    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(starter.title(1), "Tarefa2");
}

TEST_F(SyncRunTest, TheCheckDecidesTheJobsLineTheSummaryAndTheColour) {
    // The line is what the window shows for the job, and the details are what the history alone
    // gets below it.
    const struct {
        const char* name;
        CapturedRun check;
        const char* line;
        Lines details;
        LogColour colour;
    } cases[] = {
        {"nothing left to copy", {true, 0, "", ""}, " - Tarefa1 conferida", {}, LogColour::Aqua},
        {"items still differ",
         {true, 0, ">f+++++++++ Dados1/a.jpg\n*deleting   Dados1/velho.txt\n", ""},
         " - Tarefa1 com problema: 2 itens pendentes (Dados1/a.jpg, Dados1/velho.txt)",
         {"    pendente: >f+++++++++ Dados1/a.jpg", "    pendente: *deleting   Dados1/velho.txt"},
         LogColour::Fault},
        {"rsync failed",
         {true, 23, "", "rsync: change_dir \"/x\" failed: No such file or directory (2)\nrsync error: x\n"},
         " - Tarefa1 com problema: código 23, transferência parcial por causa de erro: rsync: change_dir "
         "\"/x\" failed: No such file or directory (2)",
         {"    rsync: rsync: change_dir \"/x\" failed: No such file or directory (2)",
          "    rsync: rsync error: x"},
         LogColour::Fault},
        {"rsync missing",
         {false, 0, "", ""},
         " - Tarefa1 com problema: o rsync não pôde ser iniciado para conferir a cópia",
         {},
         LogColour::Fault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncModel freshModel;
        test::RunFakes fresh;
        fresh.starter.answerAtOnce = kRan;
        // This one answer serves the look before the job as well as the check. None of the cases
        // stops the job at the look: a look that failed does not, and one deletion is too few to
        // ask about.
        fresh.outputRunner.answer = c.check;
        // The terminal ran no rsync that left a log.
        fresh.rsyncLogs.written = "";
        SyncRun freshRun{freshModel, fresh.seams()};
        freshModel.appendJob("/cygdrive/C/Dados1", "/cygdrive/E/Copia/");

        freshRun.RunJobs();

        const Lines& shown = freshModel.log().lines();
        // Start, blank, job started, job ended, the notice that no log was left, the verdict, the
        // end, the summary and a blank.
        ASSERT_EQ(shown.size(), 9u);
        EXPECT_EQ(shown[3], "20/01/2015 14:03:22 - Tarefa1 finalizada");
        EXPECT_EQ(shown[4],
                  "20/01/2015 14:03:22 - Tarefa1: o rsync não deixou registro; conferindo por simulação");
        EXPECT_EQ(shown[5], std::string("20/01/2015 14:03:22") + c.line);
        const bool confirmed = c.colour == LogColour::Aqua;
        EXPECT_EQ(shown[7],
                  std::string("20/01/2015 14:03:22 - ") + (confirmed ? "1" : "0") + " de 1 tarefa conferida");
        EXPECT_EQ(freshModel.log().colour(), c.colour);
        // The history holds every shown line, and after the job's line what did not fit the window.
        Lines expected(shown.begin(), shown.begin() + 6);
        // The details go in right behind the verdict, which is the sixth line, and the closing
        // lines follow them.
        expected.insert(expected.end(), c.details.begin(), c.details.end());
        expected.insert(expected.end(), shown.begin() + 6, shown.end());
        EXPECT_EQ(fresh.history.lines, expected);
    }
}

TEST_F(SyncRunTest, TerminatingDuringACheckDropsItsReport) {
    // No log was left, so at the moment of terminate() the verdict hangs on the open dry run.
    rsyncLogs.written = "";
    addJobs(2);
    outputRunner.hold = true;
    run.RunJobs();
    outputRunner.answerLatest({true, 0, "", ""});
    starter.end(kRan);
    run.terminate();

    EXPECT_FALSE(run.isRunning());
    // The answer would have confirmed the job had it come in time. Now it adds nothing: the log
    // has no verdict for Tarefa1 and the summary says 0 of 2.
    outputRunner.answerLatest({true, 0, "", ""});
    EXPECT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(events(),
              (Lines{" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada", " - Tarefa1 finalizada",
                     " - Tarefa1: o rsync não deixou registro; conferindo por simulação",
                     " - processo finalizado", " - 0 de 2 tarefas conferidas", ""}));
}

// 200,000 items still pending after a job: the history keeps the first 1,000 and a count, and reaches the
// disk once a job and once at the end, never a line at a time.
TEST_F(SyncRunTest, TheHistoryKeepsABoundedDetailAndIsWrittenOnceAJobAndAtTheEnd) {
    rsyncLogs.written = "";
    std::string pending;
    // Each line is a file still to be copied. The window names three of them and the number, and
    // the history must cut the list rather than store it whole.
    for (int i = 0; i < 200000; ++i)
        pending += ">f+++++++++ Dados1/f" + std::to_string(i) + "\n";
    addJobs(2);
    outputRunner.hold = true;
    run.RunJobs();
    outputRunner.answerLatest({true, 0, "", ""}); // the look
    starter.end(kRan);
    outputRunner.answerLatest({true, 0, pending, ""}); // the check
    outputRunner.answerLatest({true, 0, "", ""});      // the second job's look
    starter.end(kRan);
    outputRunner.answerLatest({true, 0, "", ""}); // its check

    EXPECT_FALSE(run.isRunning());
    const Lines& kept = history.lines;
    const auto problem = std::find_if(kept.begin(), kept.end(), [](const std::string& line) {
        return line.ends_with(
            " - Tarefa1 com problema: 200000 itens pendentes (Dados1/f0, Dados1/f1, Dados1/f2, …)");
    });
    ASSERT_NE(problem, kept.end());
    // Asserted first because the checks below read up to problem[1002].
    ASSERT_GT(kept.end() - problem, 1002);
    EXPECT_EQ(problem[1], "    pendente: >f+++++++++ Dados1/f0");
    EXPECT_EQ(problem[1000], "    pendente: >f+++++++++ Dados1/f999");
    // 200,000 items less the 1,000 that were kept.
    EXPECT_EQ(problem[1001], "    … e mais 199.000 linhas");
    // The stamp "20/01/2015 14:03:22" is 19 characters long, so the rest begins at the dash.
    EXPECT_EQ(problem[1002].substr(19), " - Tarefa2 iniciada");
    // The history holds what the window shows plus 1,000 detail lines and the one line with the
    // count.
    EXPECT_EQ(kept.size(), model.log().lines().size() + 1001);
    // Flushed when each job was over and at the end; the run began first.
    const std::size_t firstJobOver = static_cast<std::size_t>(problem - kept.begin()) + 1002;
    EXPECT_EQ(history.runsBegunAt, std::vector<std::size_t>{0});
    // The first write covers the problem line and the 1,001 below it, hence the 1,002. The second
    // job adds four lines: started, ended, no log left, checked. The last write takes in the
    // closing lines.
    EXPECT_EQ(history.flushedAt, (std::vector<std::size_t>{firstJobOver, firstJobOver + 4, kept.size()}));
}

// Ticks only when the test says so.
class HandTicker : public Ticker {
public:
    // Keeps the callback instead of timing it; the test calls tick() where a real timer would
    // fire.
    void start(int milliseconds, std::function<void()> callback) override {
        interval = milliseconds;
        tick = std::move(callback);
    }
    // Clearing the callback lets a test see whether the ticker is running by testing tick itself.
    void stop() override { tick = nullptr; }

    int interval = 0;
    std::function<void()> tick;
};

TEST_F(SyncRunTest, WhileAJobRunsTheStatusLineTellsWhatRsyncHasDoneSoFar) {
    HandTicker ticker;
    rsyncLogs.written = "";
    RunSeams pacedSeams = seams();
    pacedSeams.ticker = &ticker;
    SyncRun paced{model, pacedSeams};
    // A run borrows the status line, so a text is put there first to see it come back at the end.
    model.setStatusText("Configurações salvas em /home/ana/.config/quelvano.ini");
    addJobs(3);
    // With the first row blank, the status line counts jobs and not rows: Tarefa2 is shown as job
    // 1 of 2.
    model.blankJob(1);
    std::vector<std::string> shown;
    model.setListener([&](ModelPart part) {
        if (part == ModelPart::Status)
            shown.push_back(model.statusText());
    });
    paced.RunJobs();

    ASSERT_TRUE(ticker.tick);
    EXPECT_LE(ticker.interval, 1000);
    // The reference reaches into the fake's stored file, so text added here is what the run reads
    // at its next tick, as if rsync were writing meanwhile.
    std::string& log = rsyncLogs.files.begin()->second;
    // The new folder counts as an item: with 1,233 files that makes 1,234. The files add 1,233 *
    // 45,415 = 55,996,695 bytes, shown as 56 MB.
    log = "2015/01/20 14:03:22 [7] receiving file list\n2015/01/20 14:03:22 [7] cd+++++++++ 4096 Dados2/\n";
    for (int i = 0; i < 1233; ++i)
        log += "2015/01/20 14:03:22 [7] >f+++++++++ 45415 Dados2/f" + std::to_string(i) + "\n";
    // The line breaks off in the middle of the size, which is 1000 and not 1. It must not count
    // until the rest of the line is there, so the first tick says 1.234 items and the second
    // 1.235.
    log += "2015/01/20 14:03:22 [7] >f+++++++++ 1";
    ticker.tick();
    log += "000 Dados2/ultimo\n2015/01/20 14:03:23 [6] >f+++++++++ Dados2/ultimo\n"; // the sender's line
                                                                                     // counts not
    ticker.tick();
    starter.end(kRan);

    // The first text appears when the job starts, then one for each tick, and the next job starts
    // again from zero.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Tarefa 1 de 2: 0 itens, 0 bytes");
    EXPECT_EQ(shown[1], "Tarefa 1 de 2: 1.234 itens, 56 MB");
    EXPECT_EQ(shown[2], "Tarefa 1 de 2: 1.235 itens, 56 MB");
    EXPECT_EQ(shown[3], "Tarefa 2 de 2: 0 itens, 0 bytes");
    starter.end(kRan);
    // The run's end gives the status line back.
    EXPECT_EQ(model.statusText(), "Configurações salvas em /home/ana/.config/quelvano.ini");
    // The ticker was stopped when the run ended, so no tick can write over the text that was given
    // back.
    EXPECT_FALSE(ticker.tick);
}

// One line of rsync's log, as its side `pid` wrote it.
std::string logLine(int pid, const std::string& text) {
    return "2015/01/20 14:03:22 [" + std::to_string(pid) + "] " + text + "\n";
}

TEST_F(SyncRunTest, RsyncsOwnLogOfTheRunDecidesTheJobsLineAndTheHistoryKeepsItsErrors) {
    // Side 7 receives and side 6 sends, and the copied items are counted from side 7. In the first
    // case the new folder and the two files make 3 copied; the .d..t line changes only a time and
    // is not counted, nor is the sender's own line for a.jpg.
    const std::string start = logLine(7, "receiving file list") + logLine(6, "building file list");
    // What a dry run after a failed job still finds to do: what the job did not copy.
    const std::string fourLeft = ">f+++++++++ Dados1/a\n>f+++++++++ Dados1/b\n>f+++++++++ Dados1/c\n"
                                 ">f+++++++++ Dados1/d\n";
    // Where rsync failed, the number of items not copied comes from the dry run and the reasons
    // from the log. On the full disk the log names one file, yet four are left. The refused names
    // leave three, as the .d..t line changes only a time; when nothing but such lines is left, no
    // number is given.
    const struct {
        const char* name;
        std::string log;
        Lines lines;
        Lines details;
        bool confirmed;
        std::optional<std::string> leftOver; // the dry run's list after a failed job; none: none is run
    } cases[] = {
        {"copied and deleted",
         start + logLine(6, ">f+++++++++ Dados1/a.jpg") + logLine(7, "*deleting   0 Dados1/velho.txt") +
             logLine(7, "cd+++++++++ 4096 Dados1/") + logLine(7, ">f+++++++++ 48000000 Dados1/a.jpg") +
             logLine(7, ">f.st...... 1234 Dados1/b.txt") + logLine(7, ".d..t...... 4096 Dados1/sub/") +
             logLine(7, "sent 9 bytes  received 48001234 bytes  total size 48001234") +
             logLine(6, "sent 48001234 bytes  received 9 bytes  total size 48001234"),
         {" - Tarefa1 finalizada", " - Tarefa1 conferida: 3 copiados, 1 apagado, 48 MB"},
         {},
         true,
         std::nullopt},
        {"names the destination refused",
         start + logLine(7, "rsync: [receiver] mkstemp \"/m/Dados1/.a:b.x1\" failed: Invalid argument (22)") +
             logLine(7, "rsync: [receiver] mkstemp \"/m/Dados1/.c?.x2\" failed: Invalid argument (22)") +
             logLine(7, "rsync: [generator] symlink \"/m/Dados1/l\" -> \"a\" failed: Function not "
                        "implemented (38)") +
             logLine(6, "sent 10 bytes  received 5 bytes  total size 3") +
             logLine(6,
                     "rsync error: some files/attrs were not transferred (see previous errors) (code 23) at "
                     "main.c(1394) [sender=3.5.0]"),
         {" - Tarefa1 finalizada", " - Tarefa1 com problema: código 23, transferência parcial por causa de "
                                   "erro, 3 itens não copiados: nome inválido no destino (2), link "
                                   "simbólico não suportado (1)"},
         {"    rsync: rsync: [receiver] mkstemp \"/m/Dados1/.a:b.x1\" failed: Invalid argument (22)",
          "    rsync: rsync: [receiver] mkstemp \"/m/Dados1/.c?.x2\" failed: Invalid argument (22)",
          "    rsync: rsync: [generator] symlink \"/m/Dados1/l\" -> \"a\" failed: Function not implemented "
          "(38)",
          "    rsync: rsync error: some files/attrs were not transferred (see previous errors) (code 23) at "
          "main.c(1394) [sender=3.5.0]",
          "    pendente: >f+++++++++ Dados1/a:b", "    pendente: >f+++++++++ Dados1/c?",
          "    pendente: cL+++++++++ Dados1/l -> a"},
         false,
         ">f+++++++++ Dados1/a:b\n>f+++++++++ Dados1/c?\ncL+++++++++ Dados1/l -> a\n.d..t...... Dados1/\n"},
        {"a full disk",
         start +
             logLine(7, "rsync: [receiver] write failed on \"/m/Dados1/a\": No space left on device (28)") +
             logLine(7, "rsync error: error in file IO (code 11) at receiver.c(657) [receiver=3.5.0]") +
             logLine(6, "rsync: [sender] write error: Broken pipe (32)") +
             logLine(6, "rsync error: error in file IO (code 11) at io.c(1892) [sender=3.5.0]"),
         // rsync stops at the first file that does not fit: what is left tells how many were not copied.
         {" - Tarefa1 finalizada",
          " - Tarefa1 com problema: código 11, erro de entrada e saída em arquivo, 4 itens não copiados: sem "
          "espaço no destino (1)"},
         {"    rsync: rsync: [receiver] write failed on \"/m/Dados1/a\": No space left on device (28)",
          "    rsync: rsync error: error in file IO (code 11) at receiver.c(657) [receiver=3.5.0]",
          "    rsync: rsync: [sender] write error: Broken pipe (32)",
          "    rsync: rsync error: error in file IO (code 11) at io.c(1892) [sender=3.5.0]",
          "    pendente: >f+++++++++ Dados1/a", "    pendente: >f+++++++++ Dados1/b",
          "    pendente: >f+++++++++ Dados1/c", "    pendente: >f+++++++++ Dados1/d"},
         false,
         fourLeft},
        {"a failed job whose dry run finds nothing left names no count",
         start +
             logLine(7, "rsync: [receiver] failed to set times on \"/m/Dados1/a\": Permission denied (13)") +
             logLine(6, "rsync error: some files/attrs were not transferred (see previous errors) (code 23) "
                        "at main.c(1394) [sender=3.5.0]"),
         {" - Tarefa1 finalizada", " - Tarefa1 com problema: código 23, transferência parcial por causa de "
                                   "erro: permissão negada (1)"},
         {"    rsync: rsync: [receiver] failed to set times on \"/m/Dados1/a\": Permission denied (13)",
          "    rsync: rsync error: some files/attrs were not transferred (see previous errors) (code 23) at "
          "main.c(1394) [sender=3.5.0]"},
         false,
         ".f..t...... Dados1/a\n"},
        {"told to stop",
         start + logLine(7, ">f+++++++++ 10 Dados1/a") +
             logLine(6, "rsync error: received SIGINT, SIGTERM, or SIGHUP (code 20) at rsync.c(713) "
                        "[sender=3.5.0]"),
         {" - Tarefa1 interrompida"},
         {"    rsync: rsync error: received SIGINT, SIGTERM, or SIGHUP (code 20) at rsync.c(713) "
          "[sender=3.5.0]"},
         false,
         std::nullopt},
        {"killed before its end",
         start + logLine(7, ">f+++++++++ 10 Dados1/a"),
         {" - Tarefa1 interrompida"},
         {},
         false,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncModel freshModel;
        test::RunFakes fresh;
        fresh.rsyncLogs.written = c.log;
        fresh.starter.answerAtOnce = kRan;
        SyncRun freshRun{freshModel, fresh.seams()};
        freshModel.appendJob("/cygdrive/C/Dados1", "/cygdrive/E/Copia/");
        // The number is taken before the run so that the look and a possible check can be counted
        // from it.
        const std::size_t checksBefore = fresh.outputRunner.checks.size();
        // The look gets this answer too; it lists no deletions, so the job starts without a
        // question.
        fresh.outputRunner.answer = {true, 0, c.leftOver.value_or(""), ""};

        freshRun.RunJobs();

        // rsync is told to keep its log, after the job's usual words.
        ASSERT_EQ(fresh.starter.starts.size(), 1u);
        EXPECT_TRUE(fresh.starter.starts[0].parameters.ends_with(
            "'/cygdrive/C/Dados1' '/cygdrive/E/Copia/' '--log-file=/cygdrive/C/Temp/quelvano/tarefa1.log' "
            "'-M--log-file=/cygdrive/C/Temp/quelvano/tarefa1.log' '-M--log-file-format=%i %l %n%L' "));
        // The look ran; a check after the job only where rsync failed, with the job's own words.
        ASSERT_EQ(fresh.outputRunner.checks.size(), checksBefore + (c.leftOver ? 2 : 1));
        // Code 20 and a log without a closing line mean that the job was interrupted. No dry run
        // follows those, as none follows a job that went well.
        if (c.leftOver) {
            EXPECT_EQ(
                fresh.outputRunner.checks.back().arguments,
                (Lines{"--delete-before", "-a", "-n", "-i", "/cygdrive/C/Dados1", "/cygdrive/E/Copia/"}));
        }
        // A log written by rsync already shows what the program is, so its version is not asked.
        EXPECT_TRUE(fresh.outputRunner.versionAsks.empty());
        Lines expected{" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.insert(expected.end(),
                        {" - processo finalizado",
                         c.confirmed ? " - 1 de 1 tarefa conferida" : " - 0 de 1 tarefa conferida", ""});
        // Blank lines are passed on untouched: they hold no " - ", and substr() would throw on the
        // position that find() gives for them.
        Lines shown;
        for (const std::string& line : freshModel.log().lines())
            shown.push_back(line.empty() ? line : line.substr(line.find(" - ")));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(freshModel.log().colour(), c.confirmed ? LogColour::Aqua : LogColour::Fault);
        // Three opening lines fill the indexes 0 to 2, so the job's last line is at 2 plus the
        // number of its lines, for example 4 when there are two. The history's details belong
        // right behind it.
        const std::size_t jobLine = 2 + c.lines.size();
        Lines kept(freshModel.log().lines().begin(),
                   freshModel.log().lines().begin() + static_cast<long>(jobLine) + 1);
        kept.insert(kept.end(), c.details.begin(), c.details.end());
        kept.insert(kept.end(), freshModel.log().lines().begin() + static_cast<long>(jobLine) + 1,
                    freshModel.log().lines().end());
        EXPECT_EQ(fresh.history.lines, kept);
        // The log file is removed once the job has been told, under the Windows form of the path
        // that rsync was given as /cygdrive/C/Temp.
        EXPECT_EQ(fresh.rsyncLogs.removed, Lines{"C:\\Temp\\quelvano\\tarefa1.log"});
    }
}

// rsync's log of a job that ended well after writing each of `written` (rsync's names).
std::string logOfWrites(const Lines& written) {
    // The closing lines of both sides are what make the job count as ended; without them it would
    // read as interrupted. Each file is logged with 400 bytes, the size the tests give to the
    // copies on disk.
    std::string log = logLine(7, "receiving file list") + logLine(6, "building file list");
    for (const std::string& name : written)
        log += logLine(7, ">f+++++++++ 400 " + name);
    return log + logLine(7, "sent 9 bytes  received 800 bytes  total size 800") +
           logLine(6, "sent 800 bytes  received 9 bytes  total size 800");
}

// A base for modification times in seconds. The tests depend on the distance from it, such as 7
// seconds in one and 1 second in another, not on the value.
constexpr std::int64_t kNoon = 1'800'000'000;

// A file the user's program wrote while rsync copied it: rsync's log calls the copy whole, but the source
// no longer matches it.
TEST_F(SyncRunTest, AFileWrittenDuringItsCopyKeepsTheJobFromCheckingOut) {
    addJobs(1);
    rsyncLogs.written = logOfWrites({"Dados1/banco.db", "Dados1/sub/ok.txt"});
    // The source banco.db is 100 bytes longer and 7 seconds newer than its copy, while ok.txt
    // matches in both. The log's name Dados1/banco.db is looked up below C:/ for the source and
    // below E:/Copia/ for the copy.
    folders.files = {{"C:/Dados1/banco.db", {500, kNoon + 7}},
                     {"E:/Copia/Dados1/banco.db", {400, kNoon}},
                     {"C:/Dados1/sub/ok.txt", {400, kNoon}},
                     {"E:/Copia/Dados1/sub/ok.txt", {400, kNoon}}};
    starter.answerAtOnce = kRan;

    run.RunJobs();

    const std::string line =
        " - Tarefa1 com problema: 1 arquivo mudou durante a cópia: banco.db; será copiado "
        "de novo na próxima execução";
    EXPECT_EQ(events(),
              (Lines{" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada", " - Tarefa1 finalizada",
                     line, " - processo finalizado", " - 0 de 1 tarefa conferida", ""}));
    // problems() holds the text without the leading " - ", which is three characters long.
    EXPECT_EQ(run.problems(), Lines{line.substr(3)});
    EXPECT_EQ(model.log().colour(), LogColour::Fault);
    const auto told = std::find_if(history.lines.begin(), history.lines.end(),
                                   [&line](const std::string& kept) { return kept.ends_with(line); });
    ASSERT_NE(told, history.lines.end());
    // The file is named relative to the job's source folder, without the Dados1/ that rsync's log
    // puts in front.
    EXPECT_EQ(told[1], "    mudou durante a cópia: banco.db");
    // No second look over the trees: only the dry run before the job.
    EXPECT_EQ(outputRunner.checks.size(), 1u);

    // The next run's copy matches its source.
    folders.files["E:/Copia/Dados1/banco.db"] = {500, kNoon + 7};
    run.RunJobs();
    // The last four lines are the verdict, the end, the summary and a blank. The log is the same
    // as before with 2 files of 400 bytes; the matching file on disk is what turns the verdict.
    EXPECT_EQ(events()[events().size() - 4], " - Tarefa1 conferida: 2 copiados, 0 apagados, 800 bytes");
    EXPECT_EQ(run.jobsConfirmed(), 1);
}

// A job rsync left no log of is only checked by a dry run once the program has shown it is rsync.
TEST_F(SyncRunTest, AJobThatLeftNoLogIsAProblemWhenItsProgramIsNotRsync) {
    // Text that is not rsync's version, or no text at all, makes the job a problem without a dry
    // run. A program that could not be started for the question proves nothing either way, so the
    // dry run still goes ahead and decides.
    const struct {
        const char* name;
        CapturedRun version;
        Lines lines;
        std::size_t checks;
    } cases[] = {
        {"a program that prints nothing (/bin/true)",
         {true, 0, "", ""},
         {" - Tarefa1 com problema: o programa em /cygdrive/C/cygwin/bin/rsync.exe não é o rsync"},
         1},
        {"another program's version",
         {true, 0, "GNU coreutils 9.1\n", ""},
         {" - Tarefa1 com problema: o programa em /cygdrive/C/cygwin/bin/rsync.exe não é o rsync"},
         1},
        {"rsync",
         {true, 0, test::kRsyncVersion, ""},
         {" - Tarefa1: o rsync não deixou registro; conferindo por simulação", " - Tarefa1 conferida"},
         2},
        {"a program that could not start",
         {false, 0, "", ""},
         {" - Tarefa1: o rsync não deixou registro; conferindo por simulação", " - Tarefa1 conferida"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncModel freshModel;
        test::RunFakes fresh;
        fresh.starter.answerAtOnce = kRan;
        fresh.outputRunner.version = c.version;
        fresh.rsyncLogs.written = "";
        SyncRun freshRun{freshModel, fresh.seams()};
        freshModel.setRsyncPath("/cygdrive/C/cygwin/bin/rsync.exe");
        freshModel.appendJob("/cygdrive/C/Dados1", "/cygdrive/E/Copia/");

        freshRun.RunJobs();

        // The version is asked once, after the job, with the path in the form the system starts
        // programs by.
        EXPECT_EQ(fresh.outputRunner.versionAsks, Lines{"C:/cygwin/bin/rsync.exe"});
        EXPECT_EQ(fresh.outputRunner.checks.size(), c.checks);
        Lines expected{" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada",
                       " - Tarefa1 finalizada"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // Two dry runs mean that the check took place, and in these cases it finds nothing left;
        // with the look alone the job was refused.
        const bool confirmed = c.checks == 2;
        expected.insert(expected.end(),
                        {" - processo finalizado",
                         confirmed ? " - 1 de 1 tarefa conferida" : " - 0 de 1 tarefa conferida", ""});
        Lines shown;
        for (const std::string& line : freshModel.log().lines())
            shown.push_back(line.empty() ? line : line.substr(line.find(" - ")));
        EXPECT_EQ(shown, expected);
    }
}

// The run was ended while the dry run after a failed job went on: the job is still told as rsync's log tells
// it.
TEST_F(SyncRunTest, AFailedJobWhoseDryRunIsCutShortIsToldAsItsLogSays) {
    addJobs(2);
    // The log itself holds an error and a closing error line, so a verdict can be told from it
    // without the dry run.
    rsyncLogs.written =
        logLine(7, "receiving file list") +
        logLine(7, "rsync: [receiver] write failed on \"/m/Dados1/a\": No space left on device (28)") +
        logLine(7, "rsync error: error in file IO (code 11) at receiver.c(657) [receiver=3.5.0]");
    outputRunner.hold = true;
    run.RunJobs();
    outputRunner.answerLatest({true, 0, "", ""}); // the look
    starter.end(kRan);
    EXPECT_EQ(run.phase(), SyncRun::Phase::Checking);

    // Ending the run here has to tell the job at once. The count of 1 comes from the log's single
    // write error, as the dry run's answer arrives too late to be used.
    run.terminate();
    outputRunner.answerLatest({true, 0, ">f+++++++++ Dados1/a\n", ""});

    const std::string line =
        " - Tarefa1 com problema: código 11, erro de entrada e saída em arquivo, 1 item não "
        "copiado: sem espaço no destino (1)";
    EXPECT_EQ(events(),
              (Lines{" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada", " - Tarefa1 finalizada",
                     line, " - processo finalizado", " - 0 de 2 tarefas conferidas", ""}));
    // The row that never got its turn is listed as a problem too, although the window's log has no
    // line for it.
    EXPECT_EQ(run.problems(), (Lines{line.substr(3), "Tarefa2 não executada: sincronização interrompida"}));
}

// A hand-edited file of more jobs than the table's rows: those left out were not run, and every run says so.
TEST_F(SyncRunTest, JobsTheTableCouldNotTakeCountAsNotRun) {
    addJobs(1);
    // Gives the numbers of the jobs left out and the reason, which is repeated for each of them.
    model.setJobsLeftOut({{21, 22}, "o arquivo tem 22 trabalhos; só os 20 primeiros foram carregados"});
    starter.answerAtOnce = kRan;

    run.RunJobs();

    const Lines shown = events();
    // The last five lines are compared: the two jobs not run come after the real job and before
    // the end of the run.
    EXPECT_EQ(
        Lines(shown.end() - 5, shown.end()),
        (Lines{" - Tarefa21 não executada: o arquivo tem 22 trabalhos; só os 20 primeiros foram carregados",
               " - Tarefa22 não executada: o arquivo tem 22 trabalhos; só os 20 primeiros foram carregados",
               " - processo finalizado", " - 1 de 3 tarefas conferidas", ""}));
    EXPECT_EQ(
        run.problems(),
        (Lines{"Tarefa21 não executada: o arquivo tem 22 trabalhos; só os 20 primeiros foram carregados",
               "Tarefa22 não executada: o arquivo tem 22 trabalhos; só os 20 primeiros foram carregados"}));
    // The one job that ran and the two left out make 3 tried, which is why the summary says 1 of 3
    // and the colour is Fault although the copy itself went well.
    EXPECT_EQ(run.jobsTried(), 3);
    EXPECT_EQ(model.log().colour(), LogColour::Fault);
}

// rsync's -ii list of a job whose source kept `kept` of the destination's items and lost `lost`.
std::string itemized(int kept, int lost) {
    // The first line is the folder itself, which must not count as an item. itemized(10, 10) is
    // thus 10 deletions out of 20 items, not out of 21.
    std::string text = ".d          Dados1/\n";
    for (int i = 0; i < kept; ++i)
        text += ".f          Dados1/k" + std::to_string(i) + "\n";
    for (int i = 0; i < lost; ++i)
        text += "*deleting   Dados1/l" + std::to_string(i) + "\n";
    return text;
}

TEST_F(SyncRunTest, EachJobIsLookedAtByADryRunBeforeItsTerminalStarts) {
    addJobs(1);
    model.setPatterns({"*.tmp"});
    outputRunner.hold = true;
    run.RunJobs();

    // RunJobs() has returned with the look still open, and no started line is written until the
    // terminal is really to be opened.
    EXPECT_EQ(run.phase(), SyncRun::Phase::Looking);
    EXPECT_TRUE(starter.starts.empty());
    ASSERT_EQ(outputRunner.checks.size(), 1u);
    EXPECT_EQ(outputRunner.checks[0].program, "C:/cygwin/bin/rsync.exe");
    EXPECT_EQ(outputRunner.checks[0].arguments, (Lines{"--delete-before", "-a", "-n", "-ii", "--exclude",
                                                       "*.tmp", "/cygdrive/C/Dados1", "/cygdrive/E/Copia/"}));
    EXPECT_EQ(events(), (Lines{" - Iniando processo de sincronismo", ""}));

    // The row changes while it is looked at: the job runs as it was looked at.
    model.blankJob(1);
    outputRunner.answerLatest({true, 0, itemized(5, 5), ""});
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_NE(starter.starts[0].parameters.find("'/cygdrive/C/Dados1' '/cygdrive/E/Copia/'"),
              std::string::npos);
    // Half of the items would go, but 5 deletions are below the ten from which the user is asked.
    EXPECT_TRUE(prompter.questions.empty());
}

TEST_F(SyncRunTest, AJobThatWouldDeleteMostOfItsDestinationRunsOnlyWhenTheUserSaysYes) {
    // The question needs both limits: at least ten deletions and at least half of the items. 9 of
    // 9 passes on the first, 10 of 21 passes on the second, and 10 of 20 is asked about.
    const struct {
        const char* name;
        int kept;
        int lost;
        bool answer;
        Lines questions;
        Lines firstJobLines;
    } cases[] = {
        {"Não keeps the destination",
         0,
         200,
         false,
         {"A Tarefa1 apagaria 200 de 200 itens em /cygdrive/E/Copia/Dados1. Executar mesmo assim?"},
         {" - Tarefa1 não executada: apagaria 200 de 200 itens do destino"}},
        {"Sim runs the job",
         0,
         200,
         true,
         {"A Tarefa1 apagaria 200 de 200 itens em /cygdrive/E/Copia/Dados1. Executar mesmo assim?"},
         {" - Tarefa1 iniciada", " - Tarefa1 finalizada", " - Tarefa1 conferida: nada a copiar"}},
        {"fewer than ten deletions pass unasked",
         0,
         9,
         false,
         {},
         {" - Tarefa1 iniciada", " - Tarefa1 finalizada", " - Tarefa1 conferida: nada a copiar"}},
        {"less than half of the destination passes unasked",
         11,
         10,
         false,
         {},
         {" - Tarefa1 iniciada", " - Tarefa1 finalizada", " - Tarefa1 conferida: nada a copiar"}},
        // The folder rsync writes into is listed too, but is not an item the destination holds.
        {"exactly half of the destination is asked about",
         10,
         10,
         false,
         {"A Tarefa1 apagaria 10 de 20 itens em /cygdrive/E/Copia/Dados1. Executar mesmo assim?"},
         {" - Tarefa1 não executada: apagaria 10 de 20 itens do destino"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncModel freshModel;
        test::RunFakes fresh;
        fresh.starter.answerAtOnce = kRan;
        fresh.prompter.answerYes = c.answer;
        SyncRun freshRun{freshModel, fresh.seams()};
        freshModel.appendJob("/cygdrive/C/Dados1", "/cygdrive/E/Copia/");
        freshModel.appendJob("/cygdrive/C/Dados2", "/cygdrive/E/Copia/");
        // The first job's look finds the deletions, every later look and check nothing.
        fresh.outputRunner.hold = true;
        // The run stops at the first look. Lifting the hold before the answer lets the later dry
        // runs answer at once, so this single call carries the run to its end.
        freshRun.RunJobs();
        fresh.outputRunner.hold = false;
        fresh.outputRunner.answerLatest({true, 0, itemized(c.kept, c.lost), ""});

        EXPECT_EQ(fresh.prompter.questions, c.questions);
        Lines expected{" - Iniando processo de sincronismo", ""};
        expected.insert(expected.end(), c.firstJobLines.begin(), c.firstJobLines.end());
        // A refused job has one line, while one that ran has three.
        const bool ran = c.firstJobLines.size() > 1;
        expected.insert(expected.end(),
                        {" - Tarefa2 iniciada", " - Tarefa2 finalizada",
                         " - Tarefa2 conferida: nada a copiar", " - processo finalizado",
                         ran ? " - 2 de 2 tarefas conferidas" : " - 1 de 2 tarefas conferidas", ""});
        Lines shown;
        for (const std::string& line : freshModel.log().lines())
            shown.push_back(line.empty() ? line : line.substr(line.find(" - ")));
        EXPECT_EQ(shown, expected);
        // Refusing the first job does not end the run: the second starts either way, and just the
        // summary and the colour differ.
        EXPECT_EQ(fresh.starter.starts.size(), ran ? 2u : 1u);
        EXPECT_EQ(freshModel.log().colour(), ran ? LogColour::Aqua : LogColour::Fault);
    }
}

TEST_F(SyncRunTest, ARunCutShortWhileTheQuestionIsOpenStartsNothingMore) {
    // Ends the run from inside ask() and then still answers yes. The answer comes to a run that is
    // over and must not start the job.
    struct ClosingPrompter : test::RecordingPrompter {
        SyncRun* run = nullptr;
        bool ask(const std::string& question) override {
            RecordingPrompter::ask(question);
            run->terminate();
            return true;
        }
    } closing;
    SyncRun closingRun{model, seamsWith(starter, closing, shutdown)};
    closing.run = &closingRun;
    addJobs(2);
    // 50 deletions out of 50 items are enough to bring up the question.
    outputRunner.answer = {true, 0, itemized(0, 50), ""};

    closingRun.RunJobs();

    EXPECT_EQ(closing.questions.size(), 1u);
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_EQ(events(), (Lines{" - Iniando processo de sincronismo", "", " - processo finalizado",
                               " - 0 de 2 tarefas conferidas", ""}));
    EXPECT_FALSE(closingRun.isRunning());
}

// Tells each folder's state from a table; any other folder holds entries.
class TableFolders : public FolderProbe {
public:
    FolderState state(const std::string& path) override {
        // The paths arrive in the system's form, so a table entry has to be written C:/Dados1 and
        // not /cygdrive/C/Dados1.
        asked.push_back(path);
        const auto known = states.find(path);
        return known == states.end() ? FolderState::HoldsEntries : known->second;
    }

    std::map<std::string, FolderState> states;
    Lines asked;
};

TEST_F(SyncRunTest, AJobTheFolderGuardRefusesIsNotStartedAndTheRunGoesOn) {
    TableFolders table;
    table.states = {{"C:/Dados1", FolderState::Missing}};
    // Set before seams() is called, so that the run built from it asks this table.
    folderProbe = &table;
    SyncRun guarded{model, seams()};
    addJobs(2);
    guarded.RunJobs();

    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.title(0), "Tarefa2");
    starter.end(kRan);
    // The refused job has a single line with the reason and no started line. It still counts in
    // the total and turns the colour to Fault.
    EXPECT_EQ(events(), (Lines{" - Iniando processo de sincronismo", "",
                               " - Tarefa1 não executada: origem não encontrada", " - Tarefa2 iniciada",
                               " - Tarefa2 finalizada", " - Tarefa2 conferida: nada a copiar",
                               " - processo finalizado", " - 1 de 2 tarefas conferidas", ""}));
    EXPECT_EQ(model.log().colour(), LogColour::Fault);
}

// A lixeira whose entries and links a test sets, and that records what is removed from it.
class LixeiraFolders : public test::FilledFolders {
public:
    bool isLink(const std::string& path) override { return links.contains(path); }
    std::vector<files::FolderEntry> entriesIn(const std::string& path) override {
        const auto found = entries.find(path);
        return found == entries.end() ? std::vector<files::FolderEntry>{} : found->second;
    }
    // Records the request before answering, so refused removals are listed too. A name without a
    // prepared answer is removed without failure.
    files::TreeRemoval removeTree(const std::string& folder, const std::string& name) override {
        removed.push_back(folder + " | " + name);
        const auto answer = answers.find(name);
        const files::TreeRemoval removal = answer == answers.end() ? files::TreeRemoval{} : answer->second;
        // The link disappears only when the removal worked, so a later isLink() sees the state a
        // real disk would have.
        if (!removal.failure)
            links.erase(folder + "/" + name);
        return removal;
    }

    std::set<std::string> links;
    std::map<std::string, std::vector<files::FolderEntry>> entries;
    std::map<std::string, files::TreeRemoval> answers;
    Lines removed;
};

class SyncRunLixeiraTest : public SyncRunTest {
protected:
    // Replaced files are kept for 30 days, and one job is in the table, whose lixeira lies
    // directly in the destination folder.
    SyncRunLixeiraTest() {
        model.setKeepsReplaced(true);
        model.setLixeiraDays(30);
        model.appendJob("/cygdrive/C/Dados1", "/cygdrive/E/Copia/");
    }

    RunSeams lixeiraSeams() {
        folderProbe = &lixeiraFolders;
        return seams();
    }

    SyncRun lixeiraRun{model, lixeiraSeams()};
    LixeiraFolders lixeiraFolders;
    const std::string lixeira = "E:/Copia/.quelvano-lixeira";
};

// On 2015-01-20, keeping 30 days: runs and days before 2014-12-21 go, each told, and links named as runs
// or days go as links, whatever their age; the user's own entries stay, and the run's folder is a name
// nothing in the lixeira holds.
TEST_F(SyncRunLixeiraTest, OldRunsAndLinksNamedAsRunsGoAndTheRunGetsAFolderOfItsOwn) {
    // The limit falls on the day: 2014-12-20_235959 goes and 2014-12-21_000000 stays. The run's
    // own name, 2015-01-20_140322, is taken, so its folder gets "-2". The entry ending in .txt is
    // old but not named as a run, and stays.
    lixeiraFolders.entries[lixeira] = {
        {.name = "2014-12-01", .isFolder = true, .isLink = false},
        {.name = "2014-12-20_235959", .isFolder = true, .isLink = false},
        {.name = "2014-12-21_000000", .isFolder = true, .isLink = false},
        {.name = "2015-01-20_140322", .isFolder = true, .isLink = false},
        {.name = "2014-12-02_010000", .isFolder = false, .isLink = true},
        {.name = "2015-01-19", .isFolder = true, .isLink = true},
        {.name = "minhas coisas", .isFolder = true, .isLink = false},
        {.name = "atalho", .isFolder = false, .isLink = true},
        {.name = "2014-01-01.txt", .isFolder = false, .isLink = false},
    };
    lixeiraFolders.answers["2014-12-01"] = {.linksRemoved = 2, .failure = std::nullopt};
    // A removal that fails is told and does not keep the job from starting.
    lixeiraFolders.answers["2014-12-20_235959"] = {.linksRemoved = 0, .failure = "pasta: Permission denied"};

    lixeiraRun.RunJobs();

    // Links go first and then the old folders. The link 2015-01-19 is among them although its date
    // is within the 30 days.
    EXPECT_EQ(lixeiraFolders.removed, (Lines{lixeira + " | 2014-12-02_010000", lixeira + " | 2015-01-19",
                                             lixeira + " | 2014-12-01", lixeira + " | 2014-12-20_235959"}));
    ASSERT_EQ(starter.starts.size(), 1u);
    // The backup folder is relative, so rsync places it in the destination. The P filter protects
    // the lixeira from --delete-before, which would otherwise clear it as something the source
    // does not have.
    EXPECT_NE(
        starter.starts[0].parameters.find(
            "--backup --backup-dir=.quelvano-lixeira/2015-01-20_140322-2 --filter 'P /.quelvano-lixeira' "),
        std::string::npos)
        << starter.starts[0].parameters;
    const Lines told = events();
    const Lines expected{
        " - Tarefa1: 2014-12-02_010000 na lixeira era um link; o link foi removido, nada foi apagado onde "
        "ele "
        "aponta",
        " - Tarefa1: 2015-01-19 na lixeira era um link; o link foi removido, nada foi apagado onde ele "
        "aponta",
        " - Tarefa1: 2014-12-01 removido da lixeira (guardado há mais de 30 dias); 2 links removidos sem "
        "seguir "
        "para onde apontam",
        " - Tarefa1: não foi possível remover 2014-12-20_235959 da lixeira: pasta: Permission denied",
        " - Tarefa1 iniciada"};
    ASSERT_GE(told.size(), 2 + expected.size());
    // Skips the start line and the blank; the notices must come in the order of the removals and
    // before the job's started line.
    EXPECT_EQ(Lines(told.begin() + 2, told.begin() + 2 + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

// rsync would keep the job's files through a lixeira that is a link, wherever it points: the link is
// removed as itself before anything else.
TEST_F(SyncRunLixeiraTest, ALixeiraThatIsALinkIsRemovedAsTheLink) {
    lixeiraFolders.links = {lixeira};
    lixeiraFolders.answers[".quelvano-lixeira"] = {.linksRemoved = 1, .failure = std::nullopt};

    lixeiraRun.RunJobs();

    // The removal names the lixeira as an entry of E:/Copia, so it is the link that goes and not
    // what lies behind it.
    EXPECT_EQ(lixeiraFolders.removed, Lines{"E:/Copia | .quelvano-lixeira"});
    const Lines told = events();
    ASSERT_GE(told.size(), 4u);
    EXPECT_EQ(told[2], " - Tarefa1: a lixeira " + lixeira +
                           " era um link; o link foi removido, nada foi apagado onde ele aponta");
    EXPECT_EQ(told[3], " - Tarefa1 iniciada");
    EXPECT_EQ(starter.starts.size(), 1u);
}

// When the link cannot be removed, the job is not run and nothing is removed through it.
TEST_F(SyncRunLixeiraTest, ALixeiraThatStaysALinkKeepsTheJobFromRunning) {
    lixeiraFolders.links = {lixeira};
    // An old run that would be due for removal. It must stay untouched, since the way to it leads
    // through the link.
    lixeiraFolders.entries[lixeira] = {{.name = "2014-12-01", .isFolder = true, .isLink = false}};
    lixeiraFolders.answers[".quelvano-lixeira"] = {.linksRemoved = 0, .failure = "negado"};

    lixeiraRun.RunJobs();

    // The failed attempt on the link is the one removal asked for. The job then counts as not run,
    // since its backups would have gone through the link.
    EXPECT_EQ(lixeiraFolders.removed, Lines{"E:/Copia | .quelvano-lixeira"});
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_EQ(events(), (Lines{" - Iniando processo de sincronismo", "",
                               " - Tarefa1 não executada: a lixeira " + lixeira +
                                   " é um link e não pôde ser removida: negado",
                               " - processo finalizado", " - 0 de 1 tarefa conferida", ""}));
}

TEST_F(SyncRunTest, TheShutdownSavesFirstCountsDownAndReportsWhatHappened) {
    // The order is save, count down, ask the system. A failed save stops before the countdown, a
    // cancelled countdown stops before the request, and a refusal by the system comes after the
    // request and so has both lines.
    const struct {
        const char* name;
        bool saves;
        bool countdownRunsOut;
        const char* refusal;
        Lines lastLines;
        int requests;
        int cancels;
    } cases[] = {
        {"asked", true, true, "", {" - Desligando o computador"}, 1, 0},
        {"settings not saved",
         false,
         true,
         "",
         {" - Desligamento cancelado: as configurações não puderam ser salvas"},
         0,
         0},
        {"cancelled in the countdown", true, false, "", {" - Desligamento cancelado pelo usuário"}, 0, 1},
        {"refused by the system",
         true,
         true,
         "systemctl poweroff terminou com o código 1",
         {" - Desligando o computador",
          " - Falha ao desligar o computador: systemctl poweroff terminou com o código 1"},
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncModel freshModel;
        test::RecordingPrompter freshPrompter;
        freshPrompter.letCountdownRunOut = c.countdownRunsOut;
        CountingShutdown freshShutdown;
        freshShutdown.refusal = c.refusal;
        SyncRun freshRun{freshModel, seamsWith(starter, freshPrompter, freshShutdown)};
        std::vector<std::size_t> countdownsAtSave;
        freshRun.setSettingsSaver([&] {
            // Notes how many countdowns had been shown at the time of the save. A single 0 later
            // proves that the settings were saved once and before the countdown.
            countdownsAtSave.push_back(freshPrompter.countdowns.size());
            return c.saves;
        });
        freshModel.setShutdownWhenDone(true);

        freshRun.RunJobs();

        EXPECT_EQ(countdownsAtSave, std::vector<std::size_t>{0});
        EXPECT_EQ(freshPrompter.countdowns.size(), c.saves ? 1u : 0u);
        EXPECT_EQ(freshShutdown.requests, c.requests);
        EXPECT_EQ(freshShutdown.cancels, c.cancels);
        Lines tail;
        for (const std::string& line : freshModel.log().lines())
            if (line.find(" - Deslig") != std::string::npos || line.find(" - Falha") != std::string::npos)
                tail.push_back(line.substr(line.find(" - ")));
        EXPECT_EQ(tail, c.lastLines);
    }
}

TEST_F(SyncRunTest, AHistoryThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
    // The history turns down each write, but the window should say so once and not for each line
    // or job; the jobs and their verdicts are unaffected.
    history.refuse = true;
    addJobs(2);
    starter.answerAtOnce = kRan;
    run.RunJobs();

    const Lines shown = events();
    EXPECT_EQ(std::count(shown.begin(), shown.end(),
                         " - Não foi possível gravar o histórico em /perdido/quelvano.log"),
              1);
    EXPECT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(shown.back(), "");
    EXPECT_EQ(shown[shown.size() - 2], " - 2 de 2 tarefas conferidas");
}

class SyncRunDriveTest : public SyncRunTest {
protected:
    SyncRunDriveTest() {
        // Builds a second run on the same model, one that asks the fake about the destination's
        // drive. These tests use guardedRun and leave the fixture's own run idle.
        RunSeams withDrives = seams();
        withDrives.drives = &drives;
        guardedRun = std::make_unique<SyncRun>(model, withDrives);
        addJobs(1);
    }

    FakeDrives drives;
    std::unique_ptr<SyncRun> guardedRun;
};

TEST_F(SyncRunDriveTest, AnotherDriveAtTheDestinationIsRefusedUnlessTheUserTakesIt) {
    // Another drive than the expected one is at the destination. Both descriptions go into the
    // question and into the refusal.
    drives.answer = {
        .kind = DriveLook::Kind::Other, .expected = "COPIA, ext4", .found = "/, ext4", .filesystem = "ext4"};
    prompter.answerYes = false;
    guardedRun->RunJobs();

    EXPECT_TRUE(starter.starts.empty());
    EXPECT_EQ(prompter.questions, Lines{"O destino da Tarefa1 está em outro disco (/, ext4; esperado: COPIA, "
                                        "ext4). Usar este disco a partir de agora?"});
    const std::string notRun =
        " - Tarefa1 não executada: o disco de destino não está presente (esperado: "
        "COPIA, ext4; encontrado: /, ext4); conecte o disco esperado e execute de novo";
    EXPECT_EQ(events(), (Lines{" - Iniando processo de sincronismo", "", notRun, " - processo finalizado",
                               " - 0 de 1 tarefa conferida", ""}));
    // After a no, the expected drive stays as it was, so the next run asks again.
    EXPECT_TRUE(drives.kept.empty());

    prompter.answerYes = true;
    guardedRun->RunJobs();
    ASSERT_EQ(starter.starts.size(), 1u);
    // With a yes the drive found is tied to the destination, under the path in the system's form.
    EXPECT_EQ(drives.kept, Lines{"E:/Copia/"});
}

// A job that never checks out (one unreadable file every night) must still never be written onto an
// unplugged drive's empty mount point: the tie is made before rsync first writes, whatever its outcome.
TEST_F(SyncRunDriveTest, TheFirstRunThatWritesTiesTheDestinationBeforeRsyncStarts) {
    drives.answer = {
        .kind = DriveLook::Kind::New, .expected = "", .found = "COPIA, ext4", .filesystem = "ext4"};
    // rsync left no log, and the dry run after it finds an item still to copy.
    rsyncLogs.written = "";
    // The look gets this answer too and starts the job, as it holds no deletions; the check then
    // finds the file still pending, so the job is not confirmed.
    outputRunner.answer = {true, 0, ">f+++++++++ novo.txt\n", ""};
    guardedRun->RunJobs();
    ASSERT_EQ(starter.starts.size(), 1u);
    // Checked while the terminal is still open: a tie made only after a good end would come too
    // late here.
    EXPECT_EQ(drives.kept, Lines{"E:/Copia/"}) << "tied before the terminal ends";
    starter.end(kRan);
    EXPECT_EQ(guardedRun->jobsConfirmed(), 0);
    EXPECT_TRUE(prompter.questions.empty());
}

TEST_F(SyncRunDriveTest, AJobThatNeverWroteTiesNothing) {
    drives.answer = {
        .kind = DriveLook::Kind::New, .expected = "", .found = "COPIA, ext4", .filesystem = "ext4"};
    // The look finds most of the destination to delete, and the user says no.
    std::string look;
    // Twelve deletions and nothing kept are over both limits, so the look ends in a question. The
    // tie must wait for its answer, since after a no rsync writes nothing.
    for (int i = 0; i < 12; ++i)
        look += "*deleting   velho" + std::to_string(i) + ".txt\n";
    outputRunner.answer = {true, 0, look, ""};
    prompter.answerYes = false;
    guardedRun->RunJobs();
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_TRUE(drives.kept.empty());
}

// Each case where a run must not write unasked, with the question the window asks and the line a run
// nobody answers gives; a "Sim" ties the destination again at the job's first write.
TEST_F(SyncRunDriveTest, EachDriveThatIsNotTheTiedOneIsAskedAndToldWithWhatToDo) {
    const struct {
        const char* name;
        DriveLook look;
        std::string question;
        std::string refusal;
    } cases[] = {
        {"the tied folder made again on the same drive",
         {.kind = DriveLook::Kind::Emptied, .expected = "/, ext4", .found = "/, ext4", .filesystem = "ext4"},
         "A pasta de destino da Tarefa1 (/cygdrive/E/Copia) foi recriada ou esvaziada desde a última cópia. "
         "Copiar nela a partir de agora?",
         " - Tarefa1 não executada: a pasta de destino da Tarefa1 foi recriada ou esvaziada, ou outro disco "
         "igual ao esperado está no lugar (/cygdrive/E/Copia, no disco /, ext4); para copiar nela de novo, "
         "escolha a pasta de destino outra vez na aba Trabalhos e adicione a tarefa de novo, ou execute "
         "pela janela e responda Sim"},
        {"an empty place for a drive with none mounted",
         {.kind = DriveLook::Kind::NoDrive, .expected = "", .found = "/, ext4", .filesystem = "ext4"},
         "Nenhum disco está montado em /cygdrive/E/Copia, o destino da Tarefa1, e a pasta está vazia. "
         "Copiar no disco do sistema (/, ext4) mesmo assim?",
         " - Tarefa1 não executada: nenhum disco está montado em /cygdrive/E/Copia e a pasta está vazia; "
         "conecte o disco de destino e execute de novo (para copiar no disco do sistema, execute pela "
         "janela e responda Sim)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drives.answer = c.look;
        // The rounds share one run and its fakes, so what they recorded is emptied before each
        // case.
        drives.kept.clear();
        starter.starts.clear();
        prompter.questions.clear();
        prompter.answerYes = false;
        guardedRun->RunJobs();
        EXPECT_TRUE(starter.starts.empty());
        EXPECT_EQ(prompter.questions, Lines{c.question});
        const Lines log = events();
        // The log keeps growing over the rounds, so the refusal is searched for instead of
        // comparing the whole log.
        EXPECT_NE(std::find(log.begin(), log.end(), c.refusal), log.end());
        EXPECT_TRUE(drives.kept.empty());

        prompter.answerYes = true;
        guardedRun->RunJobs();
        ASSERT_EQ(starter.starts.size(), 1u);
        EXPECT_EQ(drives.kept, Lines{"E:/Copia/"});
        // Ends the job so that the next round's RunJobs() is not ignored as a request during a
        // run.
        starter.end(kRan);
    }
}

TEST_F(SyncRunDriveTest, TheDestinationsFilesystemAddsItsWordsToTheLookAndTheJob) {
    struct Case {
        std::string filesystem;
        std::string words;
        Lines lookWords;
    };
    // vfat, exfat and NTFS do not get the source's permissions and owners, so rsync is told to
    // leave them out; vfat also gets a one-second tolerance for times. The last name is in
    // capitals, so case must not matter.
    const std::vector<Case> cases{
        {"ext4", "", {}},
        {"vfat",
         " --modify-window=1 --no-perms --no-owner --no-group",
         {"--modify-window=1", "--no-perms", "--no-owner", "--no-group"}},
        {"exfat", " --no-perms --no-owner --no-group", {"--no-perms", "--no-owner", "--no-group"}},
        {"NTFS", " --no-perms --no-owner --no-group", {"--no-perms", "--no-owner", "--no-group"}},
    };
    for (const Case& c : cases) {
        drives.answer = {
            .kind = DriveLook::Kind::Known, .expected = "", .found = "", .filesystem = c.filesystem};
        starter.starts.clear();
        outputRunner.checks.clear();
        guardedRun->RunJobs();
        ASSERT_EQ(outputRunner.checks.size(), 1u);
        // The look needs the same extra words as the job, or it would list differences that the
        // job does not act on. They stand before the two folders.
        Lines look{"--delete-before", "-a", "-n", "-ii"};
        look.insert(look.end(), c.lookWords.begin(), c.lookWords.end());
        look.insert(look.end(), {"/cygdrive/C/Dados1", "/cygdrive/E/Copia/"});
        EXPECT_EQ(outputRunner.checks[0].arguments, look) << c.filesystem;
        ASSERT_EQ(starter.starts.size(), 1u);
        const std::string job =
            " -t 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e /cygdrive/C/cygwin/bin/rsync.exe "
            "--delete-before -av" +
            c.words + " '/cygdrive/C/Dados1' '/cygdrive/E/Copia/' ";
        // Just the beginning is compared, which leaves out the log options that follow the
        // folders.
        EXPECT_EQ(starter.starts[0].parameters.substr(0, job.size()), job) << c.filesystem;
        starter.end(kRan);
    }
}

// FAT keeps times to 2 seconds: a copy a second off its source is whole there, and nowhere else.
TEST_F(SyncRunDriveTest, OnFatACopyUpToTwoSecondsOffItsSourceIsWhole) {
    rsyncLogs.written = logOfWrites({"Dados1/foto.jpg"});
    // Equal sizes and one second between the times, with the source newer. The same pair is judged
    // twice, and only the filesystem differs.
    folders.files = {{"C:/Dados1/foto.jpg", {400, kNoon + 1}}, {"E:/Copia/Dados1/foto.jpg", {400, kNoon}}};
    starter.answerAtOnce = kRan;
    for (const auto& [filesystem, confirmed] : {std::pair{"vfat", 1}, std::pair{"ext4", 0}}) {
        SCOPED_TRACE(filesystem);
        drives.answer = {
            .kind = DriveLook::Kind::Known, .expected = "", .found = "", .filesystem = filesystem};
        guardedRun->RunJobs();
        EXPECT_EQ(guardedRun->jobsConfirmed(), confirmed);
    }
}

TEST_F(SyncRunDriveTest, ASourceMirroredIntoTheDestinationNeitherSendsNorDeletesTheMarkerOrTheLixeira) {
    // The trailing slash makes rsync copy the contents of D:/ straight into the destination
    // folder, where the marker and the lixeira lie. The first job writes into Dados1 below it and
    // cannot meet them, so it gets no filters.
    model.appendJob("/cygdrive/D/", "/cygdrive/F/Copia/");
    drives.answer = {.kind = DriveLook::Kind::Known, .expected = "", .found = "", .filesystem = "ext4"};
    guardedRun->RunJobs();
    starter.end(kRan);
    ASSERT_EQ(starter.starts.size(), 2u);
    const std::string plain = " -t 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e "
                              "/cygdrive/C/cygwin/bin/rsync.exe --delete-before -av "
                              "'/cygdrive/C/Dados1' '/cygdrive/E/Copia/' ";
    // The leading slash ties the filters to the top of the copy, so a folder of the same name
    // deeper in the source is still copied. An excluded name is also left alone by
    // --delete-before.
    const std::string whole = " -t 'Sincronismo Iniciado - Aguarde (Tarefa2)' -e "
                              "/cygdrive/C/cygwin/bin/rsync.exe --delete-before -av --filter '- "
                              "/.quelvano-disco'  --filter '- /.quelvano-lixeira'  '/cygdrive/D/' "
                              "'/cygdrive/F/Copia/' ";
    EXPECT_EQ(starter.starts[0].parameters.substr(0, plain.size()), plain);
    EXPECT_EQ(starter.starts[1].parameters.substr(0, whole.size()), whole);
}

class SyncRunNameProbeTest : public SyncRunDriveTest {
protected:
    SyncRunNameProbeTest() {
        // Builds the run anew, now with the drive check and the name probe together; the job added
        // by the base fixture stays.
        RunSeams withProbe = seams();
        withProbe.drives = &drives;
        withProbe.nameProbe = &probe;
        guardedRun = std::make_unique<SyncRun>(model, withProbe);
        // Names the source holds. The drive's answers below rule out the first two; "fim." is
        // ruled out by the NTFS type alone, and carta.txt fits everywhere.
        folders.below = {{"a:b.txt", false}, {"CON", false}, {"carta.txt", false}, {"fim.", false}};
        // Refused ":" and Windows' device names, held the rest, and kept no permissions.
        DriveAnswers answers;
        answers.names.refusedCharacters = ":";
        answers.names.refusesReservedNames = true;
        answers.keepsPermissions = false;
        probe.answer = answers;
    }

    test::FakeNameProbe probe;
};

TEST_F(SyncRunNameProbeTest, ADriveOfUnknownTypeIsAskedAndWhatItRefusedIsLeftOutAndTold) {
    // A type such as fuseblk does not say which names the drive takes, so the drive itself is
    // tried.
    drives.answer = {.kind = DriveLook::Kind::Known, .expected = "", .found = "", .filesystem = "fuseblk"};
    starter.answerAtOnce = kRan;
    guardedRun->RunJobs();

    EXPECT_EQ(probe.asked, Lines{"E:/Copia/"});
    ASSERT_EQ(starter.starts.size(), 1u);
    // The permission words come from the probe's answer, as the type alone gives none. The refused
    // names become excludes tied to the job's folder, so CON in another place would not be hit by
    // them.
    const std::string job =
        " -t 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e /cygdrive/C/cygwin/bin/rsync.exe "
        "--delete-before -av --no-perms --no-owner --no-group --exclude '/Dados1/CON'  "
        "--exclude '/Dados1/a:b.txt'  '/cygdrive/C/Dados1' '/cygdrive/E/Copia/' ";
    EXPECT_EQ(starter.starts[0].parameters.substr(0, job.size()), job);
    const Lines shown = events();
    // The names are told once, although the job goes through both a look and a start.
    EXPECT_EQ(std::count(shown.begin(), shown.end(),
                         " - Tarefa1: 2 nomes não cabem no disco de destino: CON, a:b.txt"),
              1)
        << testing::PrintToString(shown);
}

TEST_F(SyncRunNameProbeTest, NtfsIsAskedForTheNamesItsMountRefusesBesidesItsOwn) {
    // The type already rules out some names, but the mount may refuse more, so both sources are
    // put together: "fim." from the type, and CON and a:b.txt refused as well. That makes 3 names
    // where the unknown type gave 2.
    drives.answer = {.kind = DriveLook::Kind::Known, .expected = "", .found = "", .filesystem = "ntfs"};
    starter.answerAtOnce = kRan;
    guardedRun->RunJobs();

    EXPECT_EQ(probe.asked, Lines{"E:/Copia/"});
    const Lines shown = events();
    EXPECT_EQ(
        std::count(shown.begin(), shown.end(), " - Tarefa1: 3 nomes não cabem em NTFS: CON, a:b.txt, fim."),
        1)
        << testing::PrintToString(shown);
}

TEST_F(SyncRunNameProbeTest, NoDriveIsAskedWhereItsTypeTellsAllOrItsCheckRefusedIt) {
    // Two types that need no probe and two drives the user turns down. The probe has to come after
    // the drive check, so that a place that was refused is not touched.
    const struct {
        const char* name;
        DriveLook look;
        bool userTakesIt;
    } cases[] = {
        {"ext4", {.kind = DriveLook::Kind::Known, .expected = "", .found = "", .filesystem = "ext4"}, true},
        {"exfat", {.kind = DriveLook::Kind::Known, .expected = "", .found = "", .filesystem = "exfat"}, true},
        {"another drive, refused",
         {.kind = DriveLook::Kind::Other,
          .expected = "COPIA, ntfs",
          .found = "/, fuseblk",
          .filesystem = "fuseblk"},
         false},
        {"no drive at its place, refused",
         {.kind = DriveLook::Kind::NoDrive, .expected = "", .found = "/, ext4", .filesystem = ""},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drives.answer = c.look;
        prompter.answerYes = c.userTakesIt;
        starter.answerAtOnce = kRan;
        guardedRun->RunJobs();
        EXPECT_TRUE(probe.asked.empty());
    }
}

TEST_F(SyncRunNameProbeTest, ADriveThatCouldNotBeAskedIsCopiedToAsItsTypeSays) {
    // Without a value the probe could not find out anything, which is different from a drive that
    // refused nothing.
    probe.answer.reset();
    drives.answer = {.kind = DriveLook::Kind::Known, .expected = "", .found = "", .filesystem = "fuseblk"};
    starter.answerAtOnce = kRan;
    guardedRun->RunJobs();

    EXPECT_EQ(probe.asked, Lines{"E:/Copia/"});
    ASSERT_EQ(starter.starts.size(), 1u);
    // No excludes and no permission words: for fuseblk the type adds nothing, and the job runs
    // rather than being held back by the failed probe.
    const std::string job =
        " -t 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e /cygdrive/C/cygwin/bin/rsync.exe "
        "--delete-before -av '/cygdrive/C/Dados1' '/cygdrive/E/Copia/' ";
    EXPECT_EQ(starter.starts[0].parameters.substr(0, job.size()), job);
}

} // namespace
} // namespace quelvano
