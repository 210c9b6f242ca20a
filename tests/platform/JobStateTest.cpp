/*
 * Runs JobState against a real file in a fresh folder and checks what it keeps there about jobs
 * and about the last unattended run. A test usually saves through one JobState and asks a second
 * one built on the same path, so the answer has to come from the disk and not from the first
 * object's memory. The moments go in as LocalDateTime and are compared as text through stamp.
 * Further tests cover links in the file's place, damaged contents, and where the file lies in
 * relation to the settings.
 */
#include "platform/JobState.h"

#include "run/schedule/ElapsedTime.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quelvano {
namespace {

namespace fs = std::filesystem;

// std::filesystem alone, as these tests also run as a Windows program.
class JobStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // create_directories gives false for a folder that already exists, so if the random number
        // repeats an earlier one the assertion below stops the test instead of letting it run on
        // leftover files.
        m_folder = fs::temp_directory_path() / ("quelvano-jobs-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directories(m_folder));
        // Just the path is set here. No file exists yet, so a test that writes nothing first
        // starts from a missing state file.
        file = m_folder / "quelvano.tarefas";
    }
    void TearDown() override {
        // The overload taking an error_code does not throw when the removal fails, so a cleanup
        // problem cannot hide the result of the test.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    // Opening for output empties the file first, so nothing of an earlier case or save remains
    // behind the given bytes.
    void write(const std::string& bytes) const { std::ofstream(file, std::ios::binary) << bytes; }
    // An absent moment becomes the word "none", so one text comparison covers both whether there
    // is a record and which time it holds.
    static std::string stamp(const std::optional<LocalDateTime>& moment) {
        return moment ? stampText(*moment) : "none";
    }

    fs::path m_folder;
    fs::path file;
};

TEST_F(JobStateTest, EachJobKeepsItsOwnLastGoodOutcome) {
    JobState state(file.string());
    EXPECT_EQ(stamp(state.lastCheckedOut("/casa/docs", "/copia/")), "none");
    // Asking about an unknown job leaves no record behind, so the state still counts as empty.
    EXPECT_FALSE(state.keepsAnything());
    state.keepCheckedOut("/casa/docs", "/copia/", {2026, 12, 16, 2, 30, 0});
    state.keepCheckedOut("/casa/fotos", "/copia/", {2026, 12, 16, 2, 31, 0});
    // The same source and destination as the first record, one day later: it takes that record's
    // place, while the one for /casa/fotos keeps its own time.
    state.keepCheckedOut("/casa/docs", "/copia/", {2026, 12, 17, 2, 30, 0});

    // The first object is still alive here, so each record must have reached the disk when it was
    // kept and not when the object is destroyed.
    JobState again(file.string());
    EXPECT_TRUE(again.keepsAnything());
    EXPECT_EQ(stamp(again.lastCheckedOut("/casa/docs", "/copia/")), "2026-12-17 02:30:00");
    EXPECT_EQ(stamp(again.lastCheckedOut("/casa/fotos", "/copia/")), "2026-12-16 02:31:00");
    // The same source into another destination is another job.
    EXPECT_EQ(stamp(again.lastCheckedOut("/casa/docs", "/outra/")), "none");
}

// Links are tested on Linux only: under Wine, where the Windows build's tests run, CreateSymbolicLink makes
// no link, nor does libstdc++ for Windows.
#ifndef _WIN32
std::string contents(const fs::path& path) {
    // Read in binary, so the bytes compare exactly. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A link where the state file or its temporary file belongs is never written through: the record gets a
// file of its own, what each link pointed to stays as it was, and the run's log is told of the state file.
TEST_F(JobStateTest, ALinkInTheStateFilesPlaceIsReplacedAndWhatItPointsToIsLeftAlone) {
    std::ofstream(m_folder / "notas.txt", std::ios::binary) << "não mexer\n";
    std::ofstream(m_folder / "alvo.txt", std::ios::binary) << "alvo\n";
    // The suffix goes behind the whole name, giving quelvano.tarefas.tmp, and does not replace the
    // extension.
    const fs::path temporary = fs::path(file) += ".tmp";
    fs::create_symlink(m_folder / "notas.txt", file);
    fs::create_symlink(m_folder / "alvo.txt", temporary);
    // Read before the save, because afterwards the link is gone and its target could no longer be
    // compared with the notice.
    const std::string shown = fs::read_symlink(file).string();
    std::vector<std::string> notices;

    // The callback holds a reference to notices, which therefore has to be declared before the
    // state and outlive it.
    JobState state(file.string(), [&notices](const std::string& line) { notices.push_back(line); });
    state.keepCheckedOut("/casa/docs", "/copia/", {2026, 12, 16, 2, 30, 0});

    EXPECT_FALSE(fs::is_symlink(file));
    // symlink_status looks at the name itself and does not follow a link, so this shows that
    // neither a link nor a file remains under the temporary name.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    EXPECT_EQ(stamp(JobState(file.string()).lastCheckedOut("/casa/docs", "/copia/")), "2026-12-16 02:30:00");
    EXPECT_EQ(contents(m_folder / "notas.txt"), "não mexer\n");
    EXPECT_EQ(contents(m_folder / "alvo.txt"), "alvo\n");
    EXPECT_EQ(notices, std::vector<std::string>{" - O arquivo " + file.string() + " era um link para " +
                                                shown + "; foi substituído por um arquivo novo"});
    // By now a plain file is in place, so a second save has nothing to replace and the count of
    // notices stays at one.
    state.keepCheckedOut("/casa/docs", "/copia/", {2026, 12, 17, 2, 30, 0});
    EXPECT_EQ(notices.size(), 1u);
}
#endif

TEST_F(JobStateTest, AMissingOrDamagedFileKnowsNothingAndIsWrittenAgain) {
    // Each entry spoils a record in its own way. In "cut short" the time ends at 2026-12-1, in the
    // middle of the day, and in "no origin" the time is whole but the source that would identify
    // the job is absent.
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"garbage", "\x01\xff garbage\n[[[\n"},
        {"a bad time", "[CONFERIDAS]\norigem1=/a\ndestino1=/b/\nquando1=ontem\n"},
        {"cut short", "[CONFERIDAS]\norigem1=/a\ndestino1=/b/\nquando1=2026-12-1"},
        {"no origin", "[CONFERIDAS]\ndestino1=/b/\nquando1=2026-12-16 02:30:00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        JobState state(file.string());
        EXPECT_EQ(stamp(state.lastCheckedOut("/a", "/b/")), "none");
        EXPECT_FALSE(state.lastUnattendedRun());
        // The save has to work over the damaged bytes. The next line reads it back through a new
        // object, so a record that could not be parsed again would show up as "none".
        state.keepCheckedOut("/a", "/b/", {2026, 12, 17, 3, 0, 0});
        EXPECT_EQ(stamp(JobState(file.string()).lastCheckedOut("/a", "/b/")), "2026-12-17 03:00:00");
    }
    // With the file gone the record just confirmed is gone too, so nothing is remembered outside
    // the file.
    fs::remove(file);
    EXPECT_EQ(stamp(JobState(file.string()).lastCheckedOut("/a", "/b/")), "none");
}

TEST_F(JobStateTest, TheLastUnattendedRunIsKeptWholeAndReplaced) {
    JobState state(file.string());
    // The problem texts hold accents, a comma and double quotes, all of which must come back from
    // the file unchanged and in the same order.
    state.keepUnattendedRun({.when = {2026, 12, 16, 2, 30, 0},
                             .tried = 4,
                             .confirmed = 2,
                             .problems = {"Tarefa2 não executada: origem não encontrada",
                                          "Tarefa4 com problema: código 23, \"parcial\""}});
    EXPECT_TRUE(JobState(file.string()).keepsAnything());
    auto outcome = JobState(file.string()).lastUnattendedRun();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(stampText(outcome->when), "2026-12-16 02:30:00");
    EXPECT_EQ(outcome->tried, 4);
    EXPECT_EQ(outcome->confirmed, 2);
    EXPECT_EQ(outcome->problems, (std::vector<std::string>{"Tarefa2 não executada: origem não encontrada",
                                                           "Tarefa4 com problema: código 23, \"parcial\""}));

    // This outcome has no problems, so the two texts of the earlier run must disappear from the
    // file and not be read back as part of the new one.
    state.keepUnattendedRun({.when = {2026, 12, 17, 2, 30, 0}, .tried = 4, .confirmed = 4, .problems = {}});
    outcome = JobState(file.string()).lastUnattendedRun();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->confirmed, 4);
    EXPECT_TRUE(outcome->problems.empty());
    // The jobs' records are left as they were.
    state.keepCheckedOut("/a", "/b/", {2026, 12, 17, 3, 0, 0});
    // Keeping a job's record afterwards must not drop the run's outcome, although both live in the
    // same file.
    EXPECT_TRUE(JobState(file.string()).lastUnattendedRun());
}

TEST_F(JobStateTest, TheFileLiesBesideTheSettings) {
    // The folder stays the same and the extension is replaced: quelvano.ini gives
    // quelvano.tarefas.
    EXPECT_EQ(jobStatePath((m_folder / "quelvano.ini").string()), (m_folder / "quelvano.tarefas").string());
}

} // namespace
} // namespace quelvano
