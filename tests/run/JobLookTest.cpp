/*
 * Checks the look taken before a job runs, which decides whether the job would delete so much that
 * the user should be asked. lookOf counts the copies, deletions and held items in an itemized dry
 * run, using the source path to tell which line is the target folder itself. wouldDeleteMostOf
 * judges the counts, while massDeletionQuestion and massDeletionRefusal put them into words. The
 * last test pins the rsync arguments that produce such a listing.
 */
#include "run/engine/JobLook.h"

#include "run/words/RsyncWords.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// n lines of one kind, as rsync's -ii prints them.
std::string lines(int n, const std::string& flags, const std::string& name) {
    std::string text;
    // The index is appended to the name, so the n items all differ: "Fotos/f0" up to "Fotos/f199"
    // for 200.
    for (int i = 0; i < n; ++i)
        text += flags + " " + name + std::to_string(i) + "\n";
    return text;
}

// Held means present in the target before the run. Unchanged and changed items and deletions
// count, new items do not, so a changed file is both held and copied.
TEST(JobLook, CountsWhatARunWouldCopyAndDeleteAndWhatTheTargetHolds) {
    const struct {
        const char* name;
        // Decides the name of the target folder in the listing: "/home/ana/Fotos" is listed as
        // Fotos/, while a source ending in a slash is listed as ./. That one line is left out of
        // held, but Fotos/Fotos/ inside it counts.
        std::string source;
        std::string itemized;
        int copies;
        int deletions;
        int held;
    } cases[] = {
        {"unchanged items are held, the target folder itself is not", "/home/ana/Fotos",
         ".d          Fotos/\n.f          Fotos/a.jpg\n", 0, 0, 1},
        {"new items are not held yet", "/home/ana/Fotos",
         "cd+++++++++ Fotos/\n>f+++++++++ Fotos/a.jpg\ncL+++++++++ Fotos/l -> a\n", 3, 0, 0},
        {"a changed item is held and copied", "/home/ana/Fotos",
         ">f.st...... Fotos/a.jpg\n.d..t...... Fotos/\n", 1, 0, 1},
        {"deletions are held and deleted", "/home/ana/Fotos",
         "*deleting   Fotos/velho.txt\n*deleting   Fotos/v/\n", 0, 2, 2},
        {"a hard link to make", "/home/ana/Fotos", "hf+++++++++ Fotos/h => Fotos/a.jpg\n", 1, 0, 0},
        {"rsync's chatter counts for nothing", "/home/ana/Fotos",
         "sending incremental file list\nbuilding file list ... done\ntotal size is 5  speedup is 0.04 (DRY "
         "RUN)\n",
         0, 0, 0},
        {"CRLF line ends", "/home/ana/Fotos", ".d          Fotos/\r\n*deleting   Fotos/x\r\n", 0, 1, 1},
        {"a folder inside named as the target is held", "/home/ana/Fotos",
         ".d          Fotos/\n.d          Fotos/Fotos/\n", 0, 0, 1},
        {"a source ending in / writes into ./", "/media/cartao/",
         ".d          ./\n.d          Fotos/\n.f          Fotos/a.jpg\n*deleting   b\n", 0, 1, 3},
        {"one file left in a source whose backup holds 200", "/cygdrive/C/Fotos",
         ".d..t...... Fotos/\r\n>f+++++++++ Fotos/novo.jpg\n" + lines(200, "*deleting  ", "Fotos/f"), 1, 200,
         200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JobLook look = lookOf({true, 0, c.itemized, ""}, c.source);
        EXPECT_EQ(look.kind, JobLook::Kind::Ready);
        EXPECT_EQ(look.copies, c.copies);
        EXPECT_EQ(look.deletions, c.deletions);
        EXPECT_EQ(look.held, c.held);
    }
}

// A target of 20 items that would lose 10 of them, as rsync lists it with the folder it writes into first.
TEST(JobLook, HalfOfWhatTheTargetHoldsIsAskedAbout) {
    for (const auto& [source, target] :
         {std::pair{"/home/ana/Fotos", "Fotos/"}, std::pair{"/media/cartao/", "./"}}) {
        SCOPED_TRACE(source);
        // Under "./" rsync lists items without a prefix, so "perdido0" stands alone there and is
        // "Fotos/perdido0" in the other case.
        const std::string prefix = std::string(target) == "./" ? "" : target;
        // Ten deletions and ten unchanged items make 20 held. If the target folder's own line were
        // counted as well, it would be 10 of 21, and the job would run without a question.
        const std::string itemized = ".d..t...... " + std::string(target) + "\n" +
                                     lines(10, "*deleting  ", prefix + "perdido") +
                                     lines(10, ".f         ", prefix + "mantido");
        const JobLook look = lookOf({true, 0, itemized, ""}, source);
        EXPECT_EQ(massDeletionRefusal(look), "apagaria 10 de 20 itens do destino");
        EXPECT_TRUE(wouldDeleteMostOf(look));
    }
}

TEST(JobLook, ALookThatFailedOrNeverRanSaysSo) {
    // A failed look keeps what it managed to count: the deletion listed before the error is still
    // there, next to the exit code.
    const JobLook partial = lookOf({true, 23, "*deleting   a\n", "rsync: x (13)\n"}, "/a/");
    EXPECT_EQ(partial.kind, JobLook::Kind::Failed);
    EXPECT_EQ(partial.exitCode, 23);
    EXPECT_EQ(partial.deletions, 1);
    EXPECT_EQ(lookOf({false, 0, "", ""}, "/a/").kind, JobLook::Kind::NotStarted);
}

// Both conditions must hold: at least ten deletions, and twice the deletions no less than held. So
// 10 of 20 asks and 10 of 21 does not, since 20 is below 21; 9 of 9 empties the target but stays
// under ten.
TEST(JobLook, OnlyADeletionOfTenOrMoreItemsAndHalfTheDestinationIsMassDeletion) {
    const struct {
        int deletions;
        int held;
        bool asked;
    } cases[] = {
        {200, 201, true}, {10, 20, true}, {10, 10, true}, {9, 9, false},
        {10, 21, false},  {0, 0, false},  {11, 22, true}, {1000, 2001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.deletions) + " of " + std::to_string(c.held));
        // Filled by hand rather than parsed, so the limits are tested apart from the counting.
        JobLook look;
        look.kind = JobLook::Kind::Ready;
        look.deletions = c.deletions;
        look.held = c.held;
        EXPECT_EQ(wouldDeleteMostOf(look), c.asked);
    }
}

TEST(JobLook, TheQuestionNamesTheFolderDeletedFromAndTheRefusalTheCounts) {
    // Only the two counts are set, as the texts draw on nothing else from the look.
    JobLook look;
    look.deletions = 200;
    look.held = 201;
    // The folder named is the one that loses items: the destination plus the last part of the
    // source, as in /media/copia/ and fotos giving /media/copia/fotos.
    const struct {
        Job job;
        const char* question;
    } cases[] = {
        {{"Tarefa1", "/home/ana/fotos", "/media/copia/"},
         "A Tarefa1 apagaria 200 de 201 itens em /media/copia/fotos. Executar mesmo assim?"},
        {{"Tarefa1", "/cygdrive/C/Dados", "/cygdrive/E/Copia/"},
         "A Tarefa1 apagaria 200 de 201 itens em /cygdrive/E/Copia/Dados. Executar mesmo assim?"},
        // A drive root's contents go straight into the destination.
        {{"Tarefa1", "/cygdrive/D/", "/cygdrive/E/Copia/"},
         "A Tarefa1 apagaria 200 de 201 itens em /cygdrive/E/Copia. Executar mesmo assim?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job.source);
        EXPECT_EQ(massDeletionQuestion(1, look, c.job), c.question);
    }
    EXPECT_EQ(massDeletionRefusal(look), "apagaria 200 de 201 itens do destino");
}

TEST(JobLook, TheLookIsTheJobsOwnDryRunListingEveryItem) {
    // The doubled -i makes rsync list unchanged items too, which the held count depends on; with a
    // single -i they would be missing and the share of deletions would look too large. -n keeps
    // the run from changing anything.
    EXPECT_EQ(BuildLookParameters({"--exclude", "*.tmp"}, "/src/it's", "/dst/"),
              (std::vector<std::string>{"--delete-before", "-a", "-n", "-ii", "--exclude", "*.tmp",
                                        "/src/it's", "/dst/"}));
}

} // namespace
} // namespace quelvano
