/*
 * Pins the exact words rsync gets when one side of a job is on another machine, and shows that
 * they are added to a local job's words without changing them. The order matters in these
 * comparisons, since rsync takes the word after -e or --filter as its value.
 */
#include "run/engine/SyncRun.h"
#include "run/words/RsyncWords.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Words = std::vector<std::string>;

// BatchMode keeps ssh from waiting for a password nobody can type. A silent connection is dropped
// after about 4 x 30 = 120 seconds.
const std::string kSsh = "ssh -o BatchMode=yes -o ConnectTimeout=30 -o ServerAliveInterval=30 "
                         "-o ServerAliveCountMax=4 -o StrictHostKeyChecking=accept-new";
const Words kKeepPartial = {"--timeout=600", "--partial-dir=.quelvano-parcial", "--filter",
                            "-p .quelvano-parcial"};

// The first list is taken by value, so the caller's own list stays unchanged.
Words joined(Words first, const Words& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A port adds -p to the ssh command, even the usual 22. Local and daemon jobs do not go through
// ssh, so their 2222 has no effect.
TEST(RemoteWords, EachKindOfJobGetsItsWords) {
    const struct {
        Job job;
        Words expected;
    } cases[] = {
        {{"", "/dados", "/bk/", 0}, {}},
        {{"", "/dados", "/bk/", 2222}, {}},
        {{"", "/dados", "ana@nas:/bk/", 0}, joined({"-e", kSsh}, kKeepPartial)},
        {{"", "/dados", "nas:bk", 2222}, joined({"-e", kSsh + " -p 2222"}, kKeepPartial)},
        {{"", "ana@nas:/dados", "/bk/", 22}, joined({"-e", kSsh + " -p 22"}, kKeepPartial)},
        {{"", "/dados", "rsync://nas:8730/bk/", 0}, kKeepPartial},
        {{"", "/dados", "rsync://nas/bk/", 2222}, kKeepPartial},
        {{"", "nas::bk/dados", "/bk/", 0}, kKeepPartial},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remoteOptions(c.job), c.expected) << c.job.source << " -> " << c.job.destination;
}

// The remote words come after every word a local job has, which stay as they were.
TEST(RemoteWords, ComeAfterTheWordsALocalJobHas) {
    const Job local{"", "/dados/", "/bk/", 0};
    const Job remote{"", "/dados/", "nas:/bk/", 2222};
    const JobAdditions added{FilesystemFamily::Posix, {"a\nb"}, "2026-12-16_023000"};
    const Words localWords = jobOptions({"--exclude", "*.tmp"}, local, added);
    EXPECT_EQ(jobOptions({"--exclude", "*.tmp"}, remote, added),
              joined(localWords, joined({"-e", kSsh + " -p 2222"}, kKeepPartial)));
    EXPECT_EQ(localWords.back(), "P /.quelvano-lixeira");
}

// -M hands an option to the other side, where /tmp/log would be a path on another machine.
TEST(RemoteWords, ARemoteJobKeepsOnlyThisSidesLog) {
    EXPECT_EQ(jobLogWords({"", "/dados", "nas:/bk/", 0}, "/tmp/log"),
              (Words{"--log-file=/tmp/log", "--log-file-format=%i %l %n%L"}));
    EXPECT_EQ(jobLogWords({"", "/dados", "/bk/", 0}, "/tmp/log"),
              (Words{"--log-file=/tmp/log", "-M--log-file=/tmp/log", "-M--log-file-format=%i %l %n%L"}));
}

} // namespace
} // namespace quelvano
