/*
 * Checks the splitting and quoting of command lines by the rules of Cygwin's runtime. Fixed tables
 * pin down each rule, and the program's splitter is run beside a separate one kept for the tests.
 * Quoting is then checked against exact text, and by quoting random values and splitting them
 * again with both splitters. The second splitter matters because a mistake shared by the program's
 * own quoting and splitting would cancel out unseen.
 */
#include "run/words/CygwinCommandLine.h"

#include "support/CygwinWords.h"

#include <gtest/gtest.h>
#include <random>

namespace quelvano {
namespace {

using Words = std::vector<std::string>;

// Backslashes depend on how the word begins and whether it holds quotes. With no quotes, a\b stays
// whole; a quote anywhere in the word drops a backslash outside the quotes, so a\b'c' gives abc.
// Inside single quotes a doubled backslash becomes one, unless the word starts as a Windows path:
// 'C:\dir\' and '\\host\share\' keep every backslash. An empty pair of quotes in front hides the
// drive, so ''C:\a is read by the ordinary rules and gives C:a.
TEST(CygwinCommandLine, SplitsTextIntoWordsAsTheRuntimeDoes) {
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        {R"(x '' y)", {"x", "", "y"}},
        {R"('it'"'"'s')", {"it's"}},
        {R"('it'\''s')", {"its"}},
        {R"('it\'s here')", {"it's", "here"}},
        {R"("a""b")", {"a\"b"}},
        {R"(a\b)", {"a\\b"}},
        {R"(a\b'c')", {"abc"}},
        {R"('a\b')", {"a\\b"}},
        {R"('a\\b')", {"a\\b"}},
        {R"('C:\dir\')", {"C:\\dir\\"}},
        {R"('/tmp/a\\')", {"/tmp/a\\"}},
        {R"(--exclude='*.tmp')", {"--exclude=*.tmp"}},
        {"", {}},
        {" \t\r\n ", {}},
        {"  a\t\tb \r\n c  ", {"a", "b", "c"}},
        {R"("")", {""}},
        {R"('a b'"c d"e)", {"a bc de"}},
        {R"("say \"hi\" \\ now")", {R"(say "hi" \ now)"}},
        {R"('a"b' "it's")", {"a\"b", "it's"}},
        {"'open to the end", {"open to the end"}},
        {R"(C:\a'\\b')", {R"(C:\a\\b)"}},
        {R"('\\host\share\')", {R"(\\host\share\)"}},
        {R"(''C:\a)", {"C:a"}},
        {"*.tmp ~user {a,b} @list", {"*.tmp", "~user", "{a,b}", "@list"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitCommandLine(c.text), c.words);
        // The tests' own splitter, which judges the quoting below, reads the runtime's rules alike.
        EXPECT_EQ(cygwin_words::split(c.text), c.words) << "the tests' own splitter";
    }
}

TEST(CygwinCommandLine, QuotesPlainValuesInSingleQuotesAndEscapesTheRest) {
    const struct {
        const char* value;
        const char* quoted;
    } cases[] = {
        {"", "''"},
        {"/cygdrive/C/Dados", "'/cygdrive/C/Dados'"},
        {"Temporary Internet Files/*", "'Temporary Internet Files/*'"},
        {"~*", "'~*'"},
        {"say \"hi\"", "'say \"hi\"'"},
        {"it's", R"('''it'"'"'s')"},
        {R"(C:\dir\)", R"('''C:\\dir\\')"},
        {R"(\\host\share)", R"('''\\\\host\\share')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(quoteValue(c.value), c.quoted);
    }
}

// An empty word must still be written as a pair of quotes, or it would vanish between the blanks
// and shift the words after it.
TEST(CygwinCommandLine, WordsAreEachQuotedWithOneBlankBetween) {
    EXPECT_EQ(quotedWords({}), "");
    EXPECT_EQ(quotedWords({"--delete-before", "", "a b", "it's"}),
              R"('--delete-before' '' 'a b' '''it'"'"'s')");
}

// A bare path goes through the splitter without quotes, so blanks, quotes, backslashes and pattern
// characters rule it out, as does a leading ~ or @. An empty path would leave no word at all.
TEST(CygwinCommandLine, OnlyHarmlessProgramPathsStandBare) {
    EXPECT_TRUE(canStandBare("/cygdrive/C/cygwin/bin/rsync.exe"));
    EXPECT_TRUE(canStandBare("/usr/bin/rsync"));
    for (const char* path :
         {"", "[...]", "/cygdrive/C/Program Files/rsync.exe", "C:\\cygwin\\rsync.exe", "~/bin/rsync", "@list",
          "/opt/a(b)/rsync", "/opt/it's/rsync", "/opt/a\tb", "/a*b", "/a?b", "/a{b}", "/a]b", "/a\"b"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(canStandBare(path));
    }
}

// "日本" as UTF-8 bytes: the Windows build compiles its literals to Windows-1252, which lacks it.
constexpr const char* kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";

std::string randomValue(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        "a",    "Z",  "0",    " ", "  ", "\t", "\n", "\r", "'", "''",   "\"",
        "\"\"", "\\", "\\\\", "*", "?",  "[",  "]",  "~",  "{", "}",    "(",
        ")",    "@",  "$",    ":", "/",  "-",  "=",  "é",  "ç", kNihon, "\xF0\x9F\x93\x81"};
    // The opening decides how backslashes are read, so drive and host openings are drawn on
    // purpose. Three of the ten entries are empty, which leaves some values to start with any
    // piece, or to be empty when no piece follows.
    static const std::vector<std::string> starts = {"",           "",  "",  "C:", "c:\\",
                                                    "\\\\host\\", "~", "@", "'",  "\""};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<std::size_t> pickStart(0, starts.size() - 1);
    std::uniform_int_distribution<int> length(0, 16);
    std::string value = starts[pickStart(random)];
    for (int n = length(random); n > 0; --n)
        value += pieces[pick(random)];
    return value;
}

// The runtime's reading, by the tests' own splitter, gives every value back; so does the program's.
TEST(CygwinCommandLine, SplittingUndoesQuotingForRandomValues) {
    // A fixed seed makes a failing round come back when the same build runs again.
    std::mt19937 random(20150120);
    std::uniform_int_distribution<int> count(1, 5);
    const std::vector<std::string> separators = {" ", "  ", "\t", " \r\n "};
    std::uniform_int_distribution<std::size_t> pickSeparator(0, separators.size() - 1);
    for (int round = 0; round < 4000; ++round) {
        Words values;
        // Separators also stand before the first value and after the last, so blanks at both ends
        // must add no empty words.
        std::string text = separators[pickSeparator(random)];
        for (int n = count(random); n > 0; --n) {
            values.push_back(randomValue(random));
            text += quoteValue(values.back()) + separators[pickSeparator(random)];
        }
        ASSERT_EQ(cygwin_words::split(text), values) << "text: " << text;
        ASSERT_EQ(splitCommandLine(text), values) << "text: " << text;
    }
}

} // namespace
} // namespace quelvano
