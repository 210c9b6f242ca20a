#include "run/engine/RunLog.h"

#include "model/SyncModel.h"
#include "support/FakeSystem.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quelvano {
namespace {

using Lines = std::vector<std::string>;

// Lines without the time before them.
Lines untimed(const Lines& lines) {
    Lines result;
    for (const std::string& line : lines) {
        const std::size_t dash = line.find(" - ");
        result.push_back(dash == std::string::npos ? line : line.substr(dash));
    }
    return result;
}

const std::string kReplaced =
    " - O histórico /x/quelvano.log era um link para /y/outro; foi substituído por um arquivo novo";

class RunLogTest : public ::testing::Test {
protected:
    SyncModel model;
    test::MemoryHistory history;
    test::FixedClock clock;
    RunLog log{model, history, clock, RegionalSettings{}};
};

// What the history's files found is known only once they are written: it is shown then, and kept with the
// run's other lines.
TEST_F(RunLogTest, WhatTheFilesFoundIsShownAndKeptAfterTheFlushThatFoundIt) {
    log.log(" - Tarefa1 iniciada");
    history.notices = {kReplaced};

    log.flush();

    EXPECT_EQ(untimed(model.log().lines()), (Lines{" - Tarefa1 iniciada", kReplaced}));
    EXPECT_EQ(untimed(history.lines), (Lines{" - Tarefa1 iniciada", kReplaced}));
    // The notice is put on the disk too, not left for a flush that may never come.
    EXPECT_EQ(history.flushedAt, (std::vector<std::size_t>{1, 2}));

    log.flush();
    EXPECT_EQ(model.log().lines().size(), 2u);
}

TEST_F(RunLogTest, NothingFoundAddsNothingAndNoWrite) {
    log.tellNotices();
    EXPECT_TRUE(model.log().lines().empty());
    EXPECT_TRUE(history.flushedAt.empty());

    history.notices = {kReplaced};
    log.tellNotices();
    EXPECT_EQ(untimed(model.log().lines()), Lines{kReplaced});
    EXPECT_EQ(history.flushedAt, std::vector<std::size_t>{1});
}

} // namespace
} // namespace quelvano
