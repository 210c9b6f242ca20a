/*
 * Checks the way back, from a job's copy into its source, first through the functions that build
 * rsync's words and read its output and then through a whole RestoreRun with fakes. A run goes in
 * steps: the drive is checked, a look finds what the source holds that is newer or of another
 * type, a preview counts what would change, and then the restore starts, after a question in Ask
 * mode. What the look finds is excluded from both later steps, so a failure at any step must stop
 * the ones after it.
 */
#include "run/restore/Restore.h"

#include "model/SyncModel.h"
#include "run/engine/ItemizedLine.h"
#include "run/restore/RestoreRun.h"
#include "run/seams/DestinationDrives.h"
#include "run/words/RsyncWords.h"
#include "support/FakeStarter.h"
#include "support/FakeSystem.h"
#include "support/RecordingPrompter.h"
#include "support/RunFakes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Words = std::vector<std::string>;

// The copy comes first and the source second. The final slashes make rsync transfer what is inside
// the folders and not create a Docs within Docs.
const RestorePaths kPaths{"/media/copia/Docs/", "/home/ana/Docs/"};

// The words every restore shares, by the filesystem its copy lies on: a drive that keeps no modes or owners
// gives none to the source, and FAT's two-second times are compared with its window.
TEST(RestoreTest, TheRestoreAndItsPreviewShareEveryWordButTheDryRun) {
    // The second name holds a star and a newline. In an exclude the star would match other names,
    // so it is escaped, while the newline goes through as it is. The leading slash ties each
    // pattern to the root of the transfer, so a pastaY deeper down is still restored.
    const Words leftOut{"pastaY", "notas/we*ird\nname"};
    const Words kept{"--exclude", "/.quelvano-disco", "--exclude", "/.quelvano-lixeira/",
                     "--exclude", "/pastaY",          "--exclude", "/notas/we\\*ird\nname"};
    struct Case {
        FilesystemFamily family;
        // The words that depend on the filesystem, which stand between -av and the excludes.
        Words drive;
    } cases[] = {
        {FilesystemFamily::Posix, {"-u", "-O", "--no-perms"}},
        {FilesystemFamily::Exfat, {"-u", "-O", "--no-perms", "--no-owner", "--no-group"}},
        {FilesystemFamily::Fat, {"-u", "-O", "--modify-window=1", "--no-perms", "--no-owner", "--no-group"}},
    };
    for (const Case& c : cases) {
        Words options{"-av"};
        options.insert(options.end(), c.drive.begin(), c.drive.end());
        options.insert(options.end(), kept.begin(), kept.end());
        const JobCommand command =
            BuildRestoreParameters(3, "/usr/bin/rsync", "v", c.family, leftOut, kPaths);
        EXPECT_EQ(command.title, "Restauração - Aguarde (Tarefa3)");
        EXPECT_EQ(command.program, "/usr/bin/rsync");
        EXPECT_EQ(command.options, options);
        EXPECT_EQ(command.source, "/media/copia/Docs/");
        EXPECT_EQ(command.destination, "/home/ana/Docs/");

        // The preview swaps -av for -a -n -i, which is why the copying starts one past the
        // beginning. The two paths follow as plain words, since a preview is one argument list and
        // not a JobCommand.
        Words preview{"-a", "-n", "-i"};
        preview.insert(preview.end(), options.begin() + 1, options.end());
        preview.insert(preview.end(), {"/media/copia/Docs/", "/home/ana/Docs/"});
        EXPECT_EQ(BuildRestorePreviewParameters(c.family, leftOut, kPaths), preview);
    }
}

// The direction is turned round: as a dry run from the source to the copy, -u makes rsync list
// what is not older in the source. --existing skips names the copy lacks, which a restore could
// not overwrite anyway.
TEST(RestoreTest, TheLookGoesFromTheSourceToTheCopyAndOnlyOverWhatBothHold) {
    EXPECT_EQ(BuildRestoreLookParameters(FilesystemFamily::Fat, kPaths),
              (Words{"-a", "-n", "--existing", "-u", "--force", "--out-format=%i %n", "--modify-window=1",
                     "--no-perms", "--no-owner", "--no-group", "--exclude", "/.quelvano-disco", "--exclude",
                     "/.quelvano-lixeira/", "/home/ana/Docs/", "/media/copia/Docs/"}));
}

// What rsync 3.5 printed for a source where a folder became a file (pastaY), a link a real file (lnk), a file
// was rewritten (f.txt, and a name with a newline), a link was pointed elsewhere (lk2) or only touched (lk3),
// a file became a folder with items (dirnow), and another is older than its copy (not listed).
TEST(RestoreTest, TheLookKeepsWhatTheSourceWouldSendAndLeavesOutLinksThatDifferInTimeOnly) {
    // The fields are whether rsync started, its exit code, its output and its error text.
    const CapturedRun run{true, 0,
                          "*deleting   pastaY/a.txt\n"
                          ">f.st...... f.txt\n"
                          "cLc.t...... lk2\n"
                          ".L..t...... lk3\n"
                          ">f+++++++++ lnk\n"
                          ">f+++++++++ pastaY\n"
                          ">f..t...... we*ird\\#012name\n"
                          "cd+++++++++ dirnow/\n"
                          ".d..t...... sub/\n"
                          ".f...p..... modo.txt\n"
                          ".d          ./\n",
                          ""};
    const RestoreLook look = restoreLookOf(run);
    ASSERT_TRUE(look.ran) << look.failure;
    // Names lose their final slash and their escapes. Lines for deletions, for a folder's time
    // alone (sub/) and for modes alone (modo.txt) say nothing about newer content and are passed
    // over.
    EXPECT_EQ(look.kept, (Words{"f.txt", "lk2", "lnk", "pastaY", "we*ird\nname", "dirnow"}));
    // Here lk3 is added. It is excluded from the restore but not reported as something the source
    // keeps, so seven names are left out and six are told to the user.
    EXPECT_EQ(look.leftOut, (Words{"f.txt", "lk2", "lk3", "lnk", "pastaY", "we*ird\nname", "dirnow"}));
}

// A look that could not tell leaves nothing known, and so nothing may be restored; files that vanished
// from the source meanwhile are not there to keep.
TEST(RestoreTest, ALookThatCouldNotTellSaysWhy) {
    struct Case {
        CapturedRun run;
        bool ran;
        std::string failure;
    } cases[] = {
        {{false, 0, "", ""}, false, "rsync não pôde ser iniciado"},
        {{true, 23, ">f+++++++++ a\n", ""}, false, "código 23, transferência parcial por causa de erro"},
        {{true, 24, ">f..t...... a\n", ""}, true, ""},
    };
    for (const Case& c : cases) {
        const RestoreLook look = restoreLookOf(c.run);
        EXPECT_EQ(look.ran, c.ran) << c.run.exitCode;
        EXPECT_EQ(look.failure, c.failure) << c.run.exitCode;
        // With code 23 the name a was printed, yet it must not appear: a partial list would look
        // like a complete one.
        EXPECT_EQ(look.kept, c.ran ? Words{"a"} : Words{}) << c.run.exitCode;
    }
}

// An escape is a backslash, # and exactly three octal digits, so \#01 and \#8x9 stay as they are.
// Each one gives a byte, and \#303\#251 together make one UTF-8 letter. Decoded text is not read
// again: in a\#134#012b the first escape gives a backslash, and the #012 after it stays plain
// text.
TEST(RestoreTest, RsyncsEscapesAreReadBackToTheNamesBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"we*ird\\#012name", "we*ird\nname"},
        {"caf\\#303\\#251.txt", "caf\xc3\xa9.txt"},
        // A backslash that would read as an escape is itself escaped.
        {"a\\#134#012b", "a\\#012b"},
        {"a\\b", "a\\b"},
        {"fim\\#01", "fim\\#01"},
        {"x\\#8x9", "x\\#8x9"},
    };
    for (const auto& [printed, name] : cases)
        EXPECT_EQ(unescapedName(printed), name) << printed;
}

// The row of plus signs marks an item that is new where it lands, so only velho.txt replaces
// something, and the new folder counts among the three items. The number kept comes from the look,
// not from this output. Zero drops that part of the sentence, and one has its own singular
// wording.
TEST(RestoreTest, ThePreviewTellsWhatStaysInTheSourceInTheRightNumber) {
    const CapturedRun run{true, 0, ">f+++++++++ novo.txt\n>f.st...... velho.txt\ncd+++++++++ pasta/\n", ""};
    const std::pair<int, std::string> cases[] = {
        {0, "3 itens seriam restaurados, 1 substituiria arquivos da origem"},
        {1,
         "3 itens seriam restaurados, 1 substituiria arquivos da origem, 1 item da origem é mais novo ou de "
         "outro tipo e fica como está"},
        {3,
         "3 itens seriam restaurados, 1 substituiria arquivos da origem, 3 itens da origem são mais novos ou "
         "de outro tipo e ficam como estão"},
    };
    for (const auto& [kept, text] : cases)
        EXPECT_EQ(restorePreviewText(restorePreviewOf(run, kept)), text);
}

// Gives each test one job, from /home/ana/Docs to /media/copia/, so the copy lies in
// /media/copia/Docs/. Looks and previews wait for the test to answer them, while the restore
// itself ends at once with success.
class RestoreRunTest : public ::testing::Test, protected test::RunFakes {
protected:
    RestoreRunTest()
        : test::RunFakes(PathStyle::Native) {
        model.setRsyncPath("/usr/bin/rsync");
        model.appendJob("/home/ana/Docs", "/media/copia/");
        // Held runs let a test answer the look and the preview one after the other, and see what
        // was asked before each answer.
        outputRunner.hold = true;
        starter.answerAtOnce = ProcessOutcome{true, 0};
    }

    // The drive lookup is added here to the seams that the shared fakes provide.
    RunSeams seamsWithDrives() {
        RunSeams run = seams();
        run.drives = &drives;
        return run;
    }

    // The log without its timestamps.
    Words events() const {
        Words lines;
        for (const std::string& line : model.log().lines()) {
            // Only the text before the first " - " is cut, so the separator stays and the expected
            // lines begin with it.
            const std::size_t dash = line.find(" - ");
            lines.push_back(dash == std::string::npos ? line : line.substr(dash));
        }
        return lines;
    }

    SyncModel model;
    test::FakeDrives drives;
    // Must stay below model and drives: members are built in the order they are declared, and this
    // one is given both. The constructor's body adds the path and the job only afterwards.
    RestoreRun restore{model, seamsWithDrives()};
    // The status handed to each start's callback, in order: 0 for a run that went through, 1 for
    // one refused, failed or cancelled.
    std::vector<int> ends;
};

// Another drive at the copy's place holds someone else's files, and an empty mount point none: neither is
// read back into the source, whatever the mode, and nothing is started.
TEST_F(RestoreRunTest, ARestoreFromAnotherDriveOrAnEmptyMountPointIsRefusedBeforeRsyncRuns) {
    struct Case {
        DriveLook look;
        std::string refusal;
    } cases[] = {
        {{.kind = DriveLook::Kind::Other,
          .expected = "COPIA, exfat",
          .found = "OUTRO, exfat",
          .filesystem = "exfat"},
         "o disco de destino não está presente (esperado: COPIA, exfat; encontrado: OUTRO, exfat); conecte o "
         "disco "
         "esperado e execute de novo"},
        {{.kind = DriveLook::Kind::NoDrive, .expected = "", .found = "/, ext4", .filesystem = "ext4"},
         "nenhum disco está montado em /media/copia e a pasta está vazia; conecte o disco de destino e "
         "execute de "
         "novo (para copiar no disco do sistema, execute pela janela e responda Sim)"},
    };
    // Even a dry run is refused, since a preview against the wrong drive would describe a restore
    // that cannot happen.
    for (const RestoreRun::Mode mode :
         {RestoreRun::Mode::Ask, RestoreRun::Mode::Unasked, RestoreRun::Mode::DryRun})
        for (const Case& c : cases) {
            drives.answer = c.look;
            // Emptied for each case, so that the check below also catches a callback that is
            // called twice.
            ends.clear();
            restore.start(1, std::nullopt, mode, [this](int status) { ends.push_back(status); });
            EXPECT_EQ(ends, std::vector<int>{1});
            EXPECT_EQ(events().back(), " - Restauração da Tarefa1 não executada: " + c.refusal);
        }
    // Checked after all the cases, so one look, start or question in any mode is enough to fail.
    EXPECT_TRUE(outputRunner.checks.empty());
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_TRUE(prompter.questions.empty());
}

// What the look finds in the source is left out of the preview and of the restore alike, with the words of
// the drive the copy lies on.
TEST_F(RestoreRunTest, WhatTheLookFindsIsLeftOutOfThePreviewAndTheRestoreAlike) {
    drives.answer = {.kind = DriveLook::Kind::Known,
                     .expected = "COPIA, exfat",
                     .found = "COPIA, exfat",
                     .filesystem = "exfat"};
    // Unasked goes from the preview straight to the restore, with no question between.
    restore.start(1, std::nullopt, RestoreRun::Mode::Unasked, [this](int status) { ends.push_back(status); });

    ASSERT_EQ(outputRunner.checks.size(), 1u);
    EXPECT_EQ(outputRunner.checks[0].arguments,
              (Words{"-a", "-n", "--existing", "-u", "--force", "--out-format=%i %n", "--no-perms",
                     "--no-owner", "--no-group", "--exclude", "/.quelvano-disco", "--exclude",
                     "/.quelvano-lixeira/", "/home/ana/Docs/", "/media/copia/Docs/"}));
    // The three lines are a file that replaces the copy's folder, a link that replaces another
    // type, and a link that differs in time only. All three names must come back as excludes.
    outputRunner.answerLatest({true, 0, ">f+++++++++ pastaY\ncL+++++++++ lnk\n.L..t...... lk3\n", ""});

    ASSERT_EQ(outputRunner.checks.size(), 2u);
    // Exfat gets the words for modes and owners but no time window. The excludes follow in the
    // order the look printed them.
    const Words drive{"-u",
                      "-O",
                      "--no-perms",
                      "--no-owner",
                      "--no-group",
                      "--exclude",
                      "/.quelvano-disco",
                      "--exclude",
                      "/.quelvano-lixeira/",
                      "--exclude",
                      "/pastaY",
                      "--exclude",
                      "/lnk",
                      "--exclude",
                      "/lk3"};
    Words preview{"-a", "-n", "-i"};
    preview.insert(preview.end(), drive.begin(), drive.end());
    preview.insert(preview.end(), {"/media/copia/Docs/", "/home/ana/Docs/"});
    EXPECT_EQ(outputRunner.checks[1].arguments, preview);
    // Answering the preview is what starts the restore, and the fake starter ends it at once, so
    // the status is already there below.
    outputRunner.answerLatest({true, 0, ">f+++++++++ carta.txt\n", ""});

    ASSERT_EQ(starter.starts.size(), 1u);
    Words options{"-av"};
    options.insert(options.end(), drive.begin(), drive.end());
    EXPECT_EQ(starter.starts[0].job.options, options);
    EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(RestoreRunTest, ThePreviewTellsWhatTheSourceKeepsAndALookThatFailsRestoresNothing) {
    drives.answer = {.kind = DriveLook::Kind::Known,
                     .expected = "COPIA, ext4",
                     .found = "COPIA, ext4",
                     .filesystem = "ext4"};
    restore.start(1, std::nullopt, RestoreRun::Mode::DryRun, [this](int status) { ends.push_back(status); });
    // Both lines count as kept, which gives the 2 items in the text. They are not among the items
    // to restore, because the preview is answered separately.
    outputRunner.answerLatest({true, 0, ">f+++++++++ pastaY\n>f.st...... carta.txt\n", ""});
    outputRunner.answerLatest({true, 0, ">f+++++++++ fotos/praia.jpg\n", ""});
    EXPECT_EQ(events().back(),
              " - Restauração da Tarefa1 (simulação): 1 item seria restaurado, 0 substituiriam "
              "arquivos da origem, 2 itens da origem são mais novos ou de outro tipo e ficam "
              "como estão");

    // The same object starts again once the dry run has ended, and makes a new look instead of
    // using the earlier one.
    restore.start(1, std::nullopt, RestoreRun::Mode::Unasked, [this](int status) { ends.push_back(status); });
    outputRunner.answerLatest(
        {true, 23, "", "rsync: opendir \"/home/ana/Docs/x\" failed: Permission denied (13)\n"});
    EXPECT_EQ(events().back(),
              " - Restauração da Tarefa1 não executada: não foi possível comparar a origem com a "
              "cópia: código 23, transferência parcial por causa de erro");
    // Two checks belong to the dry run and the third is the look that failed.
    EXPECT_EQ(outputRunner.checks.size(), 3u) << "no preview after a look that failed";
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_EQ(ends, (std::vector<int>{0, 1}));
}

// The window asks once, telling what stays, and never offers to replace the source's newer work.
TEST_F(RestoreRunTest, TheWindowAsksOnceAndTellsWhatStaysInTheSource) {
    drives.answer = {.kind = DriveLook::Kind::Known,
                     .expected = "COPIA, ext4",
                     .found = "COPIA, ext4",
                     .filesystem = "ext4"};
    // The refusal comes first, so the single start found at the end can only belong to the yes.
    for (const bool yes : {false, true}) {
        prompter.questions.clear();
        prompter.answerYes = yes;
        restore.start(1, std::nullopt, RestoreRun::Mode::Ask, [this](int status) { ends.push_back(status); });
        // The look prints the folder with a final slash, and the exclude checked below is /pastaY
        // without it.
        outputRunner.answerLatest({true, 0, "cd+++++++++ pastaY/\n", ""});
        outputRunner.answerLatest({true, 0, ">f+++++++++ carta.txt\n>f.st...... notas.txt\n", ""});
        EXPECT_EQ(
            prompter.questions,
            Words{"Restaurar a Tarefa1 de /media/copia/Docs/ em /home/ana/Docs/? 2 itens seriam restaurados, "
                  "1 substituiria arquivos da origem, 1 item da origem é mais novo ou de outro tipo e fica "
                  "como está. Nada será apagado na origem."});
    }
    const Words told = events();
    EXPECT_EQ(std::count(told.begin(), told.end(), " - Restauração da Tarefa1 cancelada: nada foi alterado"),
              1);
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(
        std::count(starter.starts[0].job.options.begin(), starter.starts[0].job.options.end(), "/pastaY"), 1);
    // A cancelled restore reports 1, as a refused one does, and the accepted one reports 0.
    EXPECT_EQ(ends, (std::vector<int>{1, 0}));
}

} // namespace
} // namespace quelvano
