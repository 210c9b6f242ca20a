/*
 * Follows an rsync that runs in a terminal window, where its output cannot be captured, through
 * the log file it writes. withNewLog adds a fresh log to the command, start opens the terminal,
 * readSoFar takes in the lines finished up to now, and readToEnd takes the rest and removes the
 * file.
 */
#include "run/engine/RsyncInTerminal.h"

#include "support/FakeStarter.h"
#include "support/FakeSystem.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

using test::FakeStarter;
using test::MemoryRsyncLogs;

constexpr const char* kReceiving = "2015/01/20 14:03:22 [101] receiving file list\n";
// The number before the name is the file's size, here 5 bytes.
constexpr const char* kFirstFile = "2015/01/20 14:03:22 [101] >f+++++++++ 5 a.txt\n";
// rsync may be cut short before the line end of its last line.
constexpr const char* kLastFileUnended = "2015/01/20 14:03:23 [101] >f+++++++++ 7 b.txt";

TEST(RsyncInTerminal, TheLogIsReadAsItGrowsEachLineOnceAndRemovedAtTheEnd) {
    FakeStarter terminals;
    MemoryRsyncLogs logs;
    logs.written = std::string(kReceiving) + kFirstFile;
    RsyncInTerminal terminal(terminals, logs, PathStyle::Cygwin);
    JobCommand command;
    command.program = "/usr/bin/rsync";
    terminal.start("/usr/bin/mintty", terminal.withNewLog(command), [](ProcessOutcome) {});

    ASSERT_EQ(terminals.starts.size(), 1u);
    // The fake keeps its logs by path, and this is the only one so far.
    const std::string file = logs.files.begin()->first;
    // The log's path as the Cygwin program rsync opens it.
    EXPECT_EQ(terminals.starts[0].job.trailing.front(), "--log-file=/cygdrive/C/Temp/quelvano/tarefa1.log");
    EXPECT_EQ(terminal.readSoFar().outcome().copied, 1);
    // A second reading without new lines must not count a.txt again.
    EXPECT_EQ(terminal.readSoFar().outcome().copied, 1);

    logs.files[file] += kLastFileUnended;
    EXPECT_EQ(terminal.readSoFar().outcome().copied, 1); // the last line may still grow
    EXPECT_TRUE(logs.removed.empty());

    const RsyncOutcome& outcome = terminal.readToEnd().outcome();
    // At the end the unfinished line counts as well: two files, and 5 + 7 = 12 bytes.
    EXPECT_EQ(outcome.copied, 2);
    EXPECT_EQ(outcome.bytes, 12u);
    EXPECT_EQ(logs.removed, std::vector<std::string>{file});
}

TEST(RsyncInTerminal, EachStartKeepsANewLogOfItsOwn) {
    FakeStarter terminals;
    MemoryRsyncLogs logs;
    logs.written = std::string(kReceiving) + kFirstFile;
    RsyncInTerminal terminal(terminals, logs, PathStyle::Native);
    terminal.start("/usr/bin/mintty", terminal.withNewLog({}), [](ProcessOutcome) {});
    EXPECT_EQ(terminal.readToEnd().outcome().copied, 1);

    // The second log holds no file line, so a count of 1 below would come from the first run. It
    // is still not empty, because the line about the file list was read.
    logs.written = kReceiving;
    terminal.start("/usr/bin/mintty", terminal.withNewLog({}), [](ProcessOutcome) {});
    // A native rsync gets the Windows path as it is, without the /cygdrive form.
    EXPECT_EQ(terminals.starts[1].job.trailing.front(), "--log-file=C:\\Temp\\quelvano\\tarefa2.log");
    EXPECT_EQ(terminal.readSoFar().outcome().copied, 0);
    EXPECT_FALSE(terminal.readSoFar().empty());
}

} // namespace
} // namespace quelvano
