/*
 * Drives the command-line form of a synchronisation run against fakes and checks what it leaves
 * behind: exit status, started programs, printed log, history, standard error, the last run's
 * record and the notification. A test sets up settings, folders, clock and canned answers; the run
 * then examines a job through outputRunner and copies it through `direct`, which hands the command
 * to FakePrograms. The fakes answer inside the call, so a run is over when start() returns, unless
 * a test sets `hold` and then answers or ends the run itself. Status 0 means no job had a problem,
 * 1 that some job did or the run was cut short, 2 that the settings cannot be used. Cases in a
 * loop share one fixture, so whatever a check reads has to be reset, or known to be untouched,
 * before each case.
 */
#include "cli/UnattendedRun.h"

#include "cli/NoShutdown.h"
#include "cli/UnwatchedPrompter.h"
#include "model/SyncModel.h"
#include "platform/DirectJobStarter.h"
#include "run/engine/JobRecords.h"
#include "run/schedule/ElapsedTime.h"
#include "run/seams/Notifier.h"
#include "support/CygwinWords.h"
#include "support/FakeSystem.h"
#include "support/MemorySettingsFile.h"
#include "support/RunFakes.h"
#include "support/TextSink.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace quelvano {
namespace {

using Lines = std::vector<std::string>;

// Keeps each program start; it is answered at once unless `hold` is set.
class FakePrograms : public ProcessStarter {
public:
    struct Start {
        std::string terminal;
        JobCommand job;
        // Kept with the start so that a test using `hold` can deliver the outcome later, even
        // after the run was terminated.
        std::function<void(ProcessOutcome)> onEnd;
    };

    void start(const std::string& terminal, const JobCommand& job,
               std::function<void(ProcessOutcome)> onEnd) override {
        starts.push_back({terminal, job, std::move(onEnd)});
        if (!hold)
            starts.back().onEnd(answer);
    }

    std::vector<Start> starts;
    // Given to each start until a test replaces it. The first value says whether the program
    // started at all, the second is its exit code: {true, 23} is an rsync that ran and failed,
    // {false, 0, text} one that could not be started.
    ProcessOutcome answer{true, 0};
    bool hold = false;
};

// Folders from a table; any other path holds entries.
class TableFolders : public FolderProbe {
public:
    FolderState state(const std::string& path) override {
        const auto found = states.find(path);
        // An unlisted path counts as a filled folder, so a test names just the folders that are
        // out of the ordinary.
        return found == states.end() ? FolderState::HoldsEntries : found->second;
    }
    std::map<std::string, FolderState> states;
};

// Keeps only how the last run ended.
class LastRunRecords : public JobRecords {
public:
    // With no check-out known for any job, a test using this class looks at the run's own record
    // alone.
    std::optional<LocalDateTime> lastCheckedOut(const std::string&, const std::string&) override {
        return {};
    }
    void keepCheckedOut(const std::string&, const std::string&, const LocalDateTime&) override {}
    bool keepsAnything() override { return last.has_value(); }
    std::optional<UnattendedOutcome> lastUnattendedRun() override { return last; }
    // A new outcome replaces the one before it. A test can therefore seed `last` with an earlier
    // run and see afterwards whether the run wrote over it.
    void keepUnattendedRun(const UnattendedOutcome& outcome) override { last = outcome; }

    std::optional<UnattendedOutcome> last;
};

// The jobs' last check-outs from a table, by source.
class CheckOutRecords : public LastRunRecords {
public:
    // The destination is ignored: the two jobs of the fixture share /media/copia/ and differ by
    // source, so the source is enough to tell them apart. A source missing from the table means
    // the job has not checked out yet.
    std::optional<LocalDateTime> lastCheckedOut(const std::string& source, const std::string&) override {
        const auto found = checkedOut.find(source);
        return found == checkedOut.end() ? std::nullopt : std::optional(found->second);
    }
    // True even while both the table and `last` are empty, unlike the base class, where the answer
    // follows `last`.
    bool keepsAnything() override { return true; }

    std::map<std::string, LocalDateTime> checkedOut;
};

// Joins the parts of a notification into one string, with a last part added when it reports a
// problem, so that a test can compare the whole of it at once.
class RecordingNotifier : public Notifier {
public:
    void notify(const std::string& summary, const std::string& body, bool problem) override {
        shown.push_back(summary + " | " + body + (problem ? " | problema" : ""));
    }
    Lines shown;
};

// A newline ends a line rather than opening another: "a\n" gives one line, "a\n\n" gives "a" and
// "". The blank line that closes a log therefore shows up as a last "" in the expected lists.
Lines linesOf(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Jobs are numbered from 1 but excludes from 0. The sources have no trailing slash, so rsync
// copies the folder itself and the first job lands in /media/copia/Documentos. The second source
// has spaces in its name, which shows whether a path stays one argument. A terminal is configured
// too, although the tests expect rsync to be started without it.
constexpr const char* kTwoJobs = "[MAIN]\n"
                                 "rsyncpath=/usr/bin/rsync\n"
                                 "minttypath=/usr/bin/stterm\n"
                                 "[JOBS]\n"
                                 "jobsrc1=/home/ana/Documentos\n"
                                 "jobdest1=/media/copia/\n"
                                 "jobsrc2=/home/ana/Fotos de 2014\n"
                                 "jobdest2=/media/copia/\n"
                                 "[RSYNC]\n"
                                 "excludeexpcount=1\n"
                                 "excludeexp0=*.tmp\n";

class UnattendedRunTest : public ::testing::Test, protected test::RunFakesWith<FakePrograms> {
protected:
    // The probe is set in the body because `table` is a member of this class and exists only once
    // the base has been built.
    UnattendedRunTest()
        : RunFakesWith(PathStyle::Native) {
        folderProbe = &table;
    }

    // Works only while nothing is held: the status has to arrive before start() returns, since the
    // run is destroyed on leaving this method. Tests that hold an answer build their own
    // UnattendedRun instead.
    int runToTheEnd(bool dryRun = false) {
        UnattendedRun run(model, unattendedSeams(),
                          UnattendedOptions{.dryRun = dryRun, .onlyOlderThan = {}, .schedule = {}});
        std::optional<int> told;
        run.start([&told](int status) {
            EXPECT_FALSE(told) << "told twice";
            told = status;
        });
        EXPECT_TRUE(told) << "the run did not end";
        // -1 is no status that a test expects, so a run that did not end also fails the caller's
        // comparison.
        return told.value_or(-1);
    }

    // As the command line gives them: rsync started directly, a prompter nobody answers, no shutdown.
    UnattendedSeams unattendedSeams() {
        // The notifier keeps its default here. Tests that follow records or notifications change
        // the returned copy and keep their fakes alive for as long as the run.
        return {.run = seamsWith(direct, unwatched, noShutdown),
                .settings = settings,
                .findTools = {},
                .out = out,
                .errors = errors};
    }

    // The printed lines without their timestamps.
    Lines events() const {
        Lines lines;
        for (const std::string& line : linesOf(out.str())) {
            // Cuts at the first " - " and keeps it: "20/01/2015 14:03:22 - Tarefa1 iniciada"
            // becomes " - Tarefa1 iniciada". A blank line has no dash and stays as it is. Preview
            // lines begin with four spaces and carry no timestamp; they are left whole because a
            // file name may itself contain " - ".
            const std::size_t dash = line.find(" - ");
            lines.push_back(dash == std::string::npos || line.starts_with("    ") ? line : line.substr(dash));
        }
        return lines;
    }

    SyncModel model;
    test::MemorySettingsFile settings{kTwoJobs};
    TableFolders table;
    test::TextSink out;
    test::TextSink errors;
    DirectJobStarter direct{starter, pathStyle};
    // Members are built in the order they are declared, so `errors` has to stay above this one.
    UnwatchedPrompter unwatched{errors};
    NoShutdown noShutdown;
};

// Nobody can answer the question: the job is not run, the others are, and the status says a job did not.
TEST_F(UnattendedRunTest, AJobThatWouldDeleteMostOfItsDestinationIsNotRunAndTheStatusIsOne) {
    // The look's answer for the first job: one new file against 200 deletions, enough to make the
    // run ask before copying.
    std::string lost = ".d          Documentos/\n>f+++++++++ Documentos/novo.txt\n";
    for (int i = 0; i < 200; ++i)
        lost += "*deleting   Documentos/f" + std::to_string(i) + "\n";
    // Held so that this answer reaches the first job's look alone; the fake's default answer
    // serves the later ones.
    outputRunner.hold = true;
    UnattendedRun run(model, unattendedSeams(), UnattendedOptions{});
    std::optional<int> told;
    run.start([&told](int status) { told = status; });
    // Released before answering, because the answer carries the run on to the second job within
    // the same call. Were `hold` still set, that job's look would wait and `told` would stay
    // empty.
    outputRunner.hold = false;
    outputRunner.answerLatest({true, 0, lost, ""});

    EXPECT_EQ(told, 1);
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].job.source, "/home/ana/Fotos de 2014");
    EXPECT_EQ(events(),
              (Lines{" - Iniando processo de sincronismo", "",
                     " - Tarefa1 não executada: apagaria 200 de 200 itens do destino", " - Tarefa2 iniciada",
                     " - Tarefa2 finalizada", " - Tarefa2 conferida: nada a copiar", " - processo finalizado",
                     " - 1 de 2 tarefas conferidas", ""}));
    // The question goes to standard error together with the answer taken for it, so the printed
    // log holds only the result.
    EXPECT_EQ(
        errors.str(),
        "quelvano: A Tarefa1 apagaria 200 de 200 itens em /media/copia/Documentos. Executar mesmo assim? "
        "Não\n");
}

// A scheduled run copies each job that has not checked out since the schedule's most recent time, however
// little time has passed since its last copy; an hourly try copies only what is still due, and one with
// nothing due leaves the history and the last run's record as they were.
TEST_F(UnattendedRunTest, AScheduledRunCopiesTheJobsNotCheckedOutSinceTheMostRecentScheduledTime) {
    const Schedule everyNight{.hour = 2, .minute = 30};
    // The days start on Monday: positions 0 and 4 are Monday and Friday.
    const Schedule mondayAndFriday{
        .hour = 2, .minute = 30, .days = {true, false, false, false, true, false, false}};
    const std::string documents = "/home/ana/Documentos";
    const std::string photos = "/home/ana/Fotos de 2014";
    // 17/12/2026 is a Thursday.
    const struct {
        const char* name;
        Schedule schedule;
        // What counts is the latest scheduled time at or before this moment. At 02:30:04 on the
        // 18th that is 02:30:00 the same day, so a check-out at 02:29 is already too old, though
        // barely a minute has passed. On Thursday the 17th, with Monday and Friday set, it is
        // Monday the 14th at 02:30: a check-out that day at 02:35 still holds, one on the 13th at
        // 22:00 does not.
        LocalDateTime now;
        std::map<std::string, LocalDateTime> checkedOut;
        // The sources expected to be copied, in the order of the jobs.
        Lines started;
    } cases[] = {
        {"checked out by hand at 07:10 the day before",
         everyNight,
         {2026, 12, 18, 2, 30, 4},
         {{documents, {2026, 12, 17, 7, 10, 0}}, {photos, {2026, 12, 18, 2, 29, 0}}},
         {documents, photos}},
        {"the hourly try after a run that met one drive absent",
         everyNight,
         {2026, 12, 18, 3, 30, 2},
         {{documents, {2026, 12, 18, 2, 31, 0}}, {photos, {2026, 12, 17, 2, 31, 0}}},
         {photos}},
        {"never checked out",
         everyNight,
         {2026, 12, 18, 3, 30, 2},
         {{documents, {2026, 12, 18, 2, 31, 0}}},
         {photos}},
        {"the computer was off on Monday night",
         mondayAndFriday,
         {2026, 12, 17, 9, 30, 0},
         {{documents, {2026, 12, 14, 2, 35, 0}}, {photos, {2026, 12, 13, 22, 0, 0}}},
         {photos}},
        {"nothing due",
         everyNight,
         {2026, 12, 18, 4, 30, 0},
         {{documents, {2026, 12, 18, 2, 31, 0}}, {photos, {2026, 12, 18, 3, 31, 0}}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so `direct` goes on using the same object while the starts of the
        // case before are dropped.
        starter = {};
        history = {};
        out.str("");
        clock.moment = c.now;
        CheckOutRecords records;
        records.checkedOut = c.checkedOut;
        // Older than every case's moment, so its stamp tells an untouched record from one written
        // by this run.
        const UnattendedOutcome earlier{
            .when = {2026, 12, 1, 2, 30, 0}, .tried = 2, .confirmed = 1, .problems = {"x"}};
        records.last = earlier;
        UnattendedSeams withRecords = unattendedSeams();
        withRecords.run.records = &records;
        // A model of its own for each case, so that nothing loaded or changed by an earlier run
        // carries over.
        SyncModel fresh;
        UnattendedRun run(fresh, withRecords,
                          UnattendedOptions{.dryRun = false, .onlyOlderThan = {}, .schedule = c.schedule});
        std::optional<int> told;
        run.start([&told](int status) { told = status; });

        EXPECT_EQ(told, 0);
        Lines started;
        for (const auto& start : starter.starts)
            started.push_back(start.job.source);
        EXPECT_EQ(started, c.started);
        // A try with nothing due still ends with 0 and prints a single line. That line stays out
        // of the history, which hourly tries would otherwise fill.
        if (c.started.empty()) {
            EXPECT_EQ(history.lines, Lines{});
            ASSERT_TRUE(records.last);
            EXPECT_EQ(stampText(records.last->when), stampText(earlier.when));
            EXPECT_EQ(
                events(),
                (Lines{" - Nada a copiar: todas as tarefas foram conferidas desde 18/12/2026 02:30:00"}));
        } else {
            ASSERT_TRUE(records.last);
            // The clock stands still during a case, so the record carries exactly the moment set
            // above.
            EXPECT_EQ(stampText(records.last->when), stampText(c.now));
        }
    }
}

TEST_F(UnattendedRunTest, RunsEveryJobsRsyncDirectlyAndPrintsTheLogAsTheHistoryKeepsIt) {
    EXPECT_EQ(runToTheEnd(), 0);

    // rsync gets exactly the words a terminal would have passed on after its "-e".
    ASSERT_EQ(starter.starts.size(), 2u);
    const Lines jobFolders[] = {{"/home/ana/Documentos", "/media/copia/"},
                                {"/home/ana/Fotos de 2014", "/media/copia/"}};
    for (int row = 1; row <= 2; ++row) {
        const auto& start = starter.starts[static_cast<std::size_t>(row - 1)];
        EXPECT_EQ(start.job.program, "/usr/bin/rsync");
        Lines words = start.job.arguments();
        // Stops the test here if there are too few words: the sizes are unsigned, and subtracting
        // 3 from a smaller one would wrap to a huge number.
        ASSERT_GT(words.size(), 3u);
        words.resize(words.size() - 3); // rsync's log, which the next test looks at
        Lines expected{"--delete-before", "-av", "--exclude", "*.tmp"};
        expected.insert(expected.end(), jobFolders[row - 1].begin(), jobFolders[row - 1].end());
        EXPECT_EQ(words, expected);
    }
    // The whole list once, for the second job: the path with spaces is a single argument without
    // quotes, and the log is named after the job's number. The -M form passes the option to
    // rsync's other side, so both ends write to the same log.
    EXPECT_EQ(starter.starts[1].job.arguments(),
              (Lines{"--delete-before", "-av", "--exclude", "*.tmp", "/home/ana/Fotos de 2014",
                     "/media/copia/", "--log-file=C:\\Temp\\quelvano\\tarefa2.log",
                     "-M--log-file=C:\\Temp\\quelvano\\tarefa2.log", "-M--log-file-format=%i %l %n%L"}));

    EXPECT_EQ(events(),
              (Lines{" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada", " - Tarefa1 finalizada",
                     " - Tarefa1 conferida: nada a copiar", " - Tarefa2 iniciada", " - Tarefa2 finalizada",
                     " - Tarefa2 conferida: nada a copiar", " - processo finalizado",
                     " - 2 de 2 tarefas conferidas", ""}));
    EXPECT_EQ(linesOf(out.str()), history.lines);
    // Index 2 follows the heading and a blank line. The timestamp is checked here because events()
    // removes it.
    EXPECT_EQ(linesOf(out.str())[2], "20/01/2015 14:03:22 - Tarefa1 iniciada");
    EXPECT_EQ(errors.str(), "");
}

TEST_F(UnattendedRunTest, AnyJobThatDoesNotCheckOutGivesOne) {
    const struct {
        const char* name;
        ProcessOutcome rsync;
        CapturedRun check;
        // Replaces the whole folder table, so an empty map brings every folder back to holding
        // entries.
        std::map<std::string, FolderState> folders;
        const char* line;
        // The rsync answer applies to both jobs, so a failing one leaves 0 of 2 confirmed. The
        // missing source concerns the first job alone, which leaves 1 of 2.
        const char* summary;
    } cases[] = {
        {"rsync ended with its own code",
         {true, 23},
         {true, 0, ">f+++++++++ Documentos/a\n", ""},
         {},
         " - Tarefa1 com problema: código 23, transferência parcial por causa de erro, 1 item não copiado: "
         "permissão negada (1)",
         " - 0 de 2 tarefas conferidas"},
        {"rsync missing",
         {false, 0, "rsync não encontrado (/usr/bin/rsync)"},
         {},
         {},
         " - Tarefa1 não iniciada: rsync não encontrado (/usr/bin/rsync)",
         " - 0 de 2 tarefas conferidas"},
        {"source missing",
         {true, 0},
         {true, 0, "", ""},
         {{"/home/ana/Documentos", FolderState::Missing}},
         " - Tarefa1 não executada: origem não encontrada",
         " - 1 de 2 tarefas conferidas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.str("");
        starter = {};
        starter.answer = c.rsync;
        outputRunner = {};
        outputRunner.answer = c.check;
        table.states = c.folders;
        history.lines.clear();
        // The log has to agree with the outcome: its "Permission denied" line is where the
        // expected "permissão negada (1)" comes from. An rsync that could not start also has exit
        // code 0 and gets the quiet log.
        rsyncLogs.written =
            c.rsync.exitCode == 0
                ? test::kQuietRsyncLog
                : "2015/01/20 14:03:22 [6] rsync: [sender] send_files failed to open \"/home/ana/a\": "
                  "Permission denied (13)\n2015/01/20 14:03:22 [6] rsync error: some files/attrs were "
                  "not transferred (see previous errors) (code 23) at main.c(1394) [sender=3.5.0]\n";
        EXPECT_EQ(runToTheEnd(), 1);
        const Lines shown = events();
        // Two lines are looked for rather than the whole log compared, since the rest differs from
        // case to case.
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.line), shown.end());
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.summary), shown.end());
    }
}

// The hourly tries after a night whose source stayed missing tell the person once, not every hour.
TEST_F(UnattendedRunTest, AnHourlyTryThatMeetsTheSameProblemsTellsNobodyAgain) {
    // Serves both as the problem of an earlier try and as the one expected now. The run compares
    // these texts, which carry neither timestamp nor dash.
    const std::string missing = "Tarefa1 não executada: origem não encontrada";
    table.states["/home/ana/Documentos"] = FolderState::Missing;
    const struct {
        const char* name;
        std::optional<UnattendedOutcome> before;
        bool told;
    } cases[] = {
        {"no try before", std::nullopt, true},
        {"the try an hour ago met the same",
         UnattendedOutcome{
             .when = {2026, 12, 18, 2, 30, 5}, .tried = 2, .confirmed = 1, .problems = {missing}},
         false},
        {"the same, but before the scheduled time",
         UnattendedOutcome{
             .when = {2026, 12, 17, 3, 30, 5}, .tried = 2, .confirmed = 1, .problems = {missing}},
         true},
        {"another problem an hour ago",
         UnattendedOutcome{.when = {2026, 12, 18, 2, 30, 5},
                           .tried = 2,
                           .confirmed = 1,
                           .problems = {"Tarefa2 com problema: código 23"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The latest scheduled time is 02:30:00 on the 18th. A try at 02:30:05 that day comes
        // after it and belongs to the same night, so its problem is not told again. A try at
        // 03:30:05 on the 17th comes before it, so the same problem is news for the new night.
        clock.moment = {2026, 12, 18, 3, 30, 5};
        // The table of check-outs stays empty, so both jobs are due in every case and the missing
        // source is met each time.
        CheckOutRecords records;
        records.last = c.before;
        RecordingNotifier notices;
        UnattendedSeams withRecords = unattendedSeams();
        withRecords.run.records = &records;
        withRecords.notifier = &notices;
        SyncModel fresh;
        UnattendedRun run(fresh, withRecords,
                          UnattendedOptions{.dryRun = false,
                                            .onlyOlderThan = {},
                                            .schedule = Schedule{.hour = 2, .minute = 30}});
        std::optional<int> told;
        run.start([&told](int status) { told = status; });

        EXPECT_EQ(told, 1);
        EXPECT_EQ(notices.shown.size(), c.told ? 1u : 0u);
        ASSERT_TRUE(records.last);
        // The problem is recorded even when nobody is told, which gives the next try something to
        // compare with.
        EXPECT_EQ(records.last->problems, Lines{missing});
    }
}

// A hand-edited file of 21 jobs: the 21st never runs, and the run's record and its notification say so.
TEST_F(UnattendedRunTest, AJobTheTableCouldNotTakeIsAProblemOfTheRun) {
    std::string file = "[MAIN]\nrsyncpath=/usr/bin/rsync\n[JOBS]\n";
    // Builds 21 pairs, from /dados/1 to /dados/21, one more than the 20 jobs that are loaded.
    for (int k = 1; k <= 21; ++k)
        file += "jobsrc" + std::to_string(k) + "=/dados/" + std::to_string(k) + "\njobdest" +
                std::to_string(k) + "=/copia/\n";
    settings.bytes = file;
    LastRunRecords records;
    RecordingNotifier notices;
    UnattendedSeams withRecords = unattendedSeams();
    withRecords.run.records = &records;
    withRecords.notifier = &notices;
    UnattendedRun run(model, withRecords, UnattendedOptions{});
    std::optional<int> told;
    run.start([&told](int status) { told = status; });

    const std::string leftOut =
        "Tarefa21 não executada: o arquivo tem 21 trabalhos; só os 20 primeiros foram "
        "carregados";
    EXPECT_EQ(told, 1);
    EXPECT_EQ(starter.starts.size(), 20u);
    // The same fact is told on standard error when the settings are read, without naming the job;
    // the log, the record and the notification name Tarefa21.
    EXPECT_EQ(errors.str(), "quelvano: O arquivo tem 21 trabalhos; só os 20 primeiros foram carregados\n");
    const Lines shown = events();
    EXPECT_EQ(Lines(shown.end() - 4, shown.end()),
              (Lines{" - " + leftOut, " - processo finalizado", " - 20 de 21 tarefas conferidas", ""}));
    ASSERT_TRUE(records.last);
    // The job left out counts as tried but not confirmed: 21 against 20, hence the "1 de 21" in
    // the notification.
    EXPECT_EQ(records.last->tried, 21);
    EXPECT_EQ(records.last->confirmed, 20);
    EXPECT_EQ(records.last->problems, Lines{leftOut});
    EXPECT_EQ(notices.shown, Lines{"Quelvano: 1 de 21 tarefas com problema | " + leftOut + " | problema"});
}

TEST_F(UnattendedRunTest, UnusableSettingsGiveTwoBeforeAnythingRuns) {
    const struct {
        const char* name;
        // No value stands for a file that does not exist, which is different from a file without
        // the needed entries.
        std::optional<std::string> file;
        // When not empty, the system's reason for refusing to read a file that does exist; it ends
        // up in the message.
        const char* unreadable;
        const char* error;
    } cases[] = {
        {"missing file", std::nullopt, "",
         "quelvano: não foi possível ler as configurações em /home/ana/quelvano.ini: No such file or "
         "directory\n"},
        {"a file the system will not read",
         "[MAIN]\nrsyncpath=/usr/bin/rsync\n[JOBS]\njobsrc1=/a\njobdest1=/b/\n", "Input/output error",
         "quelvano: não foi possível ler as configurações em /home/ana/quelvano.ini: Input/output error\n"},
        {"no rsync", "[JOBS]\njobsrc1=/a\njobdest1=/b/\n", "",
         "quelvano: Caminho rsync não configurado ainda\n"},
        {"no jobs", "[MAIN]\nrsyncpath=/usr/bin/rsync\n", "",
         "quelvano: nenhum trabalho configurado em /home/ana/quelvano.ini\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.bytes = c.file;
        settings.unreadable = c.unreadable;
        // Only standard error is emptied, as it is the one thing these cases write. The log,
        // starts, looks and history must stay empty throughout, so a trace left by one case would
        // also fail those after it.
        errors.str("");
        EXPECT_EQ(runToTheEnd(), 2);
        EXPECT_EQ(errors.str(), c.error);
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(starter.starts.empty());
        EXPECT_TRUE(outputRunner.checks.empty());
        EXPECT_TRUE(history.lines.empty());
    }
}

TEST_F(UnattendedRunTest, TheShutdownOptionOnlyGivesOneLine) {
    // Set on the model before the run loads the settings; the option has to survive that loading
    // for the line below to appear.
    model.setShutdownWhenDone(true);
    EXPECT_EQ(runToTheEnd(), 0);
    const Lines shown = events();
    // Comes before the heading of the run, so it is the first thing a person reads.
    EXPECT_EQ(shown.front(), " - O computador não é desligado pela linha de comando");
    // Searches for the stem "deslig" to catch any other wording about switching off, such as a
    // countdown, besides the one line expected.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& line) { return line.find("deslig") != std::string::npos; }),
              1);
    EXPECT_EQ(shown.back(), "");
    // Neither the warning box nor the countdown reaches standard error.
    EXPECT_EQ(errors.str(), "");
}

TEST_F(UnattendedRunTest, ADryRunPrintsEachJobsPreviewAndStartsNoCopy) {
    // One folder and one file to create and one entry to delete, hence "2 itens" and "1 item" in
    // the preview. Deletions are listed first there, although rsync names this one last.
    outputRunner.answer = {
        true, 0, "cd+++++++++ Documentos/\n>f+++++++++ Documentos/carta.txt\n*deleting   velho.txt\n", ""};
    table.states["/home/ana/Fotos de 2014"] = FolderState::Missing;
    EXPECT_EQ(runToTheEnd(true), 1);

    EXPECT_TRUE(starter.starts.empty());
    // One look for two jobs: the one whose source is missing is turned down before rsync is asked.
    // That is also why the status is 1.
    ASSERT_EQ(outputRunner.checks.size(), 1u);
    // With -n rsync changes nothing, and -i makes it print the item lines the preview is built
    // from. No log file is requested, unlike in a real copy.
    EXPECT_EQ(outputRunner.checks[0].arguments, (Lines{"--delete-before", "-a", "-n", "-i", "--exclude",
                                                       "*.tmp", "/home/ana/Documentos", "/media/copia/"}));
    EXPECT_EQ(events(),
              (Lines{" - Iniciando simulação: nada será alterado",
                     " - Tarefa1: 2 itens seriam copiados e 1 item seria apagado", "    apagar: velho.txt",
                     "    copiar: Documentos/", "    copiar: Documentos/carta.txt",
                     " - Tarefa2 não executada: origem não encontrada", " - simulação finalizada",
                     " - 1 de 2 tarefas simuladas", ""}));
    EXPECT_EQ(linesOf(out.str()), history.lines);
}

TEST_F(UnattendedRunTest, ADryRunOfJobsThatCanAllBeSimulatedGivesZero) {
    EXPECT_EQ(runToTheEnd(true), 0);
    const Lines shown = events();
    // A dry run puts no blank line after its heading, so the first job is at index 1. The look's
    // default answer lists nothing, which gives two zeros.
    EXPECT_EQ(shown[1], " - Tarefa1: 0 itens seriam copiados e 0 itens seriam apagados");
    EXPECT_EQ(shown[shown.size() - 2], " - 2 de 2 tarefas simuladas");
}

TEST_F(UnattendedRunTest, EndingTheProgramClosesTheLogAsCutShort) {
    for (const bool dryRun : {false, true}) {
        SCOPED_TRACE(dryRun ? "dry run" : "run");
        out.str("");
        starter = {};
        // In a real run the copy is what stays open; a dry run starts none and is held at its look
        // instead.
        starter.hold = true;
        outputRunner = {};
        // The run's look answers at once, so that its rsync is under way when the end comes.
        outputRunner.hold = dryRun;
        UnattendedRun run(model, unattendedSeams(),
                          UnattendedOptions{.dryRun = dryRun, .onlyOlderThan = {}, .schedule = {}});
        std::optional<int> told;
        run.start([&told](int status) { told = status; });
        // Makes sure the run is still under way; otherwise terminate() would have nothing to cut
        // short.
        ASSERT_FALSE(told);
        run.terminate();
        // The status is given within terminate() itself, without waiting for the held program to
        // report.
        EXPECT_EQ(told, 1);
        EXPECT_EQ(events().back(), "");
        EXPECT_EQ(events()[events().size() - 2],
                  dryRun ? " - 0 de 2 tarefas simuladas" : " - 0 de 2 tarefas conferidas");
        // A report after the end changes nothing.
        const std::string printed = out.str();
        // Delivers the answer that was still owed: the look's in a dry run, rsync's in a real one.
        // Both are successes, so a run that still listened would print more lines.
        if (dryRun)
            outputRunner.answerLatest({true, 0, "", ""});
        else
            starter.starts.back().onEnd({true, 0});
        EXPECT_EQ(out.str(), printed);
    }
}

} // namespace
} // namespace quelvano
