#include "settings/IniDocument.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quelvano {
namespace {

std::optional<std::string> readAfterParse(const std::string& bytes, const char* section, const char* key) {
    return IniDocument(bytes).read(section, key);
}

TEST(IniDocumentRead, TrimsValuesAndRemovesOnePairOfMatchingQuotes) {
    const struct {
        std::string line;
        std::string value;
    } cases[] = {
        {"key=value", "value"},
        {"key=", ""},
        {"key=  \"quoted\"  ", "quoted"},
        {"key='single'", "single"},
        {"key=\"unbalanced", "\"unbalanced"},
        {"key=\"mixed'", "\"mixed'"},
        {"key=\"\"", ""},
        {"key=\"", "\""},
        {"key=\"\"x\"\"", "\"x\""},
        {"key=\"  \"", "  "},
        {"key=\t a b \t", "a b"},
        {"  key  =  v  ", "v"},
        {"key=a=b", "a=b"},
        {"key=M\xC3\xBAsica", "M\xC3\xBAsica"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readAfterParse("[S]\n" + c.line + "\n", "S", "key"), c.value) << c.line;
        EXPECT_EQ(readAfterParse("[S]\r\n" + c.line + "\r\n", "S", "key"), c.value) << c.line << " (CRLF)";
    }
}

TEST(IniDocumentRead, MissingFileSectionOrKeyReadsAsAbsent) {
    EXPECT_EQ(readAfterParse("", "S", "key"), std::nullopt);
    EXPECT_EQ(readAfterParse("[S]\nother=1\n", "S", "key"), std::nullopt);
    EXPECT_EQ(readAfterParse("[T]\nkey=1\n", "S", "key"), std::nullopt);
    EXPECT_EQ(readAfterParse("[S]\nkey\n", "S", "key"), std::nullopt);
    EXPECT_EQ(readAfterParse("key=before any section\n[S]\n", "S", "key"), std::nullopt);
    EXPECT_EQ(readAfterParse("[S]\n;key=1\n", "S", "key"), std::nullopt);
}

TEST(IniDocumentRead, NamesIgnoreCaseAndTheFirstDuplicateWins) {
    EXPECT_EQ(readAfterParse("[main]\nLastRun=1\n", "MAIN", "lastrun"), "1");
    EXPECT_EQ(readAfterParse("[ S ]\nkey=1\n", "S", "key"), "1");
    EXPECT_EQ(readAfterParse("[S]\nkey=\x1A value\x1A\n", "S", "key"), "value");
    EXPECT_EQ(readAfterParse("[S]\nkey=first\nKEY=second\n", "S", "key"), "first");
    EXPECT_EQ(readAfterParse("[S]\nkey=first\n[s]\nkey=second\n", "S", "key"), "first");
    // Only the first of duplicate sections is searched.
    EXPECT_EQ(readAfterParse("[S]\na=1\n[S]\nkey=second\n", "S", "key"), std::nullopt);
}

TEST(IniDocumentRead, LongValuesAreCut) {
    const std::string digits = [] {
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += "0123456789";
        return text;
    }();
    EXPECT_EQ(readAfterParse("[S]\nkey=" + digits + "\n", "S", "key"), digits.substr(0, 2047));
    EXPECT_EQ(readAfterParse("[S]\nkey=\"" + digits.substr(0, 2047) + "\"\n", "S", "key"),
              digits.substr(0, 2047));

#ifndef _WIN32
    // UTF-8: the cut falls before a character, never through it.
    const std::string a2046(2046, 'a');
    EXPECT_EQ(readAfterParse("[S]\nkey=" + a2046 + "\xC3\xA9" + "tail\n", "S", "key"), a2046);
    const std::string a2044(2044, 'a');
    EXPECT_EQ(readAfterParse("[S]\nkey=" + a2044 + "\xF0\x9F\x98\x80" + "tail\n", "S", "key"), a2044);
    EXPECT_EQ(readAfterParse("[S]\nkey=" + a2044 + "a\xC3\xA9" + "tail\n", "S", "key"), a2044 + "a\xC3\xA9");
#endif
}

TEST(IniDocumentBytes, AnUnchangedDocumentGivesBackItsBytes) {
    const std::string cases[] = {
        "",
        "[S]\nkey=1\n",
        "[S]\r\nkey=1\r\n",
        "[S]\r\nkey=1",
        "[S]\nkey=1\r\nother\n\n  \n",
        "\xEF\xBB\xBF[S]\r\nkey=1\r\n",
        "; comment\nloose line\nk=v\n[S]\n  ; indented comment  \n\n[T]\n",
        "\n\n\n",
        "[S]\nkey=a\rb\n",
        std::string("[S]\nkey=a\0b\n", 12),
    };
    for (const auto& bytes : cases)
        EXPECT_EQ(IniDocument(bytes).bytes(), bytes);
}

TEST(IniDocumentWrite, ReplacesAKeyWhereItStandsInTheFilesSpelling) {
    IniDocument ini("; top\r\n[Main]\r\n; note\r\n  LastRun = old  \r\nrest=1\r\n");
    ini.write("MAIN", "lastrun", "new");
    EXPECT_EQ(ini.bytes(), "; top\r\n[Main]\r\n; note\r\nLastRun=new\r\nrest=1\r\n");
    EXPECT_EQ(ini.read("main", "LASTRUN"), "new");
}

TEST(IniDocumentWrite, AddsKeysAtTheEndOfTheirSectionAndSectionsAtTheEnd) {
    IniDocument ini("[A]\nk=1\n; closing comment\n\n[B]\nx=1\n; last\n");
    ini.write("a", "new", "2");
    ini.write("C", "c", "3");
    ini.write("b", "y", "");
    EXPECT_EQ(ini.bytes(), "[A]\nk=1\n; closing comment\nnew=2\n\n[B]\nx=1\n; last\ny=\n[C]\nc=3\n");
}

TEST(IniDocumentWrite, WritesOnlyIntoTheFirstOfDuplicateSections) {
    IniDocument ini("[S]\na=1\n[S]\nkey=old\n");
    ini.write("S", "key", "new");
    EXPECT_EQ(ini.bytes(), "[S]\na=1\nkey=new\n[S]\nkey=old\n");
}

TEST(IniDocumentWrite, NewLinesTakeTheFilesLineEnds) {
    const struct {
        std::string before;
        std::string newFileLineEnd;
        std::string after;
    } cases[] = {
        {"", "\n", "[S]\nkey=v\n"},
        {"", "\r\n", "[S]\r\nkey=v\r\n"},
        {"[S]\r\nk=1\r\n", "\n", "[S]\r\nk=1\r\nkey=v\r\n"},
        {"[S]\nk=1\n", "\r\n", "[S]\nk=1\nkey=v\n"},
        {"[S]\r\nk=1", "\n", "[S]\r\nk=1\r\nkey=v\r\n"},
        {"[S]", "\n", "[S]\nkey=v\n"},
        {"[S]", "\r\n", "[S]\r\nkey=v\r\n"},
        {"[T]\nk=1", "\r\n", "[T]\nk=1\n[S]\nkey=v\n"},
        // A line that was last before stays without a line end when the new key goes elsewhere.
        {"[S]\nk=1\n[T]\nx=1", "\n", "[S]\nk=1\nkey=v\n[T]\nx=1"},
        {"[S]\nk=1\n  ", "\n", "[S]\nk=1\nkey=v\n  "},
    };
    for (const auto& c : cases) {
        IniDocument ini(c.before, c.newFileLineEnd);
        ini.write("S", "key", "v");
        EXPECT_EQ(ini.bytes(), c.after) << c.before;
    }
}

TEST(IniDocumentWrite, ANewFileUsesThePlatformsLineEnds) {
    IniDocument ini;
    ini.write("S", "key", "v");
    EXPECT_EQ(ini.bytes(), "[S]" + std::string(kPlatformLineEnd) + "key=v" + std::string(kPlatformLineEnd));
}

TEST(IniDocumentWrite, AwkwardValuesReadBackExactly) {
    const struct {
        std::string value;
        std::string stored;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"   ", "\"   \""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"\ttab", "\"\ttab\""},
        {"\"quoted\"", "\"\"quoted\"\""},
        {"'single'", "\"'single'\""},
        {"\"\"", "\"\"\"\""},
        {"''", "\"''\""},
        {"\"", "\""},
        {"\"open", "\"open"},
        {"mixed'", "mixed'"},
        {"\"a'", "\"a'"},
        {"a=b", "a=b"},
        {"[x]", "[x]"},
        {";c", ";c"},
        {"C:\\Program Files\\a b\\", "C:\\Program Files\\a b\\"},
        {"/cygdrive/C/M\xC3\xBAsica/\xE2\x82\xAC", "/cygdrive/C/M\xC3\xBAsica/\xE2\x82\xAC"},
        {"\xFF\x80", "\xFF\x80"},
    };
    for (const auto& c : cases) {
        IniDocument ini("[S]\r\nkey=old\r\n");
        ini.write("S", "key", c.value);
        EXPECT_EQ(ini.bytes(), "[S]\r\nkey=" + c.stored + "\r\n") << c.value;
        EXPECT_EQ(ini.read("S", "key"), c.value);
        EXPECT_EQ(IniDocument(ini.bytes()).read("S", "key"), c.value) << c.value;
    }
}

TEST(IniDocumentWrite, RefusesValuesOneLineCannotHold) {
    const std::string cases[] = {"a\nb", "a\r\nb", "trailing\r", "\n", std::string("a\0b", 3)};
    for (const auto& value : cases) {
        IniDocument ini("[S]\nkey=old\n");
        EXPECT_THROW(ini.write("S", "key", value), IniValueError);
        EXPECT_THROW(ini.write("T", "key", value), IniValueError);
        EXPECT_EQ(ini.bytes(), "[S]\nkey=old\n");
    }
    try {
        IniDocument().write("RSYNC", "excludeexp3", "a\nb");
        FAIL() << "no error";
    } catch (const IniValueError& error) {
        EXPECT_STREQ(error.what(), "the value of excludeexp3 holds a line break");
    }
}

TEST(IniDocument, CountsTheDifferentKeysOfASection) {
    const IniDocument ini("[S]\na=1\nA=2\nb=\n; c\nloose\n[s]\nd=1\n[T]\n");
    EXPECT_EQ(ini.keyCount("s"), 2u);
    EXPECT_EQ(ini.keyCount("T"), 0u);
    EXPECT_EQ(ini.keyCount("U"), 0u);
}

} // namespace
} // namespace quelvano
