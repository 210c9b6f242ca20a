
/*
 * Checks the command that starts a copy job, both as one quoted text and as separate words.
 * BuildExcludeOptions turns patterns into option words, BuildJobParameters joins them with title,
 * program, verbosity and folders into a JobCommand, and parameterText quotes that into a single
 * string. Some tests compare this string byte for byte; others split it again with
 * cygwin_words::split and expect the original words back. The two kinds complement each other: the
 * first pins the exact spacing and quoting, the second shows that the quoting loses nothing.
 */
#include "run/words/CygwinCommandLine.h"
#include "run/words/RsyncWords.h"
#include "support/CygwinWords.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// "日本*" as UTF-8 bytes: the Windows build compiles its literals to Windows-1252, which lacks it.
constexpr const char* kNihonStar = "\xE6\x97\xA5\xE6\x9C\xAC*";

using Words = std::vector<std::string>;

// Holds no character that needs quoting, so it appears bare after -e in the expected texts, unlike
// the path with a blank or "[...]".
const std::string kRsync = "/cygdrive/C/cygwin/bin/rsync.exe";

// The option words stay raw in the vector and are quoted only by optionsText. Each pattern is
// wrapped in a blank on both sides, which is why two patterns have two blanks between them.
TEST(JobCommandLine, ExclusionOptionsHoldOneQuotedExcludePerPattern) {
    EXPECT_EQ(BuildExcludeOptions({"*.tmp", "~*"}), (Words{"--exclude", "*.tmp", "--exclude", "~*"}));
    EXPECT_EQ(optionsText(BuildExcludeOptions({})), "");
    // An empty pattern must still give a word, hence the ''. Without it, --exclude would take the
    // next word as its pattern.
    EXPECT_EQ(optionsText(BuildExcludeOptions({""})), " --exclude '' ");
    EXPECT_EQ(optionsText(BuildExcludeOptions({"*.tmp", "~*"})), " --exclude '*.tmp'  --exclude '~*' ");
    // Duplicates are kept, in the order given.
    EXPECT_EQ(optionsText(BuildExcludeOptions({"*.tmp", "*.tmp"})), " --exclude '*.tmp'  --exclude '*.tmp' ");
    // A single quote cannot stand inside single quotes, so the word is built of adjoining pieces:
    // an empty '', then 'it', then "'" and then 's', which join to it's.
    EXPECT_EQ(optionsText(BuildExcludeOptions({"it's"})), R"( --exclude '''it'"'"'s' )");
}

// Spacing is part of the expectation: the text starts and ends with a blank, and a quoted exclude
// brings its own trailing blank, so two blanks stand before the source. Without patterns there is
// just one.
TEST(JobCommandLine, BuildsTheParameterTextByteForByte) {
    const struct {
        const char* name;
        // Already built when the table is initialised, so the loop below only compares.
        std::string text;
        const char* expected;
    } cases[] = {
        {"verbose with two patterns",
         parameterText(BuildJobParameters(2, kRsync, verbosityLetter(false),
                                          BuildExcludeOptions({"*.tmp", "~*"}), "/cygdrive/C/Dados",
                                          "/cygdrive/E/Copia/")),
         " -t 'Sincronismo Iniciado - Aguarde (Tarefa2)' -e /cygdrive/C/cygwin/bin/rsync.exe --delete-before "
         "-av --exclude '*.tmp'  --exclude '~*'  '/cygdrive/C/Dados' '/cygdrive/E/Copia/' "},
        {"silent without patterns",
         parameterText(BuildJobParameters(2, kRsync, verbosityLetter(true), BuildExcludeOptions({}),
                                          "/cygdrive/C/Dados", "/cygdrive/E/Copia/")),
         " -t 'Sincronismo Iniciado - Aguarde (Tarefa2)' -e /cygdrive/C/cygwin/bin/rsync.exe --delete-before "
         "-a '/cygdrive/C/Dados' '/cygdrive/E/Copia/' "},
        {"verbose without patterns, row 17",
         parameterText(BuildJobParameters(17, kRsync, verbosityLetter(false), {}, "/a", "/b/")),
         " -t 'Sincronismo Iniciado - Aguarde (Tarefa17)' -e /cygdrive/C/cygwin/bin/rsync.exe "
         "--delete-before "
         "-av '/a' '/b/' "},
        {"empty pattern",
         parameterText(BuildJobParameters(1, kRsync, "v", BuildExcludeOptions({""}), "/a", "/b/")),
         " -t 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e /cygdrive/C/cygwin/bin/rsync.exe --delete-before "
         "-av --exclude ''  '/a' '/b/' "},
        {"unset rsync path", parameterText(BuildJobParameters(1, "[...]", "v", {}, "/a", "/b/")),
         " -t 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e '[...]' --delete-before -av '/a' '/b/' "},
        {"rsync path with a blank",
         parameterText(BuildJobParameters(1, "/cygdrive/C/Program Files/rsync.exe", "v", {}, "/a", "/b/")),
         " -t 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e '/cygdrive/C/Program Files/rsync.exe' "
         "--delete-before "
         "-av '/a' '/b/' "},
        {"quote in the source",
         parameterText(BuildJobParameters(1, kRsync, "v", {}, "/cygdrive/C/it's", "/b/")),
         " -t 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e /cygdrive/C/cygwin/bin/rsync.exe --delete-before "
         R"(-av '''/cygdrive/C/it'"'"'s' '/b/' )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

// What the terminal takes for itself (-t TITLE -e PROGRAM) and what reaches rsync.
TEST(JobCommandLine, RsyncGetsEveryValueWholeAndUnchanged) {
    // The values are picked to hit characters that a shell or the Cygwin start-up code treats
    // specially: quotes, backslashes, drive letters, globs, a leading ~ or @, and line ends. Every
    // one of them has to arrive as plain text.
    const struct {
        const char* name;
        std::string rsync;
        // Chooses between -a and -av through verbosityLetter.
        bool silent;
        Words patterns;
        std::string source;
        std::string destination;
    } cases[] = {
        {"plain",
         kRsync,
         false,
         {"*.exe", "Temporary Internet Files/*", ".~*"},
         "/cygdrive/C/Dados",
         "/cygdrive/E/Copia/"},
        {"silent, empty pattern", kRsync, true, {""}, "/a", "/b/"},
        {"quotes and backslashes",
         "/opt/Program Files/it's rsync",
         false,
         {"it's", "a\\b", "\\", "'", "\"x\""},
         "/home/o'neil/My \"Docs\"",
         "/mnt/back\\up/"},
        {"drive letters and hosts",
         "C:\\cygwin\\bin\\rsync.exe",
         false,
         {"C:\\tmp\\*", "\\\\host\\share\\*"},
         "C:\\Dados",
         "\\\\servidor\\pasta\\"},
        {"globs, tilde and at-file",
         "~/bin/rsync",
         false,
         {"~*", "{a,b}", "[x]", "(y)", "@list"},
         "~/src",
         "@dest/"},
        {"blanks, tabs and line ends", "/usr/bin/rsync", false, {" ", "a\tb", "x\r\ny"}, " lead", "trail /"},
        {"non-ASCII", "/usr/bin/rsync", false, {"*.façade", kNihonStar}, "/dados/ação", "/cópia/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 7 appears in the title, which contains blanks and parentheses and so has to survive
        // the splitting as one word too.
        const JobCommand command = BuildJobParameters(
            7, c.rsync, verbosityLetter(c.silent), BuildExcludeOptions(c.patterns), c.source, c.destination);
        const std::string text = parameterText(command);
        // The first four words belong to the terminal: -t with its title and -e with its program.
        // From index 4 on they are rsync's own arguments, which the last check of the loop relies
        // on.
        Words expected = {"-t",
                          "Sincronismo Iniciado - Aguarde (Tarefa7)",
                          "-e",
                          c.rsync,
                          "--delete-before",
                          c.silent ? "-a" : "-av"};
        // Option and pattern are two separate words, so a pattern that starts with a dash or holds
        // a blank cannot merge with the option.
        for (const std::string& pattern : c.patterns) {
            expected.push_back("--exclude");
            expected.push_back(pattern);
        }
        expected.push_back(c.source);
        expected.push_back(c.destination);
        // Splitting has to undo the quoting exactly; the text is printed on failure because the
        // word list alone does not show where the quoting broke.
        EXPECT_EQ(cygwin_words::split(text), expected) << text;
        // The words themselves, as a starter that takes words gets them.
        EXPECT_EQ(command.title, expected[1]);
        EXPECT_EQ(command.program, expected[3]);
        // Skips -t, the title, -e and the program, so arguments() must begin with --delete-before
        // and end with the destination.
        EXPECT_EQ(command.arguments(), Words(expected.begin() + 4, expected.end()));
    }
}

// What a run adds to the job's usual words (a filesystem's options, a filter, rsync's own log after the
// folders) reaches rsync as unchanged as the rest.
TEST(JobCommandLine, WordsARunAddsReachRsyncUnchanged) {
    // Has both a blank and a single quote, the two characters most likely to tear a path apart.
    const std::string log = "/cygdrive/C/Users/Ana Maria/AppData/Local/Temp/it's.log";
    JobCommand command = BuildJobParameters(
        3, kRsync, "v", {"--exclude", "it's", "--modify-window=1", "--no-perms", "--exclude", "/x\\?y"},
        "/cygdrive/D/", "/cygdrive/E/Copia 'nova'/");
    // Options added after building still land before the folders, behind the excludes that were
    // passed in.
    command.options.insert(command.options.end(), {"--filter", "P /.quelvano-disco"});
    // Trailing words follow the destination. The path is glued to its option by "=", so option and
    // path have to be quoted as one word.
    command.trailing = {"--log-file=" + log, "-M--log-file=" + log, "-M--log-file-format=%i %l %n%L"};
    const std::string text = parameterText(command);
    EXPECT_EQ(cygwin_words::split(text),
              (Words{"-t", "Sincronismo Iniciado - Aguarde (Tarefa3)", "-e", kRsync, "--delete-before", "-av",
                     "--exclude", "it's", "--modify-window=1", "--no-perms", "--exclude", "/x\\?y",
                     "--filter", "P /.quelvano-disco", "/cygdrive/D/", "/cygdrive/E/Copia 'nova'/",
                     "--log-file=" + log, "-M--log-file=" + log, "-M--log-file-format=%i %l %n%L"}))
        << text;
    // The closing blank has to stay when trailing words are present, not just after the folders.
    EXPECT_TRUE(text.ends_with(" ")) << text;
}

} // namespace
} // namespace quelvano
