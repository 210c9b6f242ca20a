/*
 * Checks how the captured output of an rsync dry run becomes a verdict on a copy job. Literal
 * CapturedRun values go through judgeCheck, and the verdict is then read by verdictLine,
 * verdictDetails or itemsLeft, so no process is started. The line is a short summary, the details
 * keep the full text, and itemsLeft gives a count or no answer at all. The Portuguese strings are
 * compared whole, so a change of wording or punctuation fails here.
 */
#include "run/engine/JobCheck.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Lines = std::vector<std::string>;

TEST(JobCheck, TheDryRunDecidesTheJobsLine) {
    // The cases fix what wins when signs disagree: a run that never started is reported as such
    // although its code is 0, and a nonzero code outranks the listing. With code 11 and one listed
    // file, the line names the code and leaves the file out.
    const struct {
        const char* name;
        // In order: whether rsync started, its exit code, its normal output and its error output.
        CapturedRun run;
        const char* line;
    } cases[] = {
        {"nothing listed", {true, 0, "", ""}, " - Tarefa2 conferida"},
        {"only attributes and rsync's own chatter",
         {true, 0,
          "sending incremental file list\n.d..t...... Fotos/\n.f...p..... Fotos/a.jpg\n\nsent 120 bytes  "
          "received 17 "
          "bytes\ntotal size is 5  speedup is 0.04 (DRY RUN)\n",
          ""},
         " - Tarefa2 conferida"},
        // Chatter that starts with a pending item's letter: only the flags and the blank after them count.
        {"chatter that starts like an item",
         {true, 0, "created directory /media/copia\ncannot delete non-empty directory: x\n", ""},
         " - Tarefa2 conferida"},
        {"one file to send",
         {true, 0, ">f+++++++++ Fotos/a.jpg\n", ""},
         " - Tarefa2 com problema: 1 item pendente (Fotos/a.jpg)"},
        {"more than three, in the order rsync gave them",
         {true, 0,
          "*deleting   Fotos/velho.txt\ncd+++++++++ Fotos/novo/\n>f.st...... Fotos/b c.jpg\ncL+++++++++ "
          "Fotos/l -> "
          "alvo\nhf+++++++++ Fotos/h => Fotos/b c.jpg\n",
          ""},
         " - Tarefa2 com problema: 5 itens pendentes (Fotos/velho.txt, Fotos/novo/, Fotos/b c.jpg, …)"},
        {"line ends of a Windows console",
         {true, 0, ">f+++++++++ a.txt\r\n", ""},
         " - Tarefa2 com problema: 1 item pendente (a.txt)"},
        {"rsync's error, with its first line",
         {true, 23, "",
          "rsync: [sender] link_stat \"/origem\" failed: No such file or directory (2)\nrsync error: some "
          "files/attrs "
          "were not transferred (code 23)\n"},
         " - Tarefa2 com problema: código 23, transferência parcial por causa de erro: rsync: [sender] "
         "link_stat "
         "\"/origem\" failed: No such file or directory (2)"},
        {"an error says more than the items listed before it",
         {true, 11, ">f+++++++++ a.txt\n", ""},
         " - Tarefa2 com problema: código 11, erro de entrada e saída em arquivo"},
        {"a code rsync does not document",
         {true, 99, "", ""},
         " - Tarefa2 com problema: código 99, erro desconhecido"},
        {"killed", {true, -1, "", ""}, " - Tarefa2 com problema: código -1, o rsync foi interrompido"},
        {"rsync missing",
         {false, 0, "", ""},
         " - Tarefa2 com problema: o rsync não pôde ser iniciado para conferir a cópia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 2 is the row number, which comes back as "Tarefa2" in the text.
        EXPECT_EQ(verdictLine(2, judgeCheck(c.run)), c.line);
    }
}

TEST(JobCheck, TheDetailsHoldEveryItemAndErrorLineInFull) {
    std::string output;
    // Five items exceed the three names that the one-line verdict shows, so a list shortened
    // before it reaches the details would fail here.
    for (int i = 0; i < 5; ++i)
        output += ">f+++++++++ pasta/arquivo " + std::to_string(i) + ".txt\n";
    const CheckVerdict verdict = judgeCheck({true, 23, output, "rsync: primeiro\nrsync error: segundo\n"});
    // Items come before error lines and keep their flags. The doubled "rsync: rsync:" is the label
    // of the details followed by the prefix rsync itself printed.
    EXPECT_EQ(verdictDetails(verdict),
              (Lines{"    pendente: >f+++++++++ pasta/arquivo 0.txt",
                     "    pendente: >f+++++++++ pasta/arquivo 1.txt",
                     "    pendente: >f+++++++++ pasta/arquivo 2.txt",
                     "    pendente: >f+++++++++ pasta/arquivo 3.txt",
                     "    pendente: >f+++++++++ pasta/arquivo 4.txt", "    rsync: rsync: primeiro",
                     "    rsync: rsync error: segundo"}));
    EXPECT_TRUE(verdictDetails(judgeCheck({true, 0, "", ""})).empty());
}

// After a failed job, what the dry run still finds to do is what the job did not copy.
TEST(JobCheck, TheItemsLeftAfterAFailedJobAreThoseStillPending) {
    // Folders count as items too: three files and the new folder d/ make 4.
    const struct {
        const char* name;
        CapturedRun run;
        // Empty means unknown, which must stay apart from 0. A dry run that ended with 23 and
        // listed nothing proves nothing about what is left, while one that ended with 0 and listed
        // only times proves that nothing is.
        std::optional<std::size_t> left;
    } cases[] = {
        {"four files", {true, 0, ">f+++++++++ a\n>f+++++++++ b\n>f+++++++++ c\ncd+++++++++ d/\n", ""}, 4},
        {"only times left", {true, 0, ".f..t...... a\n", ""}, 0},
        {"pending items of a dry run that failed too", {true, 23, ">f+++++++++ a\n", "rsync: x (13)\n"}, 1},
        {"a dry run that failed and listed nothing", {true, 23, "", "rsync: x (13)\n"}, std::nullopt},
        {"no dry run at all", {false, 0, "", ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(itemsLeft(judgeCheck(c.run)), c.left);
    }
}

} // namespace
} // namespace quelvano
