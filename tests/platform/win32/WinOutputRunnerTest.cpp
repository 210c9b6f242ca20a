#include "platform/win32/WinOutputRunner.h"

#include "WindowsTestSupport.h"
#include "support/OutputCases.h"

#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <vector>

namespace quelvano {
namespace {

using test::byteCycle;
using test::numberedLines;
using test::OutputCase;

using namespace wintest;
using namespace std::string_literals;

std::string standIn() {
    return programFolder() + "\\quelvano_output_stand_in.exe";
}

// Runs one program and waits for its end, which must come from the message loop and exactly once.
std::optional<CapturedRun> runOnce(WinOutputRunner& runner, const std::string& program,
                                   const std::vector<std::string>& arguments) {
    std::vector<CapturedRun> ends;
    runner.run(program, arguments, [&ends](CapturedRun end) { ends.push_back(std::move(end)); });
    EXPECT_TRUE(ends.empty())
        << "a started program's end is reported from the message loop, not inside run()";
    if (!pumpMessagesUntil([&ends] { return !ends.empty(); }, 30000))
        return std::nullopt;
    pumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(runner.pendingCount(), 0u);
    return ends.front();
}

class WinOutputRunnerCaseTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(WinOutputRunnerCaseTest, CapturesBothChannelsAndTheCode) {
    const OutputCase& expected = GetParam();
    WinOutputRunner runner;

    const std::optional<CapturedRun> end = runOnce(runner, standIn(), expected.arguments);

    ASSERT_TRUE(end) << "no end reported";
    test::expectCaptured(*end, expected);
}

// The stand-in reads its words as rsync does, by the Cygwin runtime's rules (the tests' own splitter).
INSTANTIATE_TEST_SUITE_P(
    Cases, WinOutputRunnerCaseTest,
    ::testing::Values(
        OutputCase{"SeparateChannels",
                   {"out", "to the output", "err", "to the errors", "out", ", more", "exit", "3"},
                   "to the output, more",
                   "to the errors",
                   3},
        OutputCase{"NothingPrinted", {"exit", "1000"}, "", "", 1000},
        OutputCase{"BytesUnchanged", {"out-bytes", "1024", "err", "a\r\nb"}, byteCycle(1024), "a\r\nb", 0},
        // Two megabytes on each channel, the errors first: a runner that read one pipe to its end before
        // the other would leave the program stuck on a full pipe.
        OutputCase{"LargeOutputOnBothChannels",
                   {"err-lines", "60000", "out-lines", "60000", "exit", "23"},
                   numberedLines(60000),
                   numberedLines(60000),
                   23},
        OutputCase{
            "WordsKeepBlanksAndQuotes",
            {"args", "two words", "", "it's", "a\"b", "C:\\dir\\", "/tmp/a\\", "tab\tin", "*.tmp", "~*"},
            "two words\0\0it's\0a\"b\0C:\\dir\\\0/tmp/a\\\0tab\tin\0*.tmp\0~*\0"s,
            "",
            0},
        OutputCase{"NoInput", {"read-input"}, "input: 0", "", 0},
        // The end is that of the program, not of its output.
        OutputCase{"OutputClosedEarly",
                   {"out", "early", "close-output", "sleep", "300", "err", "late", "exit", "4"},
                   "early",
                   "late",
                   4},
        // ... and all of its output, also what a program it started writes after it ended.
        OutputCase{
            "OutputOfAChildThatOutlivesTheProgram",
            {"out", "parent", "spawn", "sleep", "300", "out", "child", "err", "child errors", "exit", "9"},
            "parentchild",
            "child errors",
            0},
        OutputCase{"ExceptionStatusIsACrash",
                   {"out", "before the end", "err", "on errors", "crash"},
                   "before the end",
                   "on errors",
                   -1}),
    [](const ::testing::TestParamInfo<OutputCase>& param) { return std::string(param.param.name); });

TEST(WinOutputRunnerTest, TheCommandLineIsTheQuotedProgramAndEachWordQuoted) {
    WinOutputRunner runner;

    const std::optional<CapturedRun> end =
        runOnce(runner, standIn(), {"command-line", "--exclude", "*.tmp", "a b", "/cygdrive/C/it's"});

    ASSERT_TRUE(end);
    EXPECT_EQ(end->output, '"' + standIn() +
                               "\" 'command-line' '--exclude' '*.tmp' 'a b' "
                               "'''/cygdrive/C/it'\"'\"'s'");
}

TEST(WinOutputRunnerTest, AProgramThatCannotStartIsReportedAtOnce) {
    const ScratchFolder folder("output-runner-start");
    WinOutputRunner runner;

    for (const std::string& program : {std::string(), folder.file("missing.exe"), folder.path()}) {
        SCOPED_TRACE(program);
        std::vector<CapturedRun> ends;
        runner.run(program, {"out", "x"}, [&ends](CapturedRun end) { ends.push_back(std::move(end)); });
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_FALSE(ends[0].started);
        EXPECT_EQ(ends[0].output, "");
        EXPECT_EQ(runner.pendingCount(), 0u);
        pumpMessagesUntil([] { return false; }, 100);
        EXPECT_EQ(ends.size(), 1u);
    }
}

TEST(WinOutputRunnerTest, EachRunReportsItsOwnEnd) {
    WinOutputRunner runner;
    std::vector<std::pair<int, CapturedRun>> ends;
    // Long enough that the second program, whose start under Wine can take a second on a busy machine, ends
    // first.
    runner.run(standIn(), {"sleep", "3000", "out", "first", "exit", "1"},
               [&ends](CapturedRun end) { ends.emplace_back(1, std::move(end)); });
    runner.run(standIn(), {"out", "second", "err", "oops", "exit", "2"},
               [&ends](CapturedRun end) { ends.emplace_back(2, std::move(end)); });
    EXPECT_EQ(runner.pendingCount(), 2u);
    ASSERT_TRUE(pumpMessagesUntil([&ends] { return ends.size() == 2; }));

    test::expectEachRunsOwnEnd(ends);
}

TEST(WinOutputRunnerTest, AnEndHandlerMayRunTheNextProgram) {
    WinOutputRunner runner;
    std::vector<std::string> outputs;
    runner.run(standIn(), {"out", "one"}, [&](const CapturedRun& first) {
        outputs.push_back(first.output);
        runner.run(standIn(), {"out", "two"},
                   [&](const CapturedRun& second) { outputs.push_back(second.output); });
    });
    ASSERT_TRUE(pumpMessagesUntil([&outputs] { return outputs.size() == 2; }));
    EXPECT_EQ(outputs, (std::vector<std::string>{"one", "two"}));
}

// The check of a job is worth nothing once the window that asked for it is gone.
TEST(WinOutputRunnerTest, ARunnerGoneBeforeTheEndEndsTheProgramAndReportsNothing) {
    const ScratchFolder folder("output-runner-gone");
    const std::string started = folder.file("started");
    const std::string done = folder.file("done");
    bool reported = false;
    {
        WinOutputRunner runner;
        runner.run(standIn(), {"mark", started, "sleep", "500", "mark", done},
                   [&reported](const CapturedRun&) { reported = true; });
        for (int i = 0; i < 500 && !fileExists(started); ++i)
            Sleep(20);
        ASSERT_TRUE(fileExists(started));
    }
    pumpMessagesUntil([] { return false; }, 1000);
    EXPECT_FALSE(fileExists(done));
    EXPECT_FALSE(reported);
}

TEST(WinOutputRunnerTest, WaitingForAOneSecondRunCostsAlmostNoCpu) {
    WinOutputRunner runner;
    std::optional<CapturedRun> end;
    runner.run(standIn(), {"sleep", "1000", "out", "done"},
               [&end](CapturedRun run) { end = std::move(run); });
    const double cpuBefore = processCpuSeconds();
    ASSERT_TRUE(pumpMessagesUntil([&end] { return end.has_value(); }));
    const double cpuUsed = processCpuSeconds() - cpuBefore;

    EXPECT_EQ(end->output, "done");
    std::cout << "CPU while waiting for a 1 s run: " << cpuUsed << " s\n";
    // A wait that polls in a loop would use about the whole second; the figure itself is printed above.
    EXPECT_LT(cpuUsed, 0.5);
}

} // namespace
} // namespace quelvano
