/*
 * Checks adding and removing jobs and patterns on a SyncModel, and the messages the user gets on
 * refusal. A job starts as a pending source and destination in the model; addJob reads them and
 * either appends a row and returns its number, or returns nothing and leaves one message in the
 * RecordingPrompter. Row 0 of the job table holds the titles, so rowCount is one more than the
 * number of job rows. Removed jobs stay as blank rows, which the limit and the numbering of later
 * jobs depend on.
 */
#include "model/JobOperations.h"

#include "model/Prompter.h"
#include "model/SyncModel.h"
#include "support/RecordingPrompter.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// GoogleTest builds a new fixture for each test, so every test begins with an untouched model and
// no recorded messages.
class JobOperationsTest : public ::testing::Test {
protected:
    void choose(const std::string& source, const std::string& destination) {
        model.setPendingSource(source);
        model.setPendingDestination(destination);
    }

    // Appends straight to the model, past addJob's checks and without touching the pending paths.
    // Sources count from 0 but job rows from 1, so row 1 holds /src0.
    void fillRows(int count) {
        for (int i = 0; i < count; ++i)
            model.appendJob("/src" + std::to_string(i), "/dst/");
    }

    SyncModel model;
    test::RecordingPrompter prompter;
};

TEST_F(JobOperationsTest, StartsWithTitlesOnlyAndPlaceholders) {
    EXPECT_EQ(model.jobs().rowCount(), 1);
    EXPECT_EQ(model.pendingSource(), "[fonte]");
    EXPECT_EQ(model.pendingDestination(), "[destino]");
    EXPECT_EQ(model.rsyncPath(), "[...]");
    EXPECT_EQ(model.terminalPath(), "");
    EXPECT_FALSE(model.silent());
    EXPECT_FALSE(model.shutdownWhenDone());
    EXPECT_EQ(model.statusText(), "");
    EXPECT_EQ(model.log().colour(), LogColour::ButtonFace);
}

TEST_F(JobOperationsTest, AddingAJobLabelsItReportsItAndKeepsTheDestination) {
    choose("/cygdrive/C/Dados", "/cygdrive/E/Copia/");
    EXPECT_EQ(addJob(model, prompter), 1);

    ASSERT_EQ(model.jobs().rowCount(), 2);
    const Job& job = model.jobs().job(1);
    EXPECT_EQ(job.label, "Tarefa1");
    EXPECT_EQ(job.source, "/cygdrive/C/Dados");
    EXPECT_EQ(job.destination, "/cygdrive/E/Copia/");
    EXPECT_EQ(model.statusText(), "Adicionado Tarefa1");
    // Only the source goes back to its placeholder; the destination stays, so the next source can
    // be added to the same place.
    EXPECT_EQ(model.pendingSource(), "[fonte]");
    EXPECT_EQ(model.pendingDestination(), "/cygdrive/E/Copia/");
    EXPECT_TRUE(prompter.messages.empty());
}

// The order is limit, source, destination, then equal paths. With both placeholders still in
// place, only the message about the source appears.
TEST_F(JobOperationsTest, RefusalsShowTheirMessageInCheckOrderAndChangeNothing) {
    struct Case {
        int existingRows;
        const char* source;
        const char* destination;
        const char* message;
    };
    const Case cases[] = {
        // The limit is checked before anything else, even with nothing chosen.
        {20, "[fonte]", "[destino]", "Limite de Trabalho Atingido"},
        {0, "[fonte]", "[destino]", "Fonte não selecionada"},
        {0, "[fonte]", "/x/", "Fonte não selecionada"},
        {0, "/x", "[destino]", "Destino não selecionada"},
        {0, "/cygdrive/D/", "/cygdrive/D/", "Ooooops uso incorreto de fonte e destino"},
    };
    // Each case needs its own model and prompter, or rows and messages from earlier cases would
    // add up and spoil the exact comparisons below.
    for (const auto& c : cases) {
        SyncModel fresh;
        test::RecordingPrompter boxes;
        for (int i = 0; i < c.existingRows; ++i)
            fresh.appendJob("/s", "/d/");
        fresh.setPendingSource(c.source);
        fresh.setPendingDestination(c.destination);

        SCOPED_TRACE(c.message);
        EXPECT_EQ(addJob(fresh, boxes), std::nullopt);
        EXPECT_EQ(boxes.messages, std::vector<std::string>{c.message});
        // One more than the job rows, for the titles.
        EXPECT_EQ(fresh.jobs().rowCount(), c.existingRows + 1);
        EXPECT_EQ(fresh.pendingSource(), c.source);
        EXPECT_EQ(fresh.statusText(), "");
    }
}

// The comparison is of texts, not of folders: the destination's closing slash is enough to make
// the two differ. A drive root, which ends in a slash in both forms, is refused in the test above.
TEST_F(JobOperationsTest, SameFolderIsAcceptedBecauseTheFormsDiffer) {
    choose("/cygdrive/C/Dados", "/cygdrive/C/Dados/");
    EXPECT_EQ(addJob(model, prompter), 1);
}

TEST_F(JobOperationsTest, NineteenRowsAcceptATwentiethAndBlankRowsCount) {
    fillRows(19);
    // Blanking row 5 frees no place: the next job becomes row 20, and the one after it meets the
    // limit although only 19 rows hold a job.
    model.blankJob(5);
    choose("/a", "/b/");
    EXPECT_EQ(addJob(model, prompter), 20);
    EXPECT_EQ(model.jobs().job(20).label, "Tarefa20");

    choose("/c", "/b/");
    EXPECT_EQ(addJob(model, prompter), std::nullopt);
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Limite de Trabalho Atingido"});
}

// The new job's label follows its row number. With row 2 of 3 blanked, the next job is row 4 and
// Tarefa4; the gap is not filled and Tarefa3 keeps its name.
TEST_F(JobOperationsTest, RemovingBlanksTheRowAndRenumbersNothing) {
    fillRows(3);
    removeJob(model, 2);

    EXPECT_EQ(model.jobs().rowCount(), 4);
    EXPECT_TRUE(model.jobs().job(2).isBlank());
    EXPECT_EQ(model.jobs().job(2).label, "");
    EXPECT_EQ(model.jobs().job(2).destination, "");
    EXPECT_EQ(model.jobs().job(3).label, "Tarefa3");

    choose("/novo", "/dst/");
    EXPECT_EQ(addJob(model, prompter), 4);
    EXPECT_EQ(model.jobs().job(4).label, "Tarefa4");
    EXPECT_EQ(model.statusText(), "Adicionado Tarefa4");
}

TEST_F(JobOperationsTest, RemovingWithoutAJobRowSelectedDoesNothing) {
    fillRows(2);
    int changes = 0;
    // Set after the rows are filled, so that the count holds only changes made by removeJob.
    model.setListener([&](ModelPart) { ++changes; });
    removeJob(model, std::nullopt);
    // Row 0 is the titles and row 3 lies just past the two jobs; both must be ignored without even
    // notifying the listener.
    removeJob(model, 0);
    removeJob(model, 3);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(model.jobs().job(1).isBlank());
    EXPECT_FALSE(model.jobs().job(2).isBlank());
}

// A true result means the text was not refused, not that it was added: the empty one returns true,
// shows no message and leaves the list as it was. Blanks and duplicates are kept.
TEST_F(JobOperationsTest, PatternsAreAppendedAsTypedButNeverEmpty) {
    EXPECT_TRUE(addPattern(model, prompter, "*.tmp"));
    EXPECT_TRUE(addPattern(model, prompter, "   "));
    EXPECT_TRUE(addPattern(model, prompter, ""));
    EXPECT_TRUE(addPattern(model, prompter, "*.tmp"));
    EXPECT_EQ(model.patterns(), (std::vector<std::string>{"*.tmp", "   ", "*.tmp"}));
    EXPECT_TRUE(prompter.messages.empty());
}

// A line break would split the pattern into two lines of the settings file.
TEST_F(JobOperationsTest, APatternWithALineBreakIsRefusedWithAMessage) {
    for (const char* typed : {"a\nb", "a\rb", "\n"}) {
        EXPECT_FALSE(addPattern(model, prompter, typed)) << typed;
    }
    EXPECT_TRUE(model.patterns().empty());
    // One message for each of the three attempts, including the line break on its own.
    EXPECT_EQ(prompter.messages, std::vector<std::string>(3, kPatternHoldsLineBreak));
}

// Windows' reading of the settings file would give back only the start of a longer pattern.
TEST_F(JobOperationsTest, APatternTheSettingsFileCouldNotGiveBackIsRefusedWithAMessage) {
    // The limit is inclusive: 2046 characters are accepted and 2047 refused, with both numbers
    // named in the message.
    EXPECT_FALSE(addPattern(model, prompter, std::string(2047, '*')));
    EXPECT_TRUE(addPattern(model, prompter, std::string(2046, '*')));
    EXPECT_EQ(model.patterns(), std::vector<std::string>{std::string(2046, '*')});
    EXPECT_EQ(prompter.messages,
              std::vector<std::string>{"A expressão tem 2047 caracteres, mais do que os 2046 que o "
                                       "arquivo de configurações guarda e não pode ser usada."});
}

// Positions count from 0, unlike job rows, so 1 takes out "b". No selection or a position past the
// end changes nothing.
TEST_F(JobOperationsTest, RemovingAPatternTakesOnlyTheSelectedOne) {
    model.setPatterns({"a", "b", "c"});
    removePattern(model, std::nullopt);
    removePattern(model, 7);
    EXPECT_EQ(model.patterns(), (std::vector<std::string>{"a", "b", "c"}));
    removePattern(model, 1);
    EXPECT_EQ(model.patterns(), (std::vector<std::string>{"a", "c"}));
}

// In ASCII '!' (0x21) and '-' (0x2D) come before '.' (0x2E), so texts ending in them, or in the
// full stop itself, stay as they are. Letters come after it and get one. An empty text has no last
// character to compare and stays empty.
TEST(ErrorBoxText, AppendsAFullStopOnlyAfterCharactersSortingAfterIt) {
    EXPECT_EQ(errorBoxText("Unable to write to /x.ini"), "Unable to write to /x.ini.");
    EXPECT_EQ(errorBoxText("Falhou."), "Falhou.");
    EXPECT_EQ(errorBoxText("Falhou!"), "Falhou!");
    EXPECT_EQ(errorBoxText("Falhou -"), "Falhou -");
    EXPECT_EQ(errorBoxText("Ação"), "Ação.");
    EXPECT_EQ(errorBoxText(""), "");
}

} // namespace
} // namespace quelvano
