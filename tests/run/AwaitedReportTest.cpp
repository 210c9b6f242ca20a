#include "run/engine/AwaitedReport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace quelvano {
namespace {

using Report = std::function<void(int)>;

// A run's steps as the reports each one hands on.
struct Steps {
    AwaitedReport reports;
    std::vector<int> heard;
    Report next() {
        return reports.await([this](int report) { heard.push_back(report); });
    }
};

TEST(AwaitedReport, OnlyTheReportAwaitedNowIsHandedOnAndOnlyOnce) {
    Steps steps;
    const Report first = steps.next();
    const Report second = steps.next();
    first(1); // the run went on to its next step: late
    second(2);
    second(3); // told twice
    EXPECT_EQ(steps.heard, std::vector<int>{2});

    const Report third = steps.next();
    steps.reports.abandon(); // the run was cut short
    third(4);
    EXPECT_EQ(steps.heard, std::vector<int>{2});
}

TEST(AwaitedReport, AReportAfterItsOwnerIsGoneReachesNothing) {
    auto steps = std::make_unique<Steps>();
    const Report awaited = steps->next();
    bool heard = false;
    const std::function<void(int)> shutdownRefused =
        steps->reports.whileAlive([&heard](int) { heard = true; });
    shutdownRefused(1);
    EXPECT_TRUE(heard);
    heard = false;
    steps.reset();
    awaited(1); // would write into the freed run
    shutdownRefused(2);
    EXPECT_FALSE(heard);
}

// A step that asks a modal question learns afterwards whether the run left it meanwhile.
TEST(AwaitedReport, AMarkTellsWhetherTheRunLeftTheStepMeanwhile) {
    Steps steps;
    const unsigned untouched = steps.reports.mark();
    EXPECT_TRUE(steps.reports.unchangedSince(untouched));
    const unsigned abandoned = steps.reports.mark();
    steps.reports.abandon();
    EXPECT_FALSE(steps.reports.unchangedSince(abandoned));
    const unsigned movedOn = steps.reports.mark();
    steps.next();
    EXPECT_FALSE(steps.reports.unchangedSince(movedOn));
}

} // namespace
} // namespace quelvano
