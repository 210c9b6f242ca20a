#include "settings/IniDocument.h"

#include "support/Utf16.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace quelvano {
namespace {

using namespace std::string_literals;

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QUELVANO_TEST_DATA) + "/settings/ini/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's byte strings: UTF-8 on Linux, the ANSI code page (1252 under the tests) on Windows.
std::string text([[maybe_unused]] const std::string& utf8, [[maybe_unused]] const std::string& ansi) {
#ifdef _WIN32
    return ansi;
#else
    return utf8;
#endif
}

using test::utf16le;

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

TEST(IniDocumentRead, FilesWithOtherLineEndsOrInUtf16ReadAsWindowsReadsThem) {
    const struct {
        const char* file;
        const char* section;
        std::string key;
        std::optional<std::string> value;
    } cases[] = {
        {"cr-only.ini", "MAIN", "lastrun", "20/01/2015"},
        {"cr-only.ini", "main", "rsyncpath", "/usr/bin/rsync"},
        {"cr-only.ini", "JOBS", "jobsrc1", "/Dados"},
        // A line ends at each CR, LF or CRLF; runs of them are blank lines.
        {"mixed-ends.ini", "MAIN", "lastrun", "a"},
        {"mixed-ends.ini", "MAIN", "rsyncpath", "b"},
        {"mixed-ends.ini", "MAIN", "minttypath", "c"},
        {"mixed-ends.ini", "JOBS", "jobsrc1", "d"},
        {"utf16le.ini", "MAIN", "lastrun", text("\xC3\xA7\xC3\xA3o \xE2\x82\xAC", "\xE7\xE3o \x80")},
        {"utf16le.ini", "MAIN", text("\xC3\xA7", "\xE7"), "cedilha"},
        // Outside the code page: one '?' for each UTF-16 unit, as GetPrivateProfileStringA gives it.
        {"utf16le.ini", "MAIN", "wide", text("\xE4\xB8\xAD\xF0\x9F\x98\x80", "???")},
        {"utf16le.ini", "JOBS", "jobsrc1", text("  C:\\M\xC3\xBAsica  ", "  C:\\M\xFAsica  ")},
        {"utf16be.ini", "MAIN", "lastrun", text("\xC3\xA7", "\xE7")},
        {"utf16le-cr.ini", "MAIN", "lastrun", "1"},
        // A value stops at a NUL, before its quotes are looked at; so do names.
        {"value-with-nul.ini", "MAIN", "lastrun", "ab"},
        {"value-with-nul.ini", "MAIN", "rsync", "x"},
        {"value-with-nul.ini", "MAIN", "rsyncpath", std::nullopt},
        {"value-with-nul.ini", "MAIN", "minttypath", "\"q"},
        {"value-with-nul.ini", "JO", "jobsrc1", "1"},
        {"value-with-nul.ini", "JOBS", "jobsrc1", std::nullopt},
    };
    for (const auto& c : cases) {
        const IniDocument ini(fixture(c.file));
        EXPECT_EQ(ini.read(c.section, c.key), c.value) << c.file << " [" << c.section << "] " << c.key;
    }
}

TEST(IniDocumentRead, TellsTheEncodingByTheByteOrderMark) {
    EXPECT_EQ(IniDocument(fixture("utf16le.ini")).encoding(), IniEncoding::Utf16Le);
    EXPECT_EQ(IniDocument(fixture("utf16be.ini")).encoding(), IniEncoding::Utf16Be);
    EXPECT_EQ(IniDocument(fixture("cr-only.ini")).encoding(), IniEncoding::Bytes);
    EXPECT_EQ(IniDocument("\xEF\xBB\xBF[S]\r\n").encoding(), IniEncoding::Bytes);
    EXPECT_EQ(IniDocument("\xFF").encoding(), IniEncoding::Bytes);
    EXPECT_EQ(IniDocument("\xFE\xFF").encoding(), IniEncoding::Utf16Be);
}

TEST(IniDocumentWrite, WritesIntoFilesWithOtherLineEndsOrInUtf16AsTheyAre) {
    const struct {
        const char* file;
        const char* section;
        const char* key;
        std::string value;
        std::string after;
    } cases[] = {
        {"cr-only.ini", "JOBS", "jobdest1", "/Copia",
         "; saved on a Mac\r[MAIN]\rlastrun=20/01/2015\rrsyncpath=/usr/bin/rsync\r[JOBS]\rjobsrc1=/Dados\r"
         "jobdest1=/Copia\r"},
        {"cr-only.ini", "MAIN", "LASTRUN", "21/01/2015",
         "; saved on a Mac\r[MAIN]\rlastrun=21/01/2015\rrsyncpath=/usr/bin/rsync\r[JOBS]\rjobsrc1=/Dados\r"},
        // New lines take the file's first line end.
        {"mixed-ends.ini", "RSYNC", "excludeexpcount", "0",
         "[MAIN]\r\nlastrun=a\rrsyncpath=b\n\r\rminttypath=c\n\r[JOBS]\r\r\njobsrc1=d\r\n[RSYNC]\r\n"
         "excludeexpcount=0\r\n"},
        {"mixed-ends.ini", "MAIN", "rsyncpath", "e",
         "[MAIN]\r\nlastrun=a\rrsyncpath=e\n\r\rminttypath=c\n\r[JOBS]\r\r\njobsrc1=d"},
        {"utf16le.ini", "MAIN", "lastrun", text("\xC3\xA9 \xE2\x82\xAC", "\xE9 \x80"),
         utf16le(u"[MAIN]\r\nlastrun=\u00e9 \u20ac\r\n\u00e7=cedilha\r\nwide=\u4e2d\U0001F600\r\n[JOBS]\r\n"
                 u"jobsrc1=\"  C:\\M\u00fasica  \"\r\n")},
        {"utf16le.ini", "RSYNC", "excludeexp0", "*.tmp",
         utf16le(u"[MAIN]\r\nlastrun=\u00e7\u00e3o "
                 u"\u20ac\r\n\u00e7=cedilha\r\nwide=\u4e2d\U0001F600\r\n[JOBS]\r\n"
                 u"jobsrc1=\"  C:\\M\u00fasica  \"\r\n[RSYNC]\r\nexcludeexp0=*.tmp\r\n")},
        {"utf16be.ini", "MAIN", "x", " y",
         "\xFE\xFF\0[\0M\0A\0I\0N\0]\0\n\0l\0a\0s\0t\0r\0u\0n\0=\0\xE7\0\n\0x\0=\0\"\0 \0y\0\"\0\n"s},
        {"utf16le-cr.ini", "MAIN", "k", "2", utf16le(u"[MAIN]\rlastrun=1\rk=2\r")},
        {"value-with-nul.ini", "MAIN", "rsync", "y",
         "[MAIN]\r\nlastrun=ab\0cd\r\nrsync=y\r\nminttypath=\"q\0\"\r\n[JO\0BS]\r\njobsrc1=1\r\n"s},
    };
    for (const auto& c : cases) {
        IniDocument ini(fixture(c.file));
        ini.write(c.section, c.key, c.value);
        EXPECT_EQ(ini.bytes(), c.after) << c.file << " [" << c.section << "] " << c.key;
        EXPECT_EQ(IniDocument(ini.bytes()).read(c.section, c.key), c.value) << c.file;
    }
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
        "[S]\rkey=1\r\r\n\n\r",
        "\xFF\xFE",
        "\xFE\xFF",
        utf16le(u"[S]\r\nkey=\u00e7\U0001F600\r\n"),
        // A lone surrogate, a character outside the code page and a last odd byte stay as they were.
        utf16le(u"[S]\rkey=\xD800\u4e2d\n") + "A",
        // "[S]\r\nk=" and a NUL character, in UTF-16 LE.
        std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\0\0", 18),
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
        // The profile functions trim these too: vertical tab, form feed and Ctrl-Z.
        {"\fx", "\"\fx\""},
        {"x\v", "\"x\v\""},
        {"x\x1A", "\"x\x1A\""},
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
