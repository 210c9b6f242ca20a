#include "platform/posix/QtProcessStarter.h"

#include "model/SyncModel.h"
#include "run/engine/SyncRun.h"
#include "run/words/RsyncWords.h"
#include "support/FakeSystem.h"
#include "support/RecordingPrompter.h"
#include "support/RunFakes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>

namespace quelvano {
namespace {

using Words = std::vector<std::string>;

// The environment the stand-in terminal reads, set for one test and cleared after it.
class StandInTest : public ::testing::Test {
protected:
    // m_dir is already built when this body runs, so both paths are valid. The variables must be
    // in place before a start, because the child takes its environment from this process.
    StandInTest() {
        qputenv("QUELVANO_STANDIN_RECORD", recordPath().toLocal8Bit());
        qputenv("QUELVANO_STANDIN_TIMES", timesPath().toLocal8Bit());
    }

    void TearDown() override {
        for (const char* name : {"QUELVANO_STANDIN_RECORD", "QUELVANO_STANDIN_TIMES",
                                 "QUELVANO_STANDIN_SLEEP_MS", "QUELVANO_STANDIN_EXIT"})
            qunsetenv(name);
    }

    QString recordPath() const { return m_dir.filePath("record"); }
    QString timesPath() const { return m_dir.filePath("times"); }
    // An empty name gives the temporary folder itself, which the failed start test uses as a
    // program that is a folder.
    QString path(const char* name) const { return m_dir.filePath(name); }

    // Each start of the stand-in left its words in the record.
    std::vector<Words> recordedStarts() const {
        // Fields end in NUL, which no command line word can contain, so tabs, quotes and empty
        // words come back intact. Each start is a count followed by that many words: "2", "-t",
        // "x" gives {"-t", "x"}. If nothing was started there is no file and the list is empty.
        std::ifstream in(recordPath().toStdString(), std::ios::binary);
        std::vector<Words> starts;
        std::string field;
        while (std::getline(in, field, '\0')) {
            // stoul throws if this field is not a number, so a record that is out of step fails
            // the test instead of giving shifted words.
            Words words(std::stoul(field));
            for (std::string& word : words)
                std::getline(in, word, '\0');
            starts.push_back(std::move(words));
        }
        return starts;
    }

    // Gives an empty string while the file does not exist yet, so tests can poll it for the "start
    // " and "end " marks.
    std::string times() const {
        std::ifstream in(timesPath().toStdString());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts one process and waits for its outcome, which must come exactly once.
    std::optional<ProcessOutcome> runOnce(QtProcessStarter& starter, const std::string& program,
                                          const JobCommand& job) {
        std::vector<ProcessOutcome> outcomes;
        starter.start(program, job,
                      [&outcomes](const ProcessOutcome& outcome) { outcomes.push_back(outcome); });
        // Runs the event loop until the first outcome, for at most 10 seconds. A timeout gives
        // nullopt, which callers catch with ASSERT_TRUE.
        if (!QTest::qWaitFor([&] { return !outcomes.empty(); }, 10000))
            return std::nullopt;
        // Keeps the event loop running a little longer, so that a second report for the same
        // process would be counted below.
        QTest::qWait(100);
        EXPECT_EQ(outcomes.size(), 1u);
        return outcomes.front();
    }

    const std::string m_standIn = TERMINAL_STAND_IN;

private:
    // Removed with the fixture. Each test has its own fixture object, so it begins with no record
    // and no times.
    QTemporaryDir m_dir;
};

// A job whose words do not matter to the test.
const JobCommand kSomeJob{"x", "/bin/true", {}, "/a", "/b/", {}};

// The expected words are spelled out here, not taken from BuildJobParameters, so a change in its
// output shows up as a difference. The row joins the title without a space: row 4 gives
// "(Tarefa4)".
Words rsyncWords(int row, const std::string& rsync, bool silent, const Words& patterns,
                 const std::string& source, const std::string& destination) {
    Words words = {"-t",
                   "Sincronismo Iniciado - Aguarde (Tarefa" + std::to_string(row) + ")",
                   "-e",
                   rsync,
                   "--delete-before",
                   silent ? "-a" : "-av"};
    // Each pattern is a word of its own after its "--exclude", even when it is empty.
    for (const std::string& pattern : patterns) {
        words.push_back("--exclude");
        words.push_back(pattern);
    }
    words.push_back(source);
    words.push_back(destination);
    return words;
}

TEST_F(StandInTest, TheTerminalGetsTheWordsRsyncMustGet) {
    // Each of these would change if a shell or a joined command string came between: stars, tilde
    // and braces expand, an empty word vanishes, quotes and backslashes are eaten, and spaces
    // split.
    const Words patterns = {"*.tmp", "~*",   "", "it's", "a\\b", "Temporary Internet Files/*",
                            "{x,y}", "日本*"};
    const std::string rsync = "/opt/Program Files/rsync";
    // The closing backslash matters: in a quoted string it would escape the quote that ends the
    // word.
    const std::string source = "/home/o'neil/Meus \"Dados\"\\";
    const std::string destination = "/mnt/cópia\t2/";
    QtProcessStarter starter;

    const auto outcome = runOnce(starter, m_standIn,
                                 BuildJobParameters(4, rsync, verbosityLetter(false),
                                                    BuildExcludeOptions(patterns), source, destination));

    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->started);
    EXPECT_EQ(outcome->exitCode, 0);
    const auto starts = recordedStarts();
    ASSERT_EQ(starts.size(), 1u);
    // 24 words in all: 6 fixed ones, 8 patterns with 2 words each, then source and destination.
    // Losing the empty pattern would leave 23.
    EXPECT_EQ(starts[0], rsyncWords(4, rsync, false, patterns, source, destination));
}

TEST_F(StandInTest, TheEndAndItsCodeComeFromTheEventLoop) {
    // The sleep keeps the process alive well after start() has returned.
    qputenv("QUELVANO_STANDIN_SLEEP_MS", "300");
    qputenv("QUELVANO_STANDIN_EXIT", "7");
    QtProcessStarter starter;
    std::vector<ProcessOutcome> outcomes;

    starter.start(m_standIn, kSomeJob, [&outcomes](const ProcessOutcome& o) { outcomes.push_back(o); });
    // No event loop has run since start(), so an outcome here would mean that the callback was
    // called from inside start() itself.
    EXPECT_TRUE(outcomes.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outcomes.empty(); }, 10000));

    EXPECT_TRUE(outcomes[0].started);
    EXPECT_EQ(outcomes[0].exitCode, 7);
    EXPECT_NE(times().find("end "), std::string::npos);
}

TEST_F(StandInTest, AFailedStartIsToldApartFromAnEnd) {
    QFile notExecutable(path("not-executable"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    // The script itself is valid; it lacks only the execute permission, which a newly created file
    // does not get.
    notExecutable.write("#!/bin/sh\nexit 0\n");
    notExecutable.close();
    QtProcessStarter starter;

    const std::string missing = path("missing").toStdString();
    const std::string plainFile = notExecutable.fileName().toStdString();
    // Folders usually carry execute permission bits too, so checking that permission alone would
    // not turn this one away.
    const std::string folder = path("").toStdString();
    const std::pair<std::string, std::string> cases[] = {
        {"", "nenhum terminal configurado"},
        {missing, "terminal não encontrado (" + missing + ")"},
        {plainFile, "o terminal não pode ser executado (" + plainFile + ")"},
        {folder, "o terminal não pode ser executado (" + folder + ")"},
    };
    // One starter serves all four cases, so a failed start must leave it fit for the next. The
    // failure also has to come through the callback, as runOnce waits for it there.
    for (const auto& [program, reason] : cases) {
        SCOPED_TRACE(program);
        const auto outcome = runOnce(starter, program, kSomeJob);
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->started);
        EXPECT_EQ(outcome->failure, reason);
    }
    EXPECT_TRUE(recordedStarts().empty());
}

TEST_F(StandInTest, AProcessKilledBySignalStillEnds) {
    QFile killed(path("killed"));
    ASSERT_TRUE(killed.open(QIODevice::WriteOnly));
    // $$ is the shell's own process id, so the script ends itself with SIGKILL and leaves no exit
    // code.
    killed.write("#!/bin/sh\nkill -9 $$\n");
    // Must be closed before the start: Linux refuses to execute a file that is still open for
    // writing.
    killed.close();
    ASSERT_TRUE(killed.setPermissions(killed.permissions() | QFileDevice::ExeOwner));
    QtProcessStarter starter;
    const auto outcome = runOnce(starter, killed.fileName().toStdString(), kSomeJob);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->started);
    // -1 stands for an end without an exit code. With started true, it stays distinct from a
    // failed start.
    EXPECT_EQ(outcome->exitCode, -1);
}

// The terminal is the user's window: the program ending must not kill it half-way through a copy.
TEST_F(StandInTest, ATerminalOutlivesTheProgram) {
    qputenv("QUELVANO_STANDIN_SLEEP_MS", "300");
    // Declared outside the block because the callback holds a reference to it and must not outlive
    // it.
    bool reported = false;
    {
        QtProcessStarter starter;
        starter.start(m_standIn, kSomeJob, [&reported](const ProcessOutcome&) { reported = true; });
        ASSERT_TRUE(QTest::qWaitFor([this] { return times().find("start ") != std::string::npos; }, 10000));
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return times().find("end ") != std::string::npos; }, 10000));
    // Gives the event loop a turn in which a late report would arrive; once the starter is gone,
    // the callback must stay silent.
    QTest::qWait(50);
    EXPECT_FALSE(reported);
}

TEST_F(StandInTest, ARunWithRealProcesses) {
    qputenv("QUELVANO_STANDIN_SLEEP_MS", "100");
    qputenv("QUELVANO_STANDIN_EXIT", "5");
    SyncModel model;
    model.setRsyncPath("/usr/bin/rsync");
    model.setPatterns({"*.tmp", "it's"});
    model.setShutdownWhenDone(true);
    model.appendJob("/srv/a b", "/backup/");
    model.appendJob("/srv/skip", "/backup/");
    model.appendJob("/srv/C:\\it's", "/backup/");
    // Row 2 is blanked, not removed, so the other jobs keep the numbers 1 and 3 while the totals
    // count only 2 tasks.
    model.blankJob(2);
    QtProcessStarter starter;
    test::RunFakes fakes;
    fakes.pathStyle = PathStyle::Native;
    SyncRun run(model, fakes.seamsWith(starter, fakes.prompter, fakes.shutdown));

    for (const bool startable : {true, false}) {
        SCOPED_TRACE(startable ? "terminal present" : "no terminal at that path");
        const std::string missing = path("missing").toStdString();
        model.setTerminalPath(startable ? m_standIn : missing);
        // The log keeps growing over both runs, so only the lines added after this point are
        // compared.
        const std::size_t before = model.log().lines().size();
        run.RunJobs();
        ASSERT_TRUE(QTest::qWaitFor([&run] { return !run.isRunning(); }, 10000));

        const std::vector<std::string> expected =
            startable ? std::vector<std::string>{"20/01/2015 14:03:22 - Iniando processo de sincronismo",
                                                 "",
                                                 "20/01/2015 14:03:22 - Tarefa1 iniciada",
                                                 "20/01/2015 14:03:22 - Tarefa1 finalizada",
                                                 "20/01/2015 14:03:22 - Tarefa1 conferida: nada a copiar",
                                                 "20/01/2015 14:03:22 - Tarefa3 iniciada",
                                                 "20/01/2015 14:03:22 - Tarefa3 finalizada",
                                                 "20/01/2015 14:03:22 - Tarefa3 conferida: nada a copiar",
                                                 "20/01/2015 14:03:22 - processo finalizado",
                                                 "20/01/2015 14:03:22 - 2 de 2 tarefas conferidas",
                                                 "20/01/2015 14:03:22 - Desligando o computador",
                                                 ""}
                      : std::vector<std::string>{"20/01/2015 14:03:22 - Iniando processo de sincronismo",
                                                 "",
                                                 "20/01/2015 14:03:22 - Tarefa1 iniciada",
                                                 "20/01/2015 14:03:22 - Erro na tarefa1",
                                                 "20/01/2015 14:03:22 - Tarefa1 não iniciada: terminal não "
                                                 "encontrado (" +
                                                     missing + ")",
                                                 "20/01/2015 14:03:22 - Tarefa3 iniciada",
                                                 "20/01/2015 14:03:22 - Erro na tarefa3",
                                                 "20/01/2015 14:03:22 - Tarefa3 não iniciada: terminal não "
                                                 "encontrado (" +
                                                     missing + ")",
                                                 "20/01/2015 14:03:22 - processo finalizado",
                                                 "20/01/2015 14:03:22 - 0 de 2 tarefas conferidas",
                                                 "20/01/2015 14:03:22 - Desligando o computador",
                                                 ""};
        const auto& lines = model.log().lines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
                  expected);
    }

    // Ends pile up over both runs: two jobs each, so 0 and 1 belong to the run with a terminal, 2
    // and 3 to the run without.
    ASSERT_EQ(run.jobEnds().size(), 4u);
    EXPECT_EQ(run.jobEnds()[0].row, 1);
    EXPECT_TRUE(run.jobEnds()[0].outcome.started);
    EXPECT_EQ(run.jobEnds()[0].outcome.exitCode, 5);
    EXPECT_EQ(run.jobEnds()[1].row, 3);
    EXPECT_EQ(run.jobEnds()[1].outcome.exitCode, 5);
    EXPECT_FALSE(run.jobEnds()[2].outcome.started);
    EXPECT_FALSE(run.jobEnds()[3].outcome.started);
    EXPECT_EQ(fakes.shutdown.requests, 2);

    const auto starts = recordedStarts();
    ASSERT_EQ(starts.size(), 2u);
    // rsync's own log follows the job's usual words.
    auto withLog = [](std::vector<std::string> words, const std::string& log) {
        for (std::string& word : rsyncLogWords(log))
            words.push_back(std::move(word));
        return words;
    };
    EXPECT_EQ(starts[0],
              withLog(rsyncWords(1, "/usr/bin/rsync", false, {"*.tmp", "it's"}, "/srv/a b", "/backup/"),
                      "C:\\Temp\\quelvano\\tarefa1.log"));
    // The title carries the row, 3, but the log file carries the job's place among those run, so
    // it is tarefa2.log.
    EXPECT_EQ(starts[1],
              withLog(rsyncWords(3, "/usr/bin/rsync", false, {"*.tmp", "it's"}, "/srv/C:\\it's", "/backup/"),
                      "C:\\Temp\\quelvano\\tarefa2.log"));
}

} // namespace
} // namespace quelvano
