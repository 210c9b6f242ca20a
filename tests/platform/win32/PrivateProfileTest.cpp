// Our INI store against the Windows private-profile functions, each working on its own copy of a file.
//
// Where the two differ on purpose:
// - a value that reading would change (blanks at either end, or wrapped in matching quotes) is written
//   inside double quotes, so it reads back unchanged; the functions are given the same quoted text;
// - lines the store did not write (comments, blank lines, LF or CR line ends, text after a NUL) are kept
//   byte for byte, where the functions trim them, drop blank lines and write CRLF; only the values read
//   are compared for such files.
//
// What the functions do with such files, and the store with them:
// - a line ends at each CR, LF or CRLF, so files with CR-only or mixed line ends read as any other;
// - names and values stop at a NUL;
// - a file that starts with FF FE is UTF-16 LE (FE FF: UTF-16 BE); the A functions give its text in the
//   ANSI code page (a character the code page lacks becomes its nearest letter, such as A for U+0100, or
//   '?' for each UTF-16 unit), and a write keeps the file in UTF-16 with its byte-order mark.
#include "WindowsTestSupport.h"
#include "model/SyncModel.h"
#include "platform/win32/WinSettingsFile.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"
#include "support/RecordingPrompter.h"
#include "support/Utf16.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

namespace quelvano {
namespace {

using namespace std::string_literals;
using namespace wintest;

constexpr const char* kAbsent = "\x7f(absent)\x7f";

std::optional<std::string> profileRead(const std::string& path, const std::string& section,
                                       const std::string& key) {
    // A buffer of 2048 bytes holds at most 2047 characters, the longest value the program reads.
    char value[2048];
    GetPrivateProfileStringA(section.c_str(), key.c_str(), kAbsent, value, sizeof value, path.c_str());
    if (std::string(value) == kAbsent)
        return std::nullopt;
    return std::string(value);
}

using test::utf16le;

std::optional<std::string> storeRead(const std::string& path, const std::string& section,
                                     const std::string& key) {
    return IniDocument(readFile(path).value_or("")).read(section, key);
}

// One file written through our store, one through WritePrivateProfileStringA.
class ProfilePair {
public:
    ProfilePair(const ScratchFolder& folder, const std::string& name, const std::string& initial = {})
        : m_ours(folder.file(name + "-ours.ini"))
        , m_theirs(folder.file(name + "-theirs.ini")) {
        if (!initial.empty()) {
            writeFile(m_ours, initial);
            writeFile(m_theirs, initial);
        }
    }

    void write(const std::string& section, const std::string& key, const std::string& value) {
        IniDocument ini(readFile(m_ours).value_or(""));
        ini.write(section, key, value);
        writeFile(m_ours, ini.bytes());
        WritePrivateProfileStringA(section.c_str(), key.c_str(), IniDocument::encodeValue(value).c_str(),
                                   m_theirs.c_str());
    }

    std::string ourBytes() const { return readFile(m_ours).value_or(""); }
    std::string theirBytes() const { return readFile(m_theirs).value_or(""); }
    const std::string& ours() const { return m_ours; }
    const std::string& theirs() const { return m_theirs; }

private:
    std::string m_ours;
    std::string m_theirs;
};

TEST(PrivateProfile, AFreshSaveOfTheExampleHasTheFunctionsBytes) {
    ScratchFolder folder("profile-example");
    SyncModel model;
    model.appendJob("/cygdrive/C/Dados", "/cygdrive/E/Copia/");
    model.setPatterns({"*.tmp", "~*"});
    model.setRsyncPath("/cygdrive/C/cygwin/bin/rsync.exe");
    model.setTerminalPath("C:\\cygwin\\bin\\mintty.exe");
    WinSettingsFile ours(folder.file("ours.ini"));
    SaveSettings(model, ours, "20/01/2015");

    // The functions, called in the order the save writes the keys.
    const std::string theirs = folder.file("theirs.ini");
    auto put = [&](const char* section, const std::string& key, const std::string& value) {
        ASSERT_TRUE(WritePrivateProfileStringA(section, key.c_str(), value.c_str(), theirs.c_str()));
    };
    put("MAIN", "lastrun", "20/01/2015");
    put("JOBS", "jobscount", "1");
    put("JOBS", "jobsrc1", "/cygdrive/C/Dados");
    put("JOBS", "jobdest1", "/cygdrive/E/Copia/");
    for (int k = 2; k <= 20; ++k) {
        put("JOBS", "jobsrc" + std::to_string(k), "");
        put("JOBS", "jobdest" + std::to_string(k), "");
    }
    put("RSYNC", "excludeexpcount", "2");
    put("RSYNC", "excludeexp0", "*.tmp");
    put("RSYNC", "excludeexp1", "~*");
    put("MAIN", "rsyncpath", "/cygdrive/C/cygwin/bin/rsync.exe");
    put("MAIN", "minttypath", "C:\\cygwin\\bin\\mintty.exe");

    std::string expected = "[MAIN]\r\nlastrun=20/01/2015\r\nrsyncpath=/cygdrive/C/cygwin/bin/rsync.exe\r\n"
                           "minttypath=C:\\cygwin\\bin\\mintty.exe\r\n[JOBS]\r\njobscount=1\r\n"
                           "jobsrc1=/cygdrive/C/Dados\r\njobdest1=/cygdrive/E/Copia/\r\n";
    for (int k = 2; k <= 20; ++k)
        expected += "jobsrc" + std::to_string(k) + "=\r\njobdest" + std::to_string(k) + "=\r\n";
    expected += "[RSYNC]\r\nexcludeexpcount=2\r\nexcludeexp0=*.tmp\r\nexcludeexp1=~*\r\n";

    EXPECT_EQ(readFile(theirs), expected);
    EXPECT_EQ(ours.read().bytes, expected);

    // And the file the functions wrote loads as the model that was saved.
    SyncModel loaded;
    test::RecordingPrompter prompter;
    WinSettingsFile theirFile(theirs);
    LoadSettings(loaded, theirFile, prompter);
    EXPECT_TRUE(prompter.messages.empty());
    ASSERT_EQ(loaded.jobs().jobRowCount(), 1);
    EXPECT_EQ(loaded.jobs().job(1).source, "/cygdrive/C/Dados");
    EXPECT_EQ(loaded.jobs().job(1).destination, "/cygdrive/E/Copia/");
    EXPECT_EQ(loaded.patterns(), (std::vector<std::string>{"*.tmp", "~*"}));
    EXPECT_EQ(loaded.rsyncPath(), "/cygdrive/C/cygwin/bin/rsync.exe");
    EXPECT_EQ(loaded.terminalPath(), "C:\\cygwin\\bin\\mintty.exe");
}

const std::vector<std::string> kSections = {"MAIN", "main", "Main", "JOBS", "jobs", "RSYNC", "Outra Secao"};
const std::vector<std::string> kKeys = {"lastrun",     "LastRun",     "LASTRUN", "jobsrc1",    "JobSrc1",
                                        "excludeexp0", "ExcludeExp0", "x",       "minha chave"};

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string randomValue(std::mt19937& random) {
    static const std::vector<std::string> kAwkward = {"",
                                                      " ",
                                                      "   ",
                                                      "\t",
                                                      "\"quoted\"",
                                                      "'single'",
                                                      "\"unbalanced",
                                                      "''",
                                                      "\"\"",
                                                      "  lead",
                                                      "trail  ",
                                                      " \"both\" ",
                                                      "a=b",
                                                      ";not a comment",
                                                      "[JOBS]",
                                                      "C:\\cygwin\\bin\\mintty.exe",
                                                      "/cygdrive/E/Copia/",
                                                      "Temporary Internet Files/*",
                                                      "\xE7\xE3o \xE9",
                                                      "'\"",
                                                      std::string(3000, 'v') + "end"};
    static const std::string kLetters = " \t\"'=;[]\\#*~xyzXYZ019\xE7\xE3\xE9\xA0\x1A\v\f";
    if (std::uniform_int_distribution<int>(0, 2)(random) == 0)
        return kAwkward[std::uniform_int_distribution<std::size_t>(0, kAwkward.size() - 1)(random)];
    std::string value(std::uniform_int_distribution<std::size_t>(0, 12)(random), ' ');
    for (char& c : value)
        c = kLetters[std::uniform_int_distribution<std::size_t>(0, kLetters.size() - 1)(random)];
    return value;
}

// Every name of the pool reads the same through both, and as the last value written under it.
void expectSameReads(const std::string& ours, const std::string& theirs,
                     const std::map<std::pair<std::string, std::string>, std::string>* written) {
    for (const std::string& section : kSections) {
        for (const std::string& key : kKeys) {
            SCOPED_TRACE(testing::Message() << '[' << section << "] " << key);
            const std::optional<std::string> ourValue = storeRead(ours, section, key);
            EXPECT_EQ(ourValue, profileRead(theirs, section, key));
            if (!written)
                continue;
            const auto found = written->find({lowered(section), lowered(key)});
            if (found == written->end())
                EXPECT_FALSE(ourValue);
            else
                EXPECT_EQ(ourValue, found->second.substr(0, IniDocument::kMaxValueLength));
        }
    }
}

// Forty random writes to both files, each followed by a comparison of their bytes; false at the first
// difference. `written` keeps the last value of each key.
bool writeAtRandom(ProfilePair& files, std::mt19937& random,
                   std::map<std::pair<std::string, std::string>, std::string>& written) {
    for (int step = 0; step < 40; ++step) {
        const std::string& section = kSections[random() % kSections.size()];
        const std::string& key = kKeys[random() % kKeys.size()];
        const std::string value = randomValue(random);
        files.write(section, key, value);
        written[{lowered(section), lowered(key)}] = value;
        if (files.ourBytes() != files.theirBytes()) {
            ADD_FAILURE() << "step " << step << ": [" << section << "] " << key;
            return false;
        }
    }
    return true;
}

TEST(PrivateProfile, RandomWritesGiveTheSameBytesAndValues) {
    ScratchFolder folder("profile-random");
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        ProfilePair files(folder, "seed" + std::to_string(seed));
        std::map<std::pair<std::string, std::string>, std::string> written;
        ASSERT_TRUE(writeAtRandom(files, random, written));
        expectSameReads(files.ours(), files.theirs(), &written);
    }
}

TEST(PrivateProfile, TheStoreReadsWhatTheFunctionsWrote) {
    // Unquoted values, as another program would write them: the functions drop leading blanks on writing
    // and trailing ones and outer quotes on reading; the store must read the same.
    ScratchFolder folder("profile-raw");
    for (unsigned seed = 100; seed < 110; ++seed) {
        std::mt19937 random(seed);
        const std::string theirs = folder.file("raw" + std::to_string(seed) + ".ini");
        for (int step = 0; step < 40; ++step) {
            const std::string& section = kSections[random() % kSections.size()];
            const std::string& key = kKeys[random() % kKeys.size()];
            WritePrivateProfileStringA(section.c_str(), key.c_str(), randomValue(random).c_str(),
                                       theirs.c_str());
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectSameReads(theirs, theirs, nullptr);
    }
}

// Files as a user may leave them after editing by hand, or as other editors save them.
const std::string kHandEdited[] = {
    ("; settings\r\n\r\n[MAIN]\r\n  lastrun = 20/01/2015  "
     "\r\nLASTRUN=second\r\n[jobs]\r\njobsrc1='/cygdrive/C/x'\r\n"
     "\r\n[Main]\r\nx=in the second MAIN\r\n[RSYNC]\r\nexcludeexp0=\"  *.tmp  \"\r\nno equals sign\r\n"),
    ("x=before any section\n[MAIN]\nlastrun=lf only\n\n\n[RSYNC]\nexcludeexp0=\"unbalanced\n"
     "ExcludeExp0=duplicate\n[Outra Secao]\nminha chave=\xE7\xE3o"),
    "[MAIN]\r\nlastrun=\"\"\r\nx=''\r\n[ JOBS ]\r\njobsrc1=spaced section\r\n[]\r\nx=nameless\r\n",
    "[MAIN]\r\n=no key\r\nx =  a = b  \r\n\tjobsrc1\t=\ttabs\t\r\n;x=commented\r\n",
    "; CR only\r[MAIN]\rlastrun=cr\rx=\"  q  \"\r\r[JOBS]\rjobsrc1=/Dados\r",
    "[MAIN]\r\nlastrun=a\rx=b\n\r\rjobsrc1=c\n\r[JOBS]\r\r\njobsrc1=d\n\n\r\rx=e",
    "[MAIN]\r\nlastrun=ab\0cd\r\nx\0y=1\r\njobsrc1=\"q\0\"\r\n[JOBS\0x]\r\nx=2\0 \r\n"s,
    utf16le(
        u"; Unicode\r\n[MAIN]\r\nlastrun=\u00e7\u00e3o \u20ac\r\nx=\u0100 \u4e2d \U0001F600 \xD800 end\r\n"
        u"jobsrc1=a\0b\r\n[Outra Secao]\r\nminha chave=  \"M\u00fasica\"  \r\n"),
    utf16le(u"[MAIN]\rlastrun=cr\r\n\n[JOBS]\njobsrc1=lf"),
    std::string("\xFE\xFF\0[\0M\0A\0I\0N\0]\0\r\0\n\0x\0=\0\xE7\0\r\0\n"s),
};

TEST(PrivateProfile, HandEditedFilesReadTheSame) {
    ScratchFolder folder("profile-hand");
    int n = 0;
    for (const std::string& bytes : kHandEdited) {
        const std::string path = folder.file("hand" + std::to_string(n++) + ".ini");
        ASSERT_TRUE(writeFile(path, bytes));
        SCOPED_TRACE(bytes);
        expectSameReads(path, path, nullptr);
    }
}

TEST(PrivateProfile, WritesIntoHandEditedFilesReadTheSame) {
    ScratchFolder folder("profile-hand-writes");
    int n = 0;
    for (const std::string& bytes : kHandEdited) {
        SCOPED_TRACE(bytes);
        std::mt19937 random(static_cast<unsigned>(1000 + n));
        ProfilePair files(folder, "hand" + std::to_string(n++), bytes);
        for (int step = 0; step < 30; ++step) {
            const std::string& section = kSections[random() % kSections.size()];
            const std::string& key = kKeys[random() % kKeys.size()];
            files.write(section, key, randomValue(random));
        }
        expectSameReads(files.ours(), files.theirs(), nullptr);
    }
}

TEST(PrivateProfile, WritesIntoAUtf16FileKeepItUtf16WithTheFunctionsBytes) {
    // A file in the functions' own form (CRLF, no blank lines), so that both give the same bytes.
    const std::string initial[] = {
        utf16le(u"[MAIN]\r\nlastrun=\u00e7\u00e3o \u20ac\r\nx=\u4e2d\r\n[JOBS]\r\njobsrc1=/Dados\r\n"),
        "\xFF\xFE",
    };
    ScratchFolder folder("profile-utf16");
    int n = 0;
    for (const std::string& bytes : initial) {
        SCOPED_TRACE(bytes);
        std::mt19937 random(static_cast<unsigned>(2000 + n));
        ProfilePair files(folder, "utf16-" + std::to_string(n++), bytes);
        std::map<std::pair<std::string, std::string>, std::string> written;
        ASSERT_TRUE(writeAtRandom(files, random, written));
        EXPECT_EQ(files.theirBytes().substr(0, 2), "\xFF\xFE");
        EXPECT_EQ(files.theirBytes().size() % 2, 0u);
        expectSameReads(files.ours(), files.theirs(), nullptr);
        for (const auto& [name, value] : written)
            EXPECT_EQ(storeRead(files.theirs(), name.first, name.second),
                      value.substr(0, IniDocument::kMaxValueLength));
    }
}

} // namespace
} // namespace quelvano
