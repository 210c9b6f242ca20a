/*
 * Checks the preview that tells the user what a job would copy and delete. previewFromItemized
 * sorts the lines of a dry run into two lists, previewOfCheck adds the outcome of the run, and
 * previewSummary and previewText turn the result into words. runPreview ties these together: it
 * runs the check through an output runner, here a fake that gives set answers and records its
 * calls, and hands the finished preview to a callback. When the dry run finds nothing to do, it
 * also asks the program for its version before believing that.
 */
#include "run/engine/JobPreview.h"

#include "support/FakeSystem.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Lines = std::vector<std::string>;

// The first characters decide: a transfer, a creation or a hard link is a copy, "*deleting" is a
// deletion, and a leading dot changes attributes at most. Names are kept as rsync printed them,
// with blanks, a folder's closing slash and a link's arrow.
TEST(JobPreview, EachItemizedLineIsACopyADeletionOrNothing) {
    const struct {
        const char* line;
        Lines copies;
        Lines deletions;
    } cases[] = {
        {">f+++++++++ Fotos/a.jpg", {"Fotos/a.jpg"}, {}},
        {">f.st...... Fotos/b c.jpg", {"Fotos/b c.jpg"}, {}},
        {"<f+++++++++ enviado.txt", {"enviado.txt"}, {}},
        {"cd+++++++++ Fotos/novo/", {"Fotos/novo/"}, {}},
        {"cL+++++++++ Fotos/l -> alvo", {"Fotos/l -> alvo"}, {}},
        {"hf+++++++++ Fotos/h => Fotos/a.jpg", {"Fotos/h => Fotos/a.jpg"}, {}},
        {"cS+++++++++ fila", {"fila"}, {}},
        {"*deleting   velho.txt", {}, {"velho.txt"}},
        {"*deleting   pasta velha/", {}, {"pasta velha/"}},
        // Attributes only: the data is there already.
        {".d..t...... Fotos/", {}, {}},
        {".f...p..... Fotos/a.jpg", {}, {}},
        {".L..t...... Fotos/l -> alvo", {}, {}},
        // rsync's own chatter.
        {"sending incremental file list", {}, {}},
        {"total size is 5  speedup is 0.04 (DRY RUN)", {}, {}},
        {"created directory /media/copia", {}, {}},
        {"cannot delete non-empty directory: x", {}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The added line end turns the empty case into a blank line, which must not become an item
        // with an empty name.
        const JobPreview preview = previewFromItemized(std::string(c.line) + "\n");
        // Text alone gives a Ready preview, even if no line in it is an item, because failure is
        // known only from the run's exit code.
        EXPECT_EQ(preview.kind, JobPreview::Kind::Ready);
        EXPECT_EQ(preview.copies, c.copies);
        EXPECT_EQ(preview.deletions, c.deletions);
    }
}

// The input mixes both kinds and uses CRLF line ends, so a carriage return left on a name would
// show up in the texts. Neither list is sorted: z.txt stays before a.txt.
TEST(JobPreview, DeletionsComeFirstEachListInRsyncsOrder) {
    const JobPreview preview = previewFromItemized("cd+++++++++ Novos/\r\n"
                                                   ">f+++++++++ Novos/b.txt\r\n"
                                                   "*deleting   z.txt\r\n"
                                                   ".d..t...... ./\r\n"
                                                   ">f+++++++++ Novos/a.txt\r\n"
                                                   "*deleting   a.txt\r\n");
    // The "./" line changes only a time and is missing from both counts, which leaves three copies
    // and two deletions out of six lines.
    EXPECT_EQ(previewText(preview),
              (Lines{"3 itens seriam copiados e 2 itens seriam apagados", "apagar: z.txt", "apagar: a.txt",
                     "copiar: Novos/", "copiar: Novos/b.txt", "copiar: Novos/a.txt"}));
}

// Noun and verb change together with the count, and zero takes the plural. Copies and deletions
// are put into words separately, so "1 item" can stand beside "0 itens".
TEST(JobPreview, TheSummaryCountsInTheRightNumberOrSaysWhyNothingCouldBeTold) {
    const struct {
        const char* name;
        CapturedRun run;
        const char* summary;
    } cases[] = {
        {"nothing to do",
         {true, 0, ".d..t...... ./\n", ""},
         "0 itens seriam copiados e 0 itens seriam apagados"},
        {"one of each",
         {true, 0, "*deleting   a\n>f+++++++++ b\n", ""},
         "1 item seria copiado e 1 item seria apagado"},
        {"rsync's error",
         {true, 23, "", "rsync: link_stat \"/origem\" failed\n"},
         "não foi possível simular: código 23, transferência parcial por causa de erro"},
        {"rsync missing", {false, 0, "", ""}, "não foi possível simular: o rsync não pôde ser iniciado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The summary of a failure stops at the meaning of the code; rsync's own error line is
        // left to previewText.
        EXPECT_EQ(previewSummary(previewOfCheck(c.run)), c.summary);
    }
}

TEST(JobPreview, AFailedDryRunShowsWhatItListedAndRsyncsErrors) {
    // rsync may list items and still end with an error, so the partial list has to survive the
    // failure.
    const JobPreview preview =
        previewOfCheck({true, 23, ">f+++++++++ lido.txt\n",
                        "rsync: send_files failed to open \"x\": Permission denied (13)\n"});
    EXPECT_EQ(preview.kind, JobPreview::Kind::Failed);
    // The reason takes the place of the counts on the first line, so a partial list is not
    // mistaken for a full one. The items follow, and the error lines come last.
    EXPECT_EQ(
        previewText(preview),
        (Lines{"não foi possível simular: código 23, transferência parcial por causa de erro",
               "copiar: lido.txt", "rsync: rsync: send_files failed to open \"x\": Permission denied (13)"}));
}

TEST(JobPreview, RunsTheJobsOwnCheckAndTellsItsPreview) {
    test::FakeOutputRunner outputRunner;
    // One deletion is enough to make the result credible, so this test needs no version answer.
    outputRunner.answer = {true, 0, "*deleting   velho.txt\n", ""};
    std::vector<JobPreview> told;
    // The callback is the only way the preview comes back; collecting into a vector also shows how
    // often it is called.
    runPreview(outputRunner, "/cygdrive/C/cygwin/bin/rsync.exe", {"--exclude", "*.tmp"},
               Job{"Tarefa1", "/cygdrive/C/Dados", "/cygdrive/E/Copia/"}, PathStyle::Cygwin,
               [&told](JobPreview preview) { told.push_back(std::move(preview)); });
    ASSERT_EQ(outputRunner.checks.size(), 1u);
    // The program is started by Windows and needs a drive path, so /cygdrive/C becomes C:. The
    // folders in the arguments below are read by rsync itself and keep their Cygwin form.
    EXPECT_EQ(outputRunner.checks[0].program, "C:/cygwin/bin/rsync.exe");
    // A single -i is enough here, since the preview has no use for unchanged items. The job's own
    // excludes must be present, or the preview would show files that the job skips.
    EXPECT_EQ(outputRunner.checks[0].arguments, (Lines{"--delete-before", "-a", "-n", "-i", "--exclude",
                                                       "*.tmp", "/cygdrive/C/Dados", "/cygdrive/E/Copia/"}));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].deletions, Lines{"velho.txt"});
}

// A dry run that found nothing to do is what a program that prints nothing and ends well gives too.
TEST(JobPreview, NothingToDoIsOnlyBelievedOfRsync) {
    const struct {
        const char* name;
        // What the dry run prints; it always ends with code 0 in these cases, so only the listing
        // and the version answer vary.
        std::string listed;
        CapturedRun version;
        const char* summary;
        // The version is asked for when neither a copy nor a deletion was listed. A list with only
        // attribute changes counts as nothing to do and is asked about as well.
        std::size_t versionAsks;
    } cases[] = {
        {"/bin/true",
         "",
         {true, 0, "", ""},
         "não foi possível simular: o programa em /cygdrive/C/cygwin/bin/rsync.exe não é o rsync",
         1},
        {"rsync with nothing to do",
         "",
         {true, 0, test::kRsyncVersion, ""},
         "0 itens seriam copiados e 0 itens seriam apagados",
         1},
        {"rsync that lists only attributes",
         ".d..t...... ./\n",
         {true, 0, test::kRsyncVersion, ""},
         "0 itens seriam copiados e 0 itens seriam apagados",
         1},
        {"a list of items needs no proof",
         ">f+++++++++ a\n",
         {true, 0, "", ""},
         "1 item seria copiado e 0 itens seriam apagados",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case, as its recorded calls would otherwise add up over the loop.
        test::FakeOutputRunner outputRunner;
        outputRunner.answer = {true, 0, c.listed, ""};
        outputRunner.version = c.version;
        std::vector<JobPreview> told;
        runPreview(outputRunner, "/cygdrive/C/cygwin/bin/rsync.exe", {},
                   Job{"Tarefa1", "/cygdrive/C/Dados", "/cygdrive/E/Copia/"}, PathStyle::Cygwin,
                   [&told](JobPreview preview) { told.push_back(std::move(preview)); });
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(previewSummary(told[0]), c.summary);
        // Lines(n, text) builds n copies of the text, so 0 expects no question at all and 1
        // expects exactly one, put to the same converted path that is started.
        EXPECT_EQ(outputRunner.versionAsks, Lines(c.versionAsks, "C:/cygwin/bin/rsync.exe"));
    }
}

} // namespace
} // namespace quelvano
