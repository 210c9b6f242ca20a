#include "run/JobLook.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// n lines of one kind, as rsync's -ii prints them.
std::string lines(int n, const std::string& flags, const std::string& name) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += flags + " " + name + std::to_string(i) + "\n";
    return text;
}

TEST(JobLook, CountsWhatARunWouldCopyAndDeleteAndWhatTheDestinationHolds) {
    const struct {
        const char* name;
        std::string itemized;
        int copies;
        int deletions;
        int held;
    } cases[] = {
        {"unchanged items are held", ".d          Fotos/\n.f          Fotos/a.jpg\n", 0, 0, 2},
        {"new items are not held yet",
         "cd+++++++++ Fotos/\n>f+++++++++ Fotos/a.jpg\ncL+++++++++ Fotos/l -> a\n", 3, 0, 0},
        {"a changed item is held and copied", ">f.st...... Fotos/a.jpg\n.d..t...... Fotos/\n", 1, 0, 2},
        {"deletions are held and deleted", "*deleting   Fotos/velho.txt\n*deleting   Fotos/v/\n", 0, 2, 2},
        {"a hard link to make", "hf+++++++++ Fotos/h => Fotos/a.jpg\n", 1, 0, 0},
        {"rsync's chatter counts for nothing",
         "sending incremental file list\nbuilding file list ... done\ntotal size is 5  speedup is 0.04 (DRY "
         "RUN)\n",
         0, 0, 0},
        {"CRLF line ends", ".d          Fotos/\r\n*deleting   Fotos/x\r\n", 0, 1, 2},
        {"one file left in a source whose backup holds 200",
         ".d..t...... Fotos/\r\n>f+++++++++ Fotos/novo.jpg\n" + lines(200, "*deleting  ", "Fotos/f"), 1, 200,
         201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JobLook look = lookOf({true, 0, c.itemized, ""});
        EXPECT_EQ(look.kind, JobLook::Kind::Ready);
        EXPECT_EQ(look.copies, c.copies);
        EXPECT_EQ(look.deletions, c.deletions);
        EXPECT_EQ(look.held, c.held);
    }
}

TEST(JobLook, ALookThatFailedOrNeverRanSaysSo) {
    const JobLook partial = lookOf({true, 23, "*deleting   a\n", "rsync: x (13)\n"});
    EXPECT_EQ(partial.kind, JobLook::Kind::Failed);
    EXPECT_EQ(partial.exitCode, 23);
    EXPECT_EQ(partial.deletions, 1);
    EXPECT_EQ(lookOf({false, 0, "", ""}).kind, JobLook::Kind::NotStarted);
}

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
        JobLook look;
        look.kind = JobLook::Kind::Ready;
        look.deletions = c.deletions;
        look.held = c.held;
        EXPECT_EQ(wouldDeleteMostOf(look), c.asked);
    }
}

TEST(JobLook, TheQuestionNamesTheFolderDeletedFromAndTheRefusalTheCounts) {
    JobLook look;
    look.deletions = 200;
    look.held = 201;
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
    EXPECT_EQ(BuildLookParameters({"--exclude", "*.tmp"}, "/src/it's", "/dst/"),
              (std::vector<std::string>{"--delete-before", "-a", "-n", "-ii", "--exclude", "*.tmp",
                                        "/src/it's", "/dst/"}));
}

} // namespace
} // namespace quelvano
