#include "platform/win32/WinProcessStarter.h"

#include "WindowsTestSupport.h"
#include "run/words/RsyncWords.h"

#include <gtest/gtest.h>
#include <iostream>
#include <objbase.h>
#include <vector>

namespace quelvano {
namespace {

using namespace wintest;

// Row 2 with both patterns, and its job command line as the terminal gets it.
const JobCommand kExampleJob =
    BuildJobParameters(2, "/cygdrive/C/cygwin/bin/rsync.exe", "v", BuildExcludeOptions({"*.tmp", "~*"}),
                       "/cygdrive/C/Dados", "/cygdrive/E/Copia/");
// The blanks belong to the expected text: one in front, one at the end and two after each exclude
// pattern. The comparison is exact, so tidying them would break it.
constexpr const char* kExampleParameters =
    " -t 'Sincronismo Iniciado - Aguarde (Tarefa2)' -e /cygdrive/C/cygwin/bin/rsync.exe --delete-before -av "
    "--exclude '*.tmp'  --exclude '~*'  '/cygdrive/C/Dados' '/cygdrive/E/Copia/' ";

class WinProcessStarterTest : public ::testing::Test {
protected:
    // The shell may hand a start to COM objects.
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE); }
    // Starters are locals of the test bodies and are destroyed before this runs, so COM stays
    // initialized for as long as they live.
    void TearDown() override { CoUninitialize(); }

    const std::string m_standIn = programFolder() + "\\quelvano_terminal_stand_in.exe";
    ScratchFolder m_folder{"starter"};
};

TEST_F(WinProcessStarterTest, StartsTheProgramWithTheParameterTextAndReportsItsEnd) {
    const std::string record = m_folder.file("command-line.txt");
    ScopedVariable recordTo("QUELVANO_STANDIN_RECORD", record);
    ScopedVariable exitWith("QUELVANO_STANDIN_EXIT", "7");

    WinProcessStarter starter;
    std::vector<ProcessOutcome> outcomes;
    starter.start(m_standIn, kExampleJob,
                  [&](const ProcessOutcome& outcome) { outcomes.push_back(outcome); });
    EXPECT_TRUE(outcomes.empty()) << "the end is reported from the message loop, never inside start()";
    // The count drops back to 0 once the end has been delivered.
    EXPECT_EQ(starter.pendingCount(), 1u);

    ASSERT_TRUE(pumpMessagesUntil([&] { return !outcomes.empty(); }));
    EXPECT_TRUE(outcomes[0].started);
    EXPECT_EQ(outcomes[0].exitCode, 7);
    EXPECT_EQ(starter.pendingCount(), 0u);

    // Windows puts the program, quoted or not, in front of the parameter text, which arrives unchanged.
    const std::optional<std::string> commandLine = readFile(record);
    ASSERT_TRUE(commandLine);
    // The parameter text brings its own leading blank, so two blanks separate it from the program.
    EXPECT_TRUE(*commandLine == '"' + m_standIn + "\" " + kExampleParameters ||
                *commandLine == m_standIn + ' ' + kExampleParameters)
        << *commandLine;

    // The condition is never true, so this pumps for the full 200 ms and gives a second, mistaken
    // report time to arrive.
    pumpMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(outcomes.size(), 1u) << "reported once";
}

TEST_F(WinProcessStarterTest, AMissingProgramIsAStartFailure) {
    WinProcessStarter starter;
    std::vector<ProcessOutcome> outcomes;
    starter.start(m_folder.file("no-such-terminal.exe"), kExampleJob,
                  [&](const ProcessOutcome& outcome) { outcomes.push_back(outcome); });
    // The result is left unchecked because the failure may be reported inside start() or from the
    // loop; the count below decides.
    pumpMessagesUntil([&] { return !outcomes.empty(); }, 2000);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].started);
    EXPECT_EQ(starter.pendingCount(), 0u);
}

TEST_F(WinProcessStarterTest, WaitingForAOneSecondJobCostsAlmostNoCpu) {
    const std::string done = m_folder.file("done");
    ScopedVariable sleepFor("QUELVANO_STANDIN_SLEEP_MS", "1000");
    ScopedVariable markDone("QUELVANO_STANDIN_DONE", done);

    WinProcessStarter starter;
    bool ended = false;
    bool jobWasOver = false;
    starter.start(m_standIn, kExampleJob, [&](const ProcessOutcome& outcome) {
        // A failed start leaves this false, and the pump below then fails the test.
        ended = outcome.started;
        // Sampled inside the handler, since a look after pumping could find a file made after a
        // premature report.
        jobWasOver = fileExists(done);
    });
    // Measured from after the start, so only the waiting counts.
    const double cpuBefore = processCpuSeconds();
    ASSERT_TRUE(pumpMessagesUntil([&] { return ended; }));
    const double cpuUsed = processCpuSeconds() - cpuBefore;

    EXPECT_TRUE(jobWasOver) << "the end was reported before the job was over";
    std::cout << "CPU while waiting for a 1 s job: " << cpuUsed << " s\n";
    // A wait that polls in a loop would use about the whole second; the figure itself is printed above.
    EXPECT_LT(cpuUsed, 0.5);
}

TEST_F(WinProcessStarterTest, EachProcessReportsItsOwnEnd) {
    WinProcessStarter starter;
    std::vector<std::pair<int, ProcessOutcome>> outcomes;
    {
        // Both variables go at the end of this block. The second program therefore exits at once
        // with 5 while the first still sleeps 600 ms before exiting with 3, which is why outcome 2
        // is expected first.
        ScopedVariable sleepFor("QUELVANO_STANDIN_SLEEP_MS", "600");
        ScopedVariable exitWith("QUELVANO_STANDIN_EXIT", "3");
        starter.start(m_standIn, kExampleJob,
                      [&](const ProcessOutcome& outcome) { outcomes.emplace_back(1, outcome); });
    }
    {
        ScopedVariable exitWith("QUELVANO_STANDIN_EXIT", "5");
        starter.start(m_standIn, kExampleJob,
                      [&](const ProcessOutcome& outcome) { outcomes.emplace_back(2, outcome); });
    }
    ASSERT_TRUE(pumpMessagesUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[0].first, 2);
    EXPECT_EQ(outcomes[0].second.exitCode, 5);
    EXPECT_EQ(outcomes[1].first, 1);
    EXPECT_EQ(outcomes[1].second.exitCode, 3);
}

// Destroying the starter drops the report but not the program, which still runs on and makes its
// file.
TEST_F(WinProcessStarterTest, AStarterGoneBeforeTheEndReportsNothing) {
    const std::string done = m_folder.file("done");
    ScopedVariable sleepFor("QUELVANO_STANDIN_SLEEP_MS", "300");
    ScopedVariable markDone("QUELVANO_STANDIN_DONE", done);
    bool reported = false;
    {
        WinProcessStarter starter;
        starter.start(m_standIn, kExampleJob, [&](const ProcessOutcome&) { reported = true; });
    }
    for (int i = 0; i < 250 && !fileExists(done); ++i)
        Sleep(20);
    ASSERT_TRUE(fileExists(done));
    // The program is over by now; pumping a little longer lets a late report show itself.
    pumpMessagesUntil([] { return false; }, 300);
    EXPECT_FALSE(reported);
}

TEST_F(WinProcessStarterTest, AnEndHandlerMayStartTheNextProgram) {
    WinProcessStarter starter;
    std::vector<int> codes;
    ScopedVariable exitWith("QUELVANO_STANDIN_EXIT", "1");
    starter.start(m_standIn, kExampleJob, [&](const ProcessOutcome& first) {
        codes.push_back(first.exitCode);
        // Changed in this process before the second start, so the second program exits with 2
        // where the first gave 1.
        SetEnvironmentVariableA("QUELVANO_STANDIN_EXIT", "2");
        // Called from inside the first handler, so the starter must accept a new start while it is
        // still delivering an end.
        starter.start(m_standIn, kExampleJob,
                      [&](const ProcessOutcome& second) { codes.push_back(second.exitCode); });
    });
    ASSERT_TRUE(pumpMessagesUntil([&] { return codes.size() == 2; }));
    EXPECT_EQ(codes, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace quelvano
