/*
 * Checks, on plain strings, how the lixeira's folders are named, listed, grouped, looked up and
 * expired, and how a restore derives its two paths from a job and such a folder. A name is a day
 * (2026-12-06) or a run (2026-12-06_140709), with -2, -3 and so on when that second is already
 * taken. The names the naming functions build are the ones the listing, lookup and expiry read
 * back, so a change of format touches both sides. Lists are given in mixed order with foreign
 * names such as fotos among them, which the results must leave out.
 */
#include "run/restore/Lixeira.h"

#include "run/restore/Restore.h"
#include "run/words/RsyncWords.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

TEST(LixeiraTest, OnlyRunsAndDaysOlderThanTheKeptOnesGoAndOtherNamesStay) {
    const LocalDateTime today{.year = 2026, .month = 3, .day = 1, .hour = 2, .minute = 30};
    // From 2026-02-30 down, the names are near misses: a day or time that does not exist, a field
    // cut short, a wrong separator, a number no run gets (-1, -02), or a sign where a digit
    // belongs. Several begin with an expired date, so a check of the first ten characters alone
    // would wrongly list them.
    const std::vector<std::string> names{
        "2026-01-30",          // 30 days before, across February: kept
        "2026-01-30_235959",   // kept with its day
        "2026-01-29",          // 31 days before
        "2026-01-29_000000",   // the first second of that day
        "2026-01-29_120000-2", // the second run of that second
        "2025-12-31",
        "2026-03-01",
        "2026-03-01_023000",
        "2026-02-30",
        "2026-02-30_010101",
        "2026-1-01",
        "fotos",
        "2026-01-29x",
        "2026-01-29_12000",
        "2026-01-29_240000",
        "2026-01-29_126000",
        "2026-01-29_120000-1",
        "2026-01-29_120000-02",
        "2026-01-29_120000-",
        "2026-01-29_120000_2",
        "2026-01-29 120000",
        "+026-01-01",
    };
    // 1 March minus 28 days is 1 February, and two more give 30 January, the last day kept. The
    // result keeps the order of the input, which is why 2025-12-31 comes last.
    EXPECT_EQ(
        expiredLixeiraDays(names, today, 30),
        (std::vector<std::string>{"2026-01-29", "2026-01-29_000000", "2026-01-29_120000-2", "2025-12-31"}));
    // With one day kept the limit is 28 February, so 30 January now goes with its run. 2026-02-30
    // is still absent, because it is no date at all.
    EXPECT_EQ(expiredLixeiraDays(names, today, 1),
              (std::vector<std::string>{"2026-01-30", "2026-01-30_235959", "2026-01-29", "2026-01-29_000000",
                                        "2026-01-29_120000-2", "2025-12-31"}));
}

// rsync takes a relative --backup-dir from the destination, so the folder lies inside the very
// tree a mirror cleans. The P rule keeps --delete from removing it as something the source lacks,
// and its leading slash ties it to the root of the transfer.
TEST(LixeiraTest, EachRunKeepsWhatItReplacesInAFolderOfItsOwnProtectedFromTheMirror) {
    EXPECT_EQ(lixeiraOptions(lixeiraRunName(
                  {.year = 2026, .month = 12, .day = 6, .hour = 2, .minute = 30, .second = 5})),
              (std::vector<std::string>{"--backup", "--backup-dir=.quelvano-lixeira/2026-12-06_023005",
                                        "--filter", "P /.quelvano-lixeira"}));
}

// Two runs on one day, or two jobs into one destination in the same second, never share a folder, and an
// entry of any kind already in the lixeira under the name (a link among them) is never used.
TEST(LixeiraTest, ARunsFolderIsANameNoEntryOfTheLixeiraHolds) {
    const LocalDateTime started{.year = 2026, .month = 12, .day = 6, .hour = 14, .minute = 7, .second = 9};
    // The first free number is used, counting from 2. With the plain name and -3 taken the answer
    // is -2, not -4. A bare day or a run of another second takes nothing away.
    struct Case {
        std::vector<std::string> taken;
        std::string name;
    } cases[] = {
        {{}, "2026-12-06_140709"},
        {{"2026-12-06", "2026-12-06_020000", "fotos"}, "2026-12-06_140709"},
        {{"2026-12-06_140709"}, "2026-12-06_140709-2"},
        {{"2026-12-06_140709", "2026-12-06_140709-2", "2026-12-06_140709-3"}, "2026-12-06_140709-4"},
        {{"2026-12-06_140709", "2026-12-06_140709-3"}, "2026-12-06_140709-2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(freeLixeiraRunName(c.taken, started), c.name) << ::testing::PrintToString(c.taken);
}

// Run numbers compare as numbers: -10 is newer than -2, though as text it would sort the other
// way. The name without a number is the oldest run of its second, and a bare day counts as older
// than the runs of that day.
TEST(LixeiraTest, RunsAreListedNewestFirstWithAnEarlierVersionsDayBeforeItsRuns) {
    const std::vector<std::string> names{"2026-12-06_023000",   "2026-12-06",        "fotos",
                                         "2026-12-05_235959",   "2026-12-06_140709", "2026-12-06_140709-10",
                                         "2026-12-06_140709-2", "2025-01-01_000000"};
    EXPECT_EQ(lixeiraRunsNewestFirst(names),
              (std::vector<std::string>{"2026-12-06_140709-10", "2026-12-06_140709-2", "2026-12-06_140709",
                                        "2026-12-06_023000", "2026-12-06", "2026-12-05_235959",
                                        "2025-01-01_000000"}));
}

// "Restaurar…" asks about a day of several runs before its runs.
TEST(LixeiraTest, RunsAreGroupedByDayNewestFirst) {
    const std::vector<std::string> names{"2026-12-05_235959", "2026-12-06_023000", "fotos",
                                         "2026-12-06",        "2026-12-04",        "2026-12-06_140709-2",
                                         "2026-12-06_140709"};
    // A bare day joins the group of its day, at the end, and makes a group of its own when the day
    // has no runs.
    EXPECT_EQ(lixeiraRunsByDay(names),
              (std::vector<std::vector<std::string>>{
                  {"2026-12-06_140709-2", "2026-12-06_140709", "2026-12-06_023000", "2026-12-06"},
                  {"2026-12-05_235959"},
                  {"2026-12-04"}}));
    EXPECT_TRUE(lixeiraRunsByDay({"fotos"}).empty());
}

TEST(LixeiraTest, FromNamesARunOrTheNewestRunOfADay) {
    const std::vector<std::string> names{"2026-12-06", "2026-12-06_023000", "2026-12-06_140709",
                                         "2026-12-05", "2026-12-04_080000", "2026-12-04_080000-2"};
    // A day resolves to its newest run even when a folder with exactly that name exists, as for
    // 2026-12-06; the bare folder is taken only when the day has no run. A run's name must match
    // in full: 080000 does not move on to 080000-2, and 023001 finds nothing instead of its
    // neighbour.
    struct Case {
        std::string from;
        std::optional<std::string> folder;
    } cases[] = {
        {"2026-12-06", "2026-12-06_140709"},
        {"2026-12-06_023000", "2026-12-06_023000"},
        {"2026-12-05", "2026-12-05"},
        {"2026-12-04", "2026-12-04_080000-2"},
        {"2026-12-04_080000", "2026-12-04_080000"},
        {"2026-12-07", std::nullopt},
        {"2026-12-06_023001", std::nullopt},
        {"2026-12-0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lixeiraRunFor(names, c.from), c.folder) << c.from;
}

TEST(LixeiraTest, FromTakesADayOrARunsFolderName) {
    // Only the form is judged, with no list of folders at hand. Second 60 passes, as in a leap
    // second.
    for (const char* good : {"2026-12-06", "2026-12-06_023000", "2026-12-06_235960", "2026-12-06_023000-2"})
        EXPECT_TRUE(isLixeiraFrom(good)) << good;
    // The form shown to people, with a blank and colons, is refused, so the text of lixeiraRunText
    // cannot be handed back as a folder name.
    for (const char* bad : {"2026-13-01", "2026-12-06_", "2026-12-06_0230", "2026-12-06_250000",
                            "2026-12-06 02:30:00", "2026-12-06_023000-1", "ontem", ""})
        EXPECT_FALSE(isLixeiraFrom(bad)) << bad;
}

TEST(LixeiraTest, ARunIsShownByItsDayAndTime) {
    EXPECT_EQ(lixeiraRunText("2026-12-06_023005"), "2026-12-06 02:30:05");
    EXPECT_EQ(lixeiraRunText("2026-12-06_023005-3"), "2026-12-06 02:30:05 (3)");
    EXPECT_EQ(lixeiraRunText("2026-12-06"), "2026-12-06");
}

// rsync copies a source without a trailing slash as a folder, so its copy lies under Docs, and one
// with the slash as bare contents. Both paths of a restore end in a slash, so that contents go
// into contents and no Docs/Docs appears.
TEST(RestoreTest, TheCopyLiesUnderTheSourcesNameOrRightInTheDestinationForContents) {
    struct Case {
        Job job;
        // Without a value the restore reads the copy itself. With one, the lixeira's folder comes
        // between the destination and the source's name, and a run's full name works like a day.
        std::optional<std::string> day;
        RestorePaths paths;
    } cases[] = {
        {{"", "/home/ana/Docs", "/media/copia"}, std::nullopt, {"/media/copia/Docs/", "/home/ana/Docs/"}},
        {{"", "/home/ana/Docs/", "/media/copia/"}, std::nullopt, {"/media/copia/", "/home/ana/Docs/"}},
        {{"", "/cygdrive/C/Docs", "/cygdrive/E/copia/"},
         "2026-12-06",
         {"/cygdrive/E/copia/.quelvano-lixeira/2026-12-06/Docs/", "/cygdrive/C/Docs/"}},
        {{"", "/home/ana/Docs/", "/media/copia/"},
         "2026-12-06_023000-2",
         {"/media/copia/.quelvano-lixeira/2026-12-06_023000-2/", "/home/ana/Docs/"}},
    };
    for (const Case& c : cases) {
        const RestorePaths paths = restorePaths(c.job, c.day);
        EXPECT_EQ(paths.from, c.paths.from) << c.job.source;
        EXPECT_EQ(paths.into, c.paths.into) << c.job.source;
    }
}

} // namespace
} // namespace quelvano
