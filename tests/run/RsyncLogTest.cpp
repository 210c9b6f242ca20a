/*
 * Feeds a captured rsync log to RsyncLogReader and checks which names it reports as written, then
 * checks unescapedName by itself. The log arrives in two pieces, and finish() comes before
 * outcome() is read. Both tests rest on rsync's escape, where a backslash, a hash and three octal
 * digits stand for one byte.
 */
#include "run/engine/RsyncLog.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Lines = std::vector<std::string>;

std::string logLine(int pid, const std::string& text) {
    return "2026/12/18 05:39:14 [" + std::to_string(pid) + "] " + text + "\n";
}

// What a local run of rsync 3.5.0 wrote with -M--log-file-format=%i %l %n%L: the sending side [6] in its
// own format, the receiving side [7] with each item's size.
TEST(RsyncLog, TheFilesTheReceivingSideWroteAreKeptByName) {
    RsyncLogReader reader;
    reader.feed(logLine(7, "receiving file list") + logLine(6, "building file list") +
                logLine(6, ">f+++++++++ origem/so-o-remetente") + logLine(7, "cd+++++++++ 4096 origem/") +
                logLine(7, ">f+++++++++ 2 origem/a") + logLine(7, "cL+++++++++ 1 origem/lnk -> a") +
                logLine(7, ">f.st...... 1234 origem/sp ace") + logLine(7, ".f..t...... 9 origem/so-a-hora") +
                logLine(7, "hf+++++++++ 2 origem/h => origem/a") + logLine(7, "*deleting   0 origem/velho") +
                logLine(7, ">f+++++++++ 1 origem/sub/li\\#012ne") +
                logLine(7, ">f+++++++++ 2 origem/x\\#134#123y"));
    // The last line has no newline, so finish() is what ends it. Octal 351 is the byte 0xE9.
    reader.feed("2026/12/18 05:39:14 [7] >f+++++++++ 3 origem/caf\\#351");
    reader.finish();
    EXPECT_EQ(reader.outcome().writtenFiles,
              (Lines{"origem/a", "origem/sp ace", "origem/sub/li\nne", "origem/x\\#123y", "origem/caf\xe9"}));
}

TEST(RsyncLog, ANameReadsBackByteForByte) {
    // In x\#134#123y the escape \#134 yields a backslash; the #123 behind it must stay text, so
    // decoded output is not decoded again.
    const struct {
        const char* logged;
        std::string name;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"li\\#012ne", "li\nne"},
        {"tab\\#011", "tab\t"},
        {"x\\#134#123y", "x\\#123y"},
        {"a\\b", "a\\b"},
        {"cut\\#01", "cut\\#01"},
        {"not octal \\#089", "not octal \\#089"},
        {"caf\\#303\\#251", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_EQ(unescapedName(c.logged), c.name);
    }
}

} // namespace
} // namespace quelvano
