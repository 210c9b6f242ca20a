/*
 * Checks what closing the window asks, saves and stops, by calling the form's handlers over fakes
 * held in memory. A test sets how the fakes will answer, starts the form and perhaps a run, then
 * calls FormClose, whose result says whether the window may go. Closing first asks about a run in
 * progress, then tries to save, and asks again if the save cannot be done; the run is given up
 * only when these are settled. The prompter and the settings file keep counting across repeated
 * closings, so later checks include what earlier attempts left.
 */
#include "HandlersFixture.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quelvano::test {
namespace {

using Lines = std::vector<std::string>;

const std::string kDuringRun =
    "Uma sincronização está em andamento. Fechar mesmo assim? As tarefas que ainda "
    "não começaram não serão executadas.";
const std::string kWithoutSaving = "Fechar sem salvar?";
// The settings file's own error text has no full stop; the one here is added on the way to the
// error box.
const std::string kWriteRefused = "Unable to write to /home/ana/quelvano.ini.";

using ClosingTest = HandlersTest;

TEST_F(ClosingTest, ClosingWhileIdleAsksNothingAndSaves) {
    startForm();

    EXPECT_TRUE(form->FormClose());

    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_EQ(settingsFile.replaceCount, 1);
    // The bytes are optional and the next line dereferences them, so the test must stop here if
    // there are none.
    ASSERT_TRUE(settingsFile.bytes);
    // The date is the day FixedClock stands at by default, 2015, 1, 20, written day first. The
    // line break in the sought text makes sure nothing follows the year.
    EXPECT_NE(settingsFile.bytes->find("lastrun=20/01/2015\n"), std::string::npos) << *settingsFile.bytes;
}

TEST_F(ClosingTest, ANoToClosingDuringARunLeavesTheRunAndTheFileAlone) {
    startForm();
    form->button_backupClick();
    ASSERT_TRUE(form->run().isRunning());

    prompter.answerYes = false;
    EXPECT_FALSE(form->FormClose());

    EXPECT_EQ(prompter.questions, Lines{kDuringRun});
    EXPECT_TRUE(form->run().isRunning());
    // A refused closing must stop before the save, not only keep the window open.
    EXPECT_EQ(settingsFile.replaceCount, 0);
    // The run goes on to its second job and ends as if nothing had been asked.
    starter.end(kRan);
    // Ending the first job starts the second from inside the same call, so both starts are already
    // there.
    ASSERT_EQ(starter.starts.size(), 2u);
    starter.end(kRan);
    EXPECT_FALSE(form->run().isRunning());
    const Lines log = events();
    // Guards the subtraction below, which would wrap round on a shorter log.
    ASSERT_GE(log.size(), 2u);
    // The log closes with an empty line, so the summary is the last but one.
    EXPECT_EQ(log[log.size() - 2], " - 2 de 2 tarefas conferidas");
}

TEST_F(ClosingTest, AYesSavesAndLetsTheRunningJobGoWithoutStartingTheNext) {
    startForm();
    // Without this the shutdown checks below would pass for any run, as none would have been asked
    // for.
    form->model().setShutdownWhenDone(true);
    form->button_backupClick();
    ASSERT_EQ(starter.starts.size(), 1u);

    EXPECT_TRUE(form->FormClose());

    EXPECT_EQ(prompter.questions, Lines{kDuringRun});
    EXPECT_EQ(settingsFile.replaceCount, 1);
    EXPECT_FALSE(form->run().isRunning());
    const Lines log = events();
    ASSERT_GE(log.size(), 4u);
    // The first job was cut off and the second never started, so neither counts as checked: 0 of
    // 2.
    EXPECT_EQ(Lines(log.end() - 4, log.end()), (Lines{" - Tarefa1 interrompida", " - processo finalizado",
                                                      " - 0 de 2 tarefas conferidas", ""}));
    // A run cut short by closing never shuts the computer down.
    EXPECT_TRUE(prompter.countdowns.empty());
    EXPECT_EQ(shutdown.requests, 0);
    // The terminal left behind ends later, and nothing follows it.
    starter.end(kRan);
    // The handler given to the starter outlives the run and must do nothing more when it is called
    // late.
    EXPECT_EQ(starter.starts.size(), 1u);
}

TEST_F(ClosingTest, AnEndTheSystemAsksForDuringARunAsksNothing) {
    startForm();
    form->button_backupClick();
    // Has to come before FormClose, which then takes the yes for granted but still saves and stops
    // the run.
    form->endUnattended();

    EXPECT_TRUE(form->FormClose());

    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_EQ(settingsFile.replaceCount, 1);
    EXPECT_FALSE(form->run().isRunning());
}

// A read-only file or a link into a missing folder: the error box, then the way out the user chooses.
TEST_F(ClosingTest, ARefusedWriteShowsTheErrorThenAsksWhetherToCloseWithoutSaving) {
    settingsFile.refuseWrites = true;
    startForm();

    prompter.answerYes = false;
    EXPECT_FALSE(form->FormClose());
    EXPECT_EQ(prompter.errors, Lines{kWriteRefused});
    EXPECT_EQ(prompter.questions, Lines{kWithoutSaving});

    prompter.answerYes = true;
    EXPECT_TRUE(form->FormClose());
    // Two of each, because the prompter still holds those of the first attempt.
    EXPECT_EQ(prompter.errors, Lines(2, kWriteRefused));
    EXPECT_EQ(prompter.questions, Lines(2, kWithoutSaving));
    // A refused write throws before it stores or counts anything, so the file is as it was and the
    // count below reaches just 1.
    EXPECT_EQ(settingsFile.bytes, kTwoJobs);

    // Once the file takes the write, closing saves and asks nothing.
    settingsFile.refuseWrites = false;
    EXPECT_TRUE(form->FormClose());
    EXPECT_EQ(settingsFile.replaceCount, 1);
    EXPECT_EQ(prompter.questions.size(), 2u);
}

TEST_F(ClosingTest, ANoToClosingWithoutSavingDuringARunLeavesTheRunGoing) {
    settingsFile.refuseWrites = true;
    startForm();
    form->button_backupClick();

    // Answers are taken in turn: yes to closing during the run, then no to closing without saving.
    // The run must therefore still be going when the second question is asked.
    prompter.answers = {true, false};
    EXPECT_FALSE(form->FormClose());
    EXPECT_EQ(prompter.questions, (Lines{kDuringRun, kWithoutSaving}));
    EXPECT_TRUE(form->run().isRunning());

    // Both earlier answers have been used up, so this attempt needs its own pair; otherwise
    // answerYes would decide.
    prompter.answers = {true, true};
    EXPECT_TRUE(form->FormClose());
    EXPECT_FALSE(form->run().isRunning());
    EXPECT_EQ(settingsFile.bytes, kTwoJobs);
}

// Nobody is there to answer an end the system asks for: the failed save does not hold it up.
TEST_F(ClosingTest, AnEndTheSystemAsksForClosesThoughTheWriteIsRefused) {
    settingsFile.refuseWrites = true;
    startForm();
    form->endUnattended();

    EXPECT_TRUE(form->FormClose());

    EXPECT_TRUE(prompter.questions.empty());
    // Not even the error box may appear, since it too would wait for somebody to dismiss it.
    EXPECT_TRUE(prompter.errors.empty());
}

// A line break or a NUL reaches the model only from a hand-edited file; the file keeps one value a line.
struct UnstorableCase {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    // Changes the model directly, past the form's own handlers, which would turn some of these
    // values away.
    std::function<void(SyncModel&)> put;
    const char* question;
};

// GoogleTest finds this through the type's namespace, so it must stay beside the struct; without
// it a failure would print the row's raw bytes.
void PrintTo(const UnstorableCase& row, std::ostream* out) {
    *out << row.name;
}

class UnstorableValueTest : public HandlersTest, public ::testing::WithParamInterface<UnstorableCase> {};

TEST_P(UnstorableValueTest, ClosingSavesNothingAndOffersToCloseWithoutSaving) {
    startForm();
    GetParam().put(form->model());

    prompter.answerYes = false;
    EXPECT_FALSE(form->FormClose());
    // One box carries both the reason and the question, which is why no error box is expected at
    // the end.
    EXPECT_EQ(prompter.questions, Lines{GetParam().question});

    prompter.answerYes = true;
    EXPECT_TRUE(form->FormClose());
    EXPECT_EQ(prompter.questions.size(), 2u);
    // The file would have taken a write here, so a count of 0 shows that the values are checked
    // before any write is tried.
    EXPECT_EQ(settingsFile.replaceCount, 0);
    EXPECT_EQ(settingsFile.bytes, kTwoJobs);
    EXPECT_TRUE(prompter.errors.empty());
}

// The form starts with two jobs, so an appended one is Tarefa3, and the appended pattern is number
// 1. The rows cover a lone \n, \r\n, a lone \r and a NUL. The NUL is added as a single char
// because a string built from a literal would end at it.
INSTANTIATE_TEST_SUITE_P(
    Values, UnstorableValueTest,
    ::testing::Values(
        UnstorableCase{
            "Pattern", [](SyncModel& model) { model.appendPattern("duas\nlinhas"); },
            "Não foi possível salvar: a expressão de exclusão 1 da lista contém uma quebra de linha. "
            "Fechar sem salvar?"},
        UnstorableCase{
            "Source",
            [](SyncModel& model) { model.appendJob("/cygdrive/C/Da\r\ndos", "/cygdrive/E/Copia/"); },
            "Não foi possível salvar: a origem da Tarefa3 contém uma quebra de linha. Fechar sem salvar?"},
        UnstorableCase{
            "Destination",
            [](SyncModel& model) { model.appendJob("/cygdrive/C/Dados", "/cygdrive/E/Co\rpia/"); },
            "Não foi possível salvar: o destino da Tarefa3 contém uma quebra de linha. Fechar sem salvar?"},
        UnstorableCase{
            "Rsync", [](SyncModel& model) { model.setRsyncPath("/cygdrive/C/bin\n/rsync.exe"); },
            "Não foi possível salvar: o caminho do rsync contém uma quebra de linha. Fechar sem salvar?"},
        UnstorableCase{
            "TerminalNul",
            [](SyncModel& model) { model.setTerminalPath(std::string("C:\\mintty") + '\0' + ".exe"); },
            "Não foi possível salvar: o caminho do terminal contém um caractere nulo. Fechar sem salvar?"}),
    [](const ::testing::TestParamInfo<UnstorableCase>& row) { return std::string(row.param.name); });

// A picked path with a line break is refused at once, before it reaches a job or the settings.
struct PickCase {
    const char* name;
    // A pointer to the handler under test, so one test body serves all four pickers. It is called
    // on the raw pointer from form.get(), as a smart pointer has no ->* of its own.
    void (FormHandlers::*picked)(const std::string&);
};

void PrintTo(const PickCase& row, std::ostream* out) {
    *out << row.name;
}

class LineBreakPickTest : public HandlersTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(LineBreakPickTest, IsRefusedWithAMessageAndChangesNothing) {
    startForm();
    // Read before the pick, so that the checks compare with whatever the form started with.
    const std::string source = form->model().pendingSource();
    const std::string destination = form->model().pendingDestination();

    (form.get()->*GetParam().picked)("C:\\Da\ndos");

    EXPECT_EQ(prompter.messages,
              Lines{"O caminho escolhido contém uma quebra de linha e não pode ser usado."});
    EXPECT_EQ(form->model().pendingSource(), source);
    EXPECT_EQ(form->model().pendingDestination(), destination);
    EXPECT_EQ(form->model().rsyncPath(), "/cygdrive/C/cygwin/bin/rsync.exe");
    EXPECT_EQ(form->model().terminalPath(), "C:\\cygwin\\bin\\mintty.exe");
    // A refused path must not be remembered as the last one picked either.
    EXPECT_EQ(form->lastPickedFile(), "");
    EXPECT_TRUE(form->FormClose());
    // The save goes through without a question, which it would not if the path had reached a saved
    // value.
    EXPECT_EQ(settingsFile.replaceCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Pickers, LineBreakPickTest,
                         ::testing::Values(PickCase{"Source", &FormHandlers::sourcePicked},
                                           PickCase{"Destination", &FormHandlers::destinationPicked},
                                           PickCase{"Rsync", &FormHandlers::rsyncPicked},
                                           PickCase{"Terminal", &FormHandlers::terminalPicked}),
                         [](const ::testing::TestParamInfo<PickCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace quelvano::test
