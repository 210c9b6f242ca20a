#include "run/Lixeira.h"

#include "run/Restore.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

TEST(LixeiraTest, OnlyDaysOlderThanTheKeptOnesGoAndOtherNamesStay) {
    const LocalDateTime today{.year = 2026, .month = 3, .day = 1, .hour = 2, .minute = 30};
    const std::vector<std::string> names{
        "2026-01-30", // 30 days before, across February
        "2026-01-29", // 31 days before
        "2025-12-31", "2026-03-01", "2026-02-30", "2026-1-01", "fotos", "2026-01-29x", "+026-01-01",
    };
    EXPECT_EQ(expiredLixeiraDays(names, today, 30), (std::vector<std::string>{"2026-01-29", "2025-12-31"}));
    EXPECT_EQ(expiredLixeiraDays(names, today, 1),
              (std::vector<std::string>{"2026-01-30", "2026-01-29", "2025-12-31"}));
}

TEST(LixeiraTest, TodaysFolderIsGivenRelativeToTheDestinationAndProtectedFromTheMirror) {
    EXPECT_EQ(lixeiraOptions({.year = 2026, .month = 12, .day = 6}),
              (std::vector<std::string>{"--backup", "--backup-dir=.quelvano-lixeira/2026-12-06", "--filter",
                                        "P /.quelvano-lixeira/"}));
}

TEST(RestoreTest, TheCopyLiesUnderTheSourcesNameOrRightInTheDestinationForContents) {
    struct Case {
        Job job;
        std::optional<std::string> day;
        RestorePaths paths;
    } cases[] = {
        {{"", "/home/ana/Docs", "/media/copia"}, std::nullopt, {"/media/copia/Docs/", "/home/ana/Docs/"}},
        {{"", "/home/ana/Docs/", "/media/copia/"}, std::nullopt, {"/media/copia/", "/home/ana/Docs/"}},
        {{"", "/cygdrive/C/Docs", "/cygdrive/E/copia/"},
         "2026-12-06",
         {"/cygdrive/E/copia/.quelvano-lixeira/2026-12-06/Docs/", "/cygdrive/C/Docs/"}},
    };
    for (const Case& c : cases) {
        const RestorePaths paths = restorePaths(c.job, c.day);
        EXPECT_EQ(paths.from, c.paths.from) << c.job.source;
        EXPECT_EQ(paths.into, c.paths.into) << c.job.source;
    }
}

} // namespace
} // namespace quelvano
