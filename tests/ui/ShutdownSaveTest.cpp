/*
 * Runs the jobs to a good end with the shutdown ticked and checks that the session reaches the
 * settings file before the countdown starts, and that a failed save calls the shutdown off. The
 * form gets the watcher as its prompter, which copies the file's bytes at the moment the countdown
 * is asked for, so the order of the two steps can be seen afterwards. The failing cases break the
 * save only once the form has started, so the loading goes as usual and the run itself still ends
 * well.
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

// Keeps what the settings file held when the shutdown's countdown began.
class CountdownWatcher : public RecordingPrompter {
public:
    // Only a reference is kept, so the file must outlive the watcher; the fixture's base is built
    // before this member and destroyed after it.
    explicit CountdownWatcher(const MemorySettingsFile& file)
        : m_file(file) {}

    bool countDown(int seconds, const std::function<std::string(int)>& text) override {
        // Copied before the base answers: a save made during or after the countdown would not show
        // here. A file that is not there counts as empty text.
        fileAtCountdown = m_file.bytes.value_or("");
        return RecordingPrompter::countDown(seconds, text);
    }

    std::string fileAtCountdown;

private:
    const MemorySettingsFile& m_file;
};

class ShutdownSaveTest : public HandlersTest {
protected:
    // Runs every job to a good end with the shutdown ticked.
    void runToTheEnd() {
        form->model().setShutdownWhenDone(true);
        form->button_backupClick();
        // Ending one job may start the next, so the number of ends is not fixed here. The second
        // condition stops the loop when a run goes on without having started anything.
        while (form->run().isRunning() && !starter.starts.empty())
            starter.end(kRan);
        // A failed assertion leaves only this helper; the test that called it goes on to its own
        // checks.
        ASSERT_FALSE(form->run().isRunning());
    }

    bool logged(const std::string& event) const {
        const Lines log = events();
        return std::find(log.begin(), log.end(), event) != log.end();
    }

    CountdownWatcher watcher{settingsFile};
};

TEST_F(ShutdownSaveTest, TheSessionIsSavedBeforeTheCountdown) {
    startForm(watcher);
    form->sourcePicked("C:\\Musica");
    form->destinationPicked("G:\\Copia");
    form->ButtonAddJobClick();

    runToTheEnd();

    EXPECT_EQ(watcher.countdowns, Lines{"O computador será desligado em 10 segundos"});
    // The two jobs loaded plus the one added make 3. The picked C:\Musica is written as
    // /cygdrive/C/Musica, and the destination also gains a slash at its end.
    for (const char* line : {"lastrun=20/01/2015\n", "jobscount=3\n", "jobsrc3=/cygdrive/C/Musica\n",
                             "jobdest3=/cygdrive/G/Copia/\n"})
        EXPECT_NE(watcher.fileAtCountdown.find(line), std::string::npos) << line << watcher.fileAtCountdown;
    EXPECT_EQ(starter.starts.size(), 3u);
    EXPECT_EQ(shutdown.requests, 1);
    EXPECT_TRUE(logged(" - Desligando o computador"));
    EXPECT_EQ(watcher.errors, Lines{});
}

// What keeps the session from being saved, and the error box that says so.
struct FailedSave {
    const char* name;
    // Called between the start and the run, with the file and the model the form is using.
    std::function<void(MemorySettingsFile&, SyncModel&)> spoil;
    const char* error;
};

// Found by GoogleTest through its name and argument types, so that a failure shows the row's name
// and not its raw bytes.
void PrintTo(const FailedSave& row, std::ostream* out) {
    *out << row.name;
}

class FailedSaveTest : public ShutdownSaveTest, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(FailedSaveTest, KeepsTheComputerOn) {
    startForm(watcher);
    GetParam().spoil(settingsFile, form->model());

    runToTheEnd();

    EXPECT_EQ(watcher.errors, Lines{GetParam().error});
    EXPECT_TRUE(logged(" - Desligamento cancelado: as configurações não puderam ser salvas"));
    EXPECT_TRUE(watcher.countdowns.empty());
    EXPECT_EQ(shutdown.requests, 0);
    // The refused save must leave the earlier bytes whole, not a half-written or emptied file.
    EXPECT_EQ(settingsFile.bytes, kTwoJobs);
}

// The last argument turns each row into a test name, so the names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Causes, FailedSaveTest,
    ::testing::Values(
        FailedSave{"ReadOnlyFile", [](MemorySettingsFile& file, SyncModel&) { file.refuseWrites = true; },
                   "Unable to write to /home/ana/quelvano.ini."},
        FailedSave{"PatternWithALineBreak",
                   [](MemorySettingsFile&, SyncModel& model) { model.appendPattern("duas\nlinhas"); },
                   "Não foi possível salvar: a expressão de exclusão 1 da lista contém uma quebra "
                   "de linha."}),
    [](const ::testing::TestParamInfo<FailedSave>& row) { return std::string(row.param.name); });

} // namespace
} // namespace quelvano::test
