/*
 * Starts the form over a settings file that exists but cannot be read, and checks that the session
 * neither loads from it nor writes over it. The reading fault is set before the form starts and
 * usually cleared afterwards, which shows that what happened at the start decides, not the state
 * of the file at the end. Each way of ending is a row of one parameterised test; a run that ends
 * in a shutdown has a test of its own, and a file that is missing is the contrasting case, where
 * saving does take place.
 */
#include "HandlersFixture.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quelvano::test {
namespace {

using Lines = std::vector<std::string>;

// The first text is expected as an error box and the second in the status bar. The third comes as
// a plain message when the window is closed, but as an error when it stops a shutdown.
const std::string kToldAtStart =
    "Não foi possível ler as configurações em /home/ana/quelvano.ini: Permission denied. Nesta sessão nada "
    "será salvo nesse arquivo, para não apagar os trabalhos guardados nele.";
const std::string kStatusAtStart =
    "As configurações em /home/ana/quelvano.ini não puderam ser lidas (Permission denied) e não serão salvas";
const std::string kNotSaved =
    "As configurações desta sessão não foram salvas, para não apagar os trabalhos guardados em "
    "/home/ana/quelvano.ini, que não pôde ser lido ao abrir o programa.";

// A settings file that is there, holding two jobs, but that the system will not read.
class UnreadSettingsTest : public HandlersTest {
protected:
    // The form is not started here, so a test can still change the file before it calls startForm.
    void SetUp() override { settingsFile.unreadable = "Permission denied"; }

    // A job of this session's own, so that there is something a save would write.
    void addJob() {
        form->sourcePicked("C:\\Musica");
        form->destinationPicked("G:\\Copia");
        form->ButtonAddJobClick();
        // The count is 1 and not 3: the two jobs in the file were not loaded, so the session holds
        // only the one just added.
        ASSERT_EQ(form->model().jobs().jobRowCount(), 1);
    }
};

TEST_F(UnreadSettingsTest, TheStartNamesTheFileAndTheReasonAndLoadsNothing) {
    startForm();

    EXPECT_EQ(prompter.errors, Lines{kToldAtStart});
    EXPECT_EQ(form->model().statusText(), kStatusAtStart);
    EXPECT_EQ(form->model().jobs().jobRowCount(), 0);
    // Not a first start: no program is asked for.
    EXPECT_TRUE(prompter.messages.empty());
    // Starting must not write either, for instance by putting default settings in place of what
    // could not be read.
    EXPECT_EQ(settingsFile.replaceCount, 0);
}

// The file may become readable meanwhile (a network drive back): what this session holds is still not
// what the file holds, so no way of ending writes over it.
struct Ending {
    const char* name;
    // Ends the session and returns whether the ending was accepted; false fails the test.
    std::function<bool(FormHandlers&)> end;
    Lines questions;
    Lines messages;
};

void PrintTo(const Ending& row, std::ostream* out) {
    *out << row.name;
}

class UnreadSettingsEndTest : public UnreadSettingsTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(UnreadSettingsEndTest, WritesNothingOverTheFile) {
    startForm();
    addJob();
    // From here on a write would succeed, so only the form's own refusal can keep the two jobs in
    // the file.
    settingsFile.unreadable.clear();

    EXPECT_TRUE(GetParam().end(*form));

    EXPECT_EQ(settingsFile.replaceCount, 0);
    // The contents are compared as well as the count, so a write by another path than a
    // replacement would show too.
    EXPECT_EQ(settingsFile.bytes, kTwoJobs);
    EXPECT_EQ(prompter.questions, GetParam().questions);
    EXPECT_EQ(prompter.messages, GetParam().messages);
    EXPECT_EQ(prompter.errors, Lines{kToldAtStart});
    // This matters most for the row that closes during a run: closing must also end the run.
    EXPECT_FALSE(form->run().isRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, UnreadSettingsEndTest,
    ::testing::Values(
        Ending{"Close", [](FormHandlers& form) { return form.FormClose(); }, {}, {kNotSaved}},
        Ending{"CloseDuringARun",
               [](FormHandlers& form) {
                   form.button_backupClick();
                   // If the backup had not started, the row would return false and fail, and not
                   // pass as a plain close.
                   return form.run().isRunning() && form.FormClose();
               },
               {"Uma sincronização está em andamento. Fechar mesmo assim? As tarefas que ainda não "
                "começaram não serão executadas."},
               {kNotSaved}},
        Ending{"EndAskedForBySystem",
               [](FormHandlers& form) {
                   // With nobody there to answer, the close that follows must show neither the
                   // question nor the message, hence the two empty lists.
                   form.endUnattended();
                   return form.FormClose();
               },
               {},
               {}},
        Ending{"SessionEnd",
               [](FormHandlers& form) {
                   // Nothing is taken from this call, so the row reports success itself and the
                   // test relies on the checks that follow.
                   form.commitData();
                   return true;
               },
               {},
               {}}),
    [](const ::testing::TestParamInfo<Ending>& row) { return std::string(row.param.name); });

TEST_F(UnreadSettingsTest, ARunThatEndsInAShutdownSavesNothingAndKeepsTheComputerOn) {
    startForm();
    addJob();
    settingsFile.unreadable.clear();
    form->model().setShutdownWhenDone(true);

    form->button_backupClick();
    // One end is enough, as the session's single job is the whole run.
    starter.end(kRan);

    ASSERT_FALSE(form->run().isRunning());
    EXPECT_EQ(settingsFile.replaceCount, 0);
    EXPECT_EQ(settingsFile.bytes, kTwoJobs);
    // The order counts: the error from the start comes first, then the one that explains why the
    // computer stays on.
    EXPECT_EQ(prompter.errors, (Lines{kToldAtStart, kNotSaved}));
    EXPECT_TRUE(prompter.countdowns.empty());
    EXPECT_EQ(shutdown.requests, 0);
    const Lines log = events();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        " - Desligamento cancelado: as configurações não puderam ser salvas"),
              log.end());
}

// Nothing at the settings path is a first start: nothing is told of the file, and closing saves.
TEST_F(UnreadSettingsTest, AMissingFileIsAFirstStartAndIsSavedAtClose) {
    settingsFile.unreadable.clear();
    // An empty optional stands for no file at all, unlike empty contents. The fault set by SetUp
    // must be cleared as well, or the start would still meet the reading error.
    settingsFile.bytes.reset();
    startForm();

    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(prompter.messages, Lines{"Caminho rsync não configurado ainda"});
    EXPECT_EQ(form->model().statusText(), "");
    addJob();
    EXPECT_TRUE(form->FormClose());
    // One replacement in all: neither the start nor adding the job writes, only the close.
    EXPECT_EQ(settingsFile.replaceCount, 1);
    ASSERT_TRUE(settingsFile.bytes);
    EXPECT_NE(settingsFile.bytes->find("jobsrc1=/cygdrive/C/Musica"), std::string::npos)
        << *settingsFile.bytes;
}

} // namespace
} // namespace quelvano::test
