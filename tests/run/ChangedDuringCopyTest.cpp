/*
 * Checks how a run finds the files whose source changed while they were being copied, and how it
 * words them. A table of sizes and times stands in for the disk, so each row decides what the
 * lookup finds at a source path and at its copy's path. The first two tests compare those facts
 * and the paths built from a job. The others cover the allowed time difference, taken from rsync's
 * arguments, and the Portuguese text for the run's line and its details.
 */
#include "run/engine/ChangedDuringCopy.h"

#include <gtest/gtest.h>
#include <map>

namespace quelvano {
namespace {

using Lines = std::vector<std::string>;

// Files from a table; anything else is no regular file.
class TableFiles : public FolderProbe {
public:
    FolderState state(const std::string& /*path*/) override { return FolderState::HoldsEntries; }
    // A path missing from the table gives no facts, which is how a row says that a file is gone.
    std::optional<FileFacts> fileFacts(const std::string& path) override {
        const auto found = facts.find(path);
        if (found == facts.end())
            return std::nullopt;
        return found->second;
    }
    std::map<std::string, FileFacts> facts;
};

constexpr std::int64_t kNoon = 1'800'000'000;

// Sizes must be equal whatever the tolerance, while times may differ in either direction by up to
// the tolerance. With a tolerance of 2, kNoon + 1 against kNoon - 1 is exactly 2 apart and passes,
// but kNoon + 3 against kNoon is 3 apart and counts as changed. An older source counts too: it is
// the difference that matters, not which side is newer. A copy that is gone is not reported as a
// change.
TEST(ChangedDuringCopy, ASourceWhoseSizeOrTimeNoLongerMatchesItsCopyChangedMeanwhile) {
    const struct {
        const char* name;
        FileFacts source;
        std::optional<FileFacts> copy;
        int tolerance;
        bool changed;
    } cases[] = {
        {"the same", {400, kNoon}, FileFacts{400, kNoon}, 0, false},
        {"written again at the same size", {400, kNoon + 1}, FileFacts{400, kNoon}, 0, true},
        {"grown", {401, kNoon}, FileFacts{400, kNoon}, 0, true},
        {"shrunk on FAT", {399, kNoon}, FileFacts{400, kNoon}, 2, true},
        {"FAT's two seconds", {400, kNoon + 1}, FileFacts{400, kNoon - 1}, 2, false},
        {"more than FAT's two seconds", {400, kNoon + 3}, FileFacts{400, kNoon}, 2, true},
        {"an older source", {400, kNoon - 60}, FileFacts{400, kNoon}, 0, true},
        {"the copy gone", {400, kNoon}, std::nullopt, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFiles files;
        files.facts["/home/ana/Banco/banco.db"] = c.source;
        if (c.copy)
            files.facts["/media/copia/Banco/banco.db"] = *c.copy;
        // The source has no trailing slash, so the written name starts with its folder:
        // Banco/banco.db is looked up as /home/ana/Banco/banco.db and told as banco.db.
        const Lines changed = filesChangedDuringCopy(files, {"Tarefa1", "/home/ana/Banco", "/media/copia/"},
                                                     PathStyle::Native, {"Banco/banco.db"}, c.tolerance);
        EXPECT_EQ(changed, c.changed ? Lines{"banco.db"} : Lines{});
    }
}

// rsync names a file relative to the destination it was given, after the source's own folder unless the
// source ended in "/"; the file is told by its place in the source.
TEST(ChangedDuringCopy, EachNameIsFoundOnBothSidesAndToldByItsPlaceInTheSource) {
    // The first destination lacks a trailing slash, so joining must supply one. In the second row
    // the source ends in a slash, so DCIM belongs to the name told and is not stripped. In the
    // third the lookup needs C:/ and E:/ in place of the /cygdrive forms.
    const struct {
        const char* name;
        Job job;
        PathStyle style;
        std::string written;
        std::string source;
        std::string copy;
        std::string told;
    } cases[] = {
        {"a folder",
         {"Tarefa1", "/home/ana/Banco", "/media/copia"},
         PathStyle::Native,
         "Banco/sub/b.db",
         "/home/ana/Banco/sub/b.db",
         "/media/copia/Banco/sub/b.db",
         "sub/b.db"},
        {"a folder's contents",
         {"Tarefa1", "/media/cartao/", "/media/copia/Cartao/"},
         PathStyle::Native,
         "DCIM/a.jpg",
         "/media/cartao/DCIM/a.jpg",
         "/media/copia/Cartao/DCIM/a.jpg",
         "DCIM/a.jpg"},
        {"Cygwin's paths",
         {"Tarefa1", "/cygdrive/C/Dados", "/cygdrive/E/Copia/"},
         PathStyle::Cygwin,
         "Dados/banco.db",
         "C:/Dados/banco.db",
         "E:/Copia/Dados/banco.db",
         "banco.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFiles files;
        // Five seconds apart with no tolerance makes every row a change. A copy looked up at any
        // other path would be absent from the table and so go unreported, which makes the expected
        // name prove the path as well.
        files.facts[c.source] = {400, kNoon + 5};
        files.facts[c.copy] = {400, kNoon};
        EXPECT_EQ(filesChangedDuringCopy(files, c.job, c.style, {c.written}, 0), Lines{c.told});
    }
}

// The option counts only where it stands as an option. After --exclude or --filter the same text
// is that option's value, a pattern, and must not loosen the comparison.
TEST(ChangedDuringCopy, OnlyFatsWordsAllowTwoSeconds) {
    EXPECT_EQ(timeTolerance({"--exclude", "*.tmp", "--modify-window=1", "--no-perms"}), 2);
    EXPECT_EQ(
        timeTolerance({"--exclude", "--modify-window=1.tmp", "--filter", "--modify-window=1", "--no-perms"}),
        0);
    EXPECT_EQ(timeTolerance({}), 0);
}

// The count and the verbs follow the full number of names even when the list is cut: four names
// give 4 and the plural, then a, b, c and an ellipsis.
TEST(ChangedDuringCopy, TheLineNamesAtMostThreeAndTheHistoryAll) {
    const struct {
        Lines names;
        const char* line;
    } cases[] = {
        {{"banco.db"},
         " - Tarefa1 com problema: 1 arquivo mudou durante a cópia: banco.db; será copiado de novo na "
         "próxima "
         "execução"},
        {{"a", "b"},
         " - Tarefa1 com problema: 2 arquivos mudaram durante a cópia: a, b; serão copiados de novo na "
         "próxima "
         "execução"},
        {{"a", "b", "c", "d"},
         " - Tarefa1 com problema: 4 arquivos mudaram durante a cópia: a, b, c, …; serão copiados de novo na "
         "próxima execução"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.size());
        EXPECT_EQ(changedDuringCopyLine(1, c.names), c.line);
    }
    EXPECT_EQ(changedDuringCopyDetails({"a", "b", "c", "d"}),
              (Lines{"    mudou durante a cópia: a", "    mudou durante a cópia: b",
                     "    mudou durante a cópia: c", "    mudou durante a cópia: d"}));
}

} // namespace
} // namespace quelvano
