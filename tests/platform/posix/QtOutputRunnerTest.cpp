#include "platform/posix/QtOutputRunner.h"

#include "support/OutputCases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace quelvano {
namespace {

using test::byteCycle;
using test::numberedLines;
using test::OutputCase;

const std::string kStandIn = OUTPUT_STAND_IN;

// Runs one program and waits for its end, which must come from the event loop and exactly once.
std::optional<CapturedRun> runOnce(QtOutputRunner& runner, const std::string& program,
                                   const std::vector<std::string>& arguments) {
    // Collects ends in a list instead of a flag, so a second report of the same run would be seen.
    std::vector<CapturedRun> ends;
    runner.run(program, arguments, [&ends](CapturedRun end) { ends.push_back(std::move(end)); });
    EXPECT_TRUE(ends.empty()) << "a started program's end is reported from the event loop, not inside run()";
    if (!QTest::qWaitFor([&ends] { return !ends.empty(); }, 20000))
        return std::nullopt;
    // Gives a duplicate end another 100 ms to show up before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(ends.size(), 1u);
    return ends.front();
}

class QtOutputRunnerCaseTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(QtOutputRunnerCaseTest, CapturesBothChannelsAndTheCode) {
    const OutputCase& expected = GetParam();
    QtOutputRunner runner;

    const std::optional<CapturedRun> end = runOnce(runner, kStandIn, expected.arguments);

    ASSERT_TRUE(end) << "no end reported";
    test::expectCaptured(*end, expected);
}

using namespace std::string_literals;

// The args step prints each word followed by a NUL, so the words x, "" and y come out as x\0\0y\0
// and the empty one still shows. Those expected texts need the s suffix: built from a plain
// literal, a string would stop at the first NUL. A crash is expected as code -1, with what was
// printed before it kept. The case names become test names, so they may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtOutputRunnerCaseTest,
    ::testing::Values(
        OutputCase{"SeparateChannels",
                   {"out", "to the output", "err", "to the errors", "out", ", more", "exit", "3"},
                   "to the output, more",
                   "to the errors",
                   3},
        OutputCase{"NothingPrinted", {"exit", "255"}, "", "", 255},
        OutputCase{
            "BytesUnchanged", {"out-bytes", "1024", "err", "cópia\r\n"}, byteCycle(1024), "cópia\r\n", 0},
        // Two megabytes on each channel, the errors first: a runner that read one channel to its end
        // before the other would leave the program stuck on a full pipe.
        OutputCase{"LargeOutputOnBothChannels",
                   {"err-lines", "60000", "out-lines", "60000", "exit", "23"},
                   numberedLines(60000),
                   numberedLines(60000),
                   23},
        // Each word arrives as it was given.
        OutputCase{"WordsKeepBlanksAndQuotes",
                   {"args", "a b", "x", "", "y", "it's", "a\"b", "C:\\dir\\", "--exclude=*.tmp", "/tmp/a\\",
                    "tab\tin", "cópia 2"},
                   "a b\0x\0\0y\0it's\0a\"b\0C:\\dir\\\0--exclude=*.tmp\0/tmp/a\\\0tab\tin\0cópia 2\0"s,
                   "",
                   0},
        // A folder name carried over from Windows in cp1252 is bytes, not UTF-8: it arrives as stored.
        OutputCase{"WordsThatAreNotUtf8",
                   {"args", "a\xe7\xe3o", "\xff", "cópia"},
                   "a\xe7\xe3o\0\xff\0cópia\0"s,
                   "",
                   0},
        OutputCase{"NoInput", {"read-input"}, "input: 0", "", 0},
        // The end is that of the program, not of its output.
        OutputCase{"OutputClosedEarly",
                   {"out", "early", "close-output", "sleep", "300", "err", "late", "exit", "4"},
                   "early",
                   "late",
                   4},
        OutputCase{"CrashKeepsWhatWasPrinted",
                   {"out", "before the end", "err", "on errors", "crash"},
                   "before the end",
                   "on errors",
                   -1}),
    [](const ::testing::TestParamInfo<OutputCase>& param) { return std::string(param.param.name); });

// Covers a missing file, a file without execute permission and a folder. In each case the callback
// still comes once, from the event loop as runOnce demands, with started false and both texts
// empty.
TEST(QtOutputRunnerTest, AProgramThatCannotStartIsNotAnEnd) {
    QTemporaryDir folder;
    QFile notExecutable(folder.filePath("not-executable"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.write("#!/bin/sh\necho started\n");
    notExecutable.close();
    QtOutputRunner runner;

    for (const QString& program : {folder.filePath("missing"), notExecutable.fileName(), folder.path()}) {
        SCOPED_TRACE(program.toStdString());
        const std::optional<CapturedRun> end = runOnce(runner, program.toStdString(), {"out", "x"});
        ASSERT_TRUE(end);
        EXPECT_FALSE(end->started);
        EXPECT_EQ(end->output, "");
        EXPECT_EQ(end->errors, "");
    }
}

// Unlike the other failures to start, this one is reported inside run(), so the list is already
// filled before the event loop turns. The wait afterwards makes sure the event loop doesn't report
// it again.
TEST(QtOutputRunnerTest, AnEmptyProgramPathIsReportedAtOnce) {
    QtOutputRunner runner;
    std::vector<CapturedRun> ends;
    runner.run("", {"out", "x"}, [&ends](CapturedRun end) { ends.push_back(std::move(end)); });
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].started);
    QTest::qWait(100);
    EXPECT_EQ(ends.size(), 1u);
}

TEST(QtOutputRunnerTest, EachRunReportsItsOwnEnd) {
    QtOutputRunner runner;
    // Each end is stored with the number of its run, because the first program sleeps and the
    // second will normally finish before it; the order of arrival doesn't tell them apart.
    std::vector<std::pair<int, CapturedRun>> ends;
    runner.run(kStandIn, {"sleep", "300", "out", "first", "exit", "1"},
               [&ends](CapturedRun end) { ends.emplace_back(1, std::move(end)); });
    runner.run(kStandIn, {"out", "second", "err", "oops", "exit", "2"},
               [&ends](CapturedRun end) { ends.emplace_back(2, std::move(end)); });
    ASSERT_TRUE(QTest::qWaitFor([&ends] { return ends.size() == 2; }, 20000));

    test::expectEachRunsOwnEnd(ends);
}

TEST(QtOutputRunnerTest, AnEndHandlerMayRunTheNextProgram) {
    QtOutputRunner runner;
    std::vector<std::string> outputs;
    runner.run(kStandIn, {"out", "one"}, [&](const CapturedRun& first) {
        outputs.push_back(first.output);
        // Starts a run from inside the previous one's callback, so the runner must accept a new
        // program while it is still reporting an end.
        runner.run(kStandIn, {"out", "two"},
                   [&](const CapturedRun& second) { outputs.push_back(second.output); });
    });
    ASSERT_TRUE(QTest::qWaitFor([&outputs] { return outputs.size() == 2; }, 20000));
    EXPECT_EQ(outputs, (std::vector<std::string>{"one", "two"}));
}

// The check of a job is worth nothing once the window that asked for it is gone.
TEST(QtOutputRunnerTest, ARunnerGoneBeforeTheEndEndsTheProgramAndReportsNothing) {
    QTemporaryDir folder;
    const QString started = folder.filePath("started");
    const QString done = folder.filePath("done");
    // Declared outside the block, so a late callback would still have a live variable to set after
    // the runner is gone.
    bool reported = false;
    {
        QtOutputRunner runner;
        runner.run(kStandIn, {"mark", started.toStdString(), "sleep", "500", "mark", done.toStdString()},
                   [&reported](const CapturedRun&) { reported = true; });
        // Waits for the first mark, so the program is surely running when the runner is destroyed;
        // otherwise a missing second mark would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&started] { return QFile::exists(started); }, 20000));
    }
    // Longer than the program's sleep of 500, so a survivor would have had time to leave its
    // second mark.
    QTest::qWait(1000);
    EXPECT_FALSE(QFile::exists(done));
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace quelvano
