#include "settings/Settings.h"

#include "model/SyncModel.h"
#include "settings/IniDocument.h"
#include "support/MemorySettingsFile.h"
#include "support/RecordingPrompter.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace quelvano {
namespace {

using test::MemorySettingsFile;
using test::RecordingPrompter;

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QUELVANO_TEST_DATA) + "/settings/ini/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string withPlatformLineEnds(const std::string& lfText) {
    std::string text;
    for (const char c : lfText) {
        if (c == '\n')
            text += kPlatformLineEnd;
        else
            text += c;
    }
    return text;
}

struct JobRow {
    std::string label;
    std::string source;
    std::string destination;
    bool operator==(const JobRow&) const = default;
};

std::vector<JobRow> rows(const SyncModel& model) {
    std::vector<JobRow> result;
    for (int row = 1; row < model.jobs().rowCount(); ++row) {
        const Job& job = model.jobs().job(row);
        result.push_back({job.label, job.source, job.destination});
    }
    return result;
}

struct Loaded {
    SyncModel model;
    RecordingPrompter prompter;
    std::optional<std::string> leftOut;
};

std::unique_ptr<Loaded> load(std::optional<std::string> bytes) {
    auto loaded = std::make_unique<Loaded>();
    MemorySettingsFile file(std::move(bytes));
    loaded->leftOut = LoadSettings(loaded->model, file, loaded->prompter);
    return loaded;
}

std::string saved(const SyncModel& model, std::optional<std::string> before = std::nullopt,
                  const std::string& date = "20/01/2015") {
    MemorySettingsFile file(std::move(before));
    SaveSettings(model, file, date);
    EXPECT_EQ(file.replaceCount, 1);
    return file.bytes.value_or("");
}

SyncModel exampleModel() {
    SyncModel model;
    model.appendJob("/cygdrive/C/Dados", "/cygdrive/E/Copia/");
    model.setPatterns({"*.tmp", "~*"});
    model.setRsyncPath("/cygdrive/C/cygwin/bin/rsync.exe");
    model.setTerminalPath("C:\\cygwin\\bin\\mintty.exe");
    return model;
}

TEST(SaveSettings, OneSaveOfAFreshFileWritesTheDocumentedExample) {
    const std::string expected = withPlatformLineEnds(fixture("example.ini"));
    EXPECT_EQ(saved(exampleModel()), expected);
    EXPECT_EQ(saved(exampleModel(), ""), expected);
}

TEST(SaveSettings, SavingAgainWithoutChangeWritesTheSameBytes) {
    for (const char* name : {"example.ini", "hand-edited-saved.ini"}) {
        const std::string before = fixture(name);
        const auto loaded = load(before);
        EXPECT_EQ(saved(loaded->model, before), before) << name;
    }
    const auto loaded = load(fixture("example.ini"));
    const std::string later = saved(loaded->model, fixture("example.ini"), "21/01/2015");
    EXPECT_EQ(IniDocument(later).read("MAIN", "lastrun"), "21/01/2015");
}

TEST(LoadSettings, AHandEditedFileLoadsEveryStoredJobInNumberOrder) {
    const auto loaded = load(fixture("hand-edited.ini"));
    const SyncModel& model = loaded->model;

    // jobsrc4 has no destination and is left out; jobs 3, 5 and 7 close the gaps.
    const std::vector<JobRow> expected = {
        {"Tarefa1", "/cygdrive/C/Dados", "/cygdrive/E/Copia/"},
        {"Tarefa2", "/cygdrive/C/Fotos", "/cygdrive/F/Fotos/"},
        {"Tarefa3", "/cygdrive/C/M\xC3\xBAsica", "/cygdrive/E/M\xC3\xBAsica/"},
        {"Tarefa4", "/cygdrive/C/Sete", "/cygdrive/E/Sete/"},
    };
    EXPECT_EQ(rows(model), expected);
    EXPECT_EQ(model.rsyncPath(), "/cygdrive/C/cygwin/bin/rsync.exe");
    EXPECT_EQ(model.terminalPath(), "C:\\Program Files\\mintty.exe");

    std::string digits;
    for (int i = 0; i < 300; ++i)
        digits += "0123456789";
    // Kept whole, and saved again whole: Windows' reading would cut it at 2047, so a run refuses it.
    const std::vector<std::string> patterns = {"  ", "*.tmp", digits, ""};
    EXPECT_EQ(model.patterns(), patterns);
    EXPECT_TRUE(loaded->prompter.messages.empty());
}

TEST(SaveSettings, AHandEditedFileKeepsItsLineEndsCommentsAndUnknownKeys) {
    const std::string before = fixture("hand-edited.ini");
    const auto loaded = load(before);
    EXPECT_EQ(saved(loaded->model, before), fixture("hand-edited-saved.ini"));
}

TEST(SaveSettings, AFileWithCrLineEndsOrInUtf16LoadsAndKeepsItsForm) {
    const auto mac = load(fixture("cr-only.ini"));
    EXPECT_EQ(mac->model.rsyncPath(), "/usr/bin/rsync");
    const std::string macSaved = saved(mac->model, fixture("cr-only.ini"), "21/01/2015");
    EXPECT_EQ(macSaved.find('\n'), std::string::npos);
    const std::string macStart = "; saved on a Mac\r[MAIN]\rlastrun=21/01/2015\rrsyncpath=/usr/bin/rsync\r";
    EXPECT_EQ(macSaved.substr(0, macStart.size()), macStart);
    EXPECT_EQ(IniDocument(macSaved).read("MAIN", "rsyncpath"), "/usr/bin/rsync");

    const std::string unicode = fixture("utf16le.ini");
    const auto loaded = load(unicode);
    const std::string unicodeSaved = saved(loaded->model, unicode, "21/01/2015");
    ASSERT_EQ(unicodeSaved.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(unicodeSaved.size() % 2, 0u);
    const IniDocument again(unicodeSaved);
    EXPECT_EQ(again.encoding(), IniEncoding::Utf16Le);
    EXPECT_EQ(again.read("MAIN", "lastrun"), "21/01/2015");
    EXPECT_EQ(again.read("MAIN", "wide"), IniDocument(unicode).read("MAIN", "wide"));
    EXPECT_EQ(again.read("JOBS", "jobscount"), "0");
}

TEST(LoadSettings, AMissingFileGivesAnEmptyStateAndAsksForRsync) {
    SyncModel model;
    model.appendJob("/cygdrive/C/a", "/cygdrive/D/b/");
    model.setPatterns({"*.exe", "*.dll"});
    model.setTerminalPath("C:\\cygwin\\bin\\mintty.exe");
    RecordingPrompter prompter;
    MemorySettingsFile file;

    LoadSettings(model, file, prompter);

    EXPECT_EQ(model.jobs().rowCount(), 1);
    EXPECT_TRUE(model.patterns().empty());
    EXPECT_EQ(model.rsyncPath(), "[...]");
    EXPECT_EQ(model.terminalPath(), "");
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Caminho rsync não configurado ainda"});
    EXPECT_FALSE(file.bytes.has_value());
}

// A file that is there but cannot be read is no first start: nothing is loaded, nothing asked, and the
// window keeps what it shows.
TEST(LoadSettings, AFileThatCannotBeReadThrowsWithItsReasonAndLeavesTheModelAlone) {
    SyncModel model;
    model.appendJob("/cygdrive/C/a", "/cygdrive/D/b/");
    model.setPatterns({"*.exe"});
    RecordingPrompter prompter;
    MemorySettingsFile file(fixture("example.ini"), "/opt/quelvano/quelvano.ini");
    file.unreadable = "Input/output error";

    try {
        LoadSettings(model, file, prompter, [] { return FoundTools{"/usr/bin/rsync", "/usr/bin/stterm"}; });
        FAIL() << "no error";
    } catch (const SettingsReadError& error) {
        EXPECT_STREQ(
            error.what(),
            "Não foi possível ler as configurações em /opt/quelvano/quelvano.ini: Input/output error");
    }
    EXPECT_EQ(rows(model), (std::vector<JobRow>{{"Tarefa1", "/cygdrive/C/a", "/cygdrive/D/b/"}}));
    EXPECT_EQ(model.patterns(), std::vector<std::string>{"*.exe"});
    EXPECT_EQ(model.rsyncPath(), "[...]");
    EXPECT_TRUE(prompter.messages.empty());
}

TEST(LoadSettings, AnEmptyRsyncPathAsksForItAndAPresentOneDoesNot) {
    EXPECT_EQ(load("[MAIN]\nrsyncpath=\n")->prompter.messages.size(), 1u);
    EXPECT_EQ(load("[MAIN]\nrsyncpath=\"\"\n")->prompter.messages.size(), 1u);
    const auto set = load("[MAIN]\nrsyncpath=/usr/bin/rsync\n");
    EXPECT_TRUE(set->prompter.messages.empty());
    EXPECT_EQ(set->model.rsyncPath(), "/usr/bin/rsync");
}

// A first start takes the programs the system has; a file that names either keeps what it says.
TEST(LoadSettings, AFirstStartTakesTheProgramsFoundAndSaysWhereToChooseAMissingOne) {
    const struct {
        const char* name;
        std::optional<std::string> file;
        FoundTools found;
        const char* rsync;
        const char* terminal;
        bool asksForRsync;
        const char* status;
    } cases[] = {
        {"both found",
         std::nullopt,
         {"/usr/bin/rsync", "/usr/bin/xterm"},
         "/usr/bin/rsync",
         "/usr/bin/xterm",
         false,
         ""},
        {"no terminal found",
         std::nullopt,
         {"/usr/bin/rsync", ""},
         "/usr/bin/rsync",
         "",
         false,
         kWhereToSetTools},
        {"no rsync found",
         "[MAIN]\nrsyncpath=\nminttypath=\n",
         {"", "/usr/bin/xterm"},
         "[...]",
         "/usr/bin/xterm",
         true,
         kWhereToSetTools},
        {"the file names a terminal",
         "[MAIN]\nminttypath=/usr/bin/stterm\n",
         {"/usr/bin/rsync", "/usr/bin/xterm"},
         "[...]",
         "/usr/bin/stterm",
         true,
         ""},
        {"the file names rsync",
         "[MAIN]\nrsyncpath=/opt/rsync\n",
         {"/usr/bin/rsync", "/usr/bin/xterm"},
         "/opt/rsync",
         "",
         false,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncModel model;
        RecordingPrompter prompter;
        MemorySettingsFile file(c.file);
        int lookups = 0;
        LoadSettings(model, file, prompter, [&] {
            ++lookups;
            return c.found;
        });
        EXPECT_EQ(model.rsyncPath(), c.rsync);
        EXPECT_EQ(model.terminalPath(), c.terminal);
        EXPECT_EQ(prompter.messages.size(), c.asksForRsync ? 1u : 0u);
        EXPECT_EQ(model.statusText(), c.status);
        EXPECT_EQ(lookups, c.file && c.file->find("path=/") != std::string::npos ? 0 : 1);
    }
}

TEST(LoadSettings, AJobMissingItsSourceOrDestinationIsNotLoaded) {
    const auto loaded = load("[JOBS]\njobsrc1=/cygdrive/C/a\njobdest1=\n"
                             "jobsrc2=\njobdest2=/cygdrive/D/b/\n"
                             "jobdest3=/cygdrive/D/c/\n"
                             "jobsrc20=/cygdrive/C/z\njobdest20=/cygdrive/D/z/\n"
                             "jobsrc21=/cygdrive/C/past\njobdest21=/cygdrive/D/past/\n");
    EXPECT_EQ(rows(loaded->model), (std::vector<JobRow>{{"Tarefa1", "/cygdrive/C/z", "/cygdrive/D/z/"}}));
    EXPECT_EQ(loaded->leftOut, "O arquivo tem 2 trabalhos; só o primeiro foi carregado");
}

// A hand-edited file can hold more jobs than the table's 20 rows: the first 20 load, and the user is told.
TEST(LoadSettings, AFileOfMoreThanTwentyJobsLoadsTheFirstTwentyAndSaysSo) {
    for (const int stored : {20, 21, 35}) {
        SCOPED_TRACE(stored);
        std::string text = "[JOBS]\n";
        for (int k = 1; k <= stored; ++k)
            text += "jobsrc" + std::to_string(k) + "=/a" + std::to_string(k) + "\njobdest" +
                    std::to_string(k) + "=/b/\n";
        text += "jobsrc040=/nao\njobdest040=/lida/\n";
        const auto loaded = load(text);
        ASSERT_EQ(loaded->model.jobs().jobRowCount(), 20);
        EXPECT_EQ(loaded->model.jobs().job(20).source, "/a20");
        const std::optional<std::string> said =
            stored == 20 ? std::nullopt
                         : std::optional("O arquivo tem " + std::to_string(stored) +
                                         " trabalhos; só os 20 primeiros foram carregados");
        EXPECT_EQ(loaded->leftOut, said);
        EXPECT_EQ(loaded->model.statusText(), said.value_or(""));
        // The run counts each job left out by its number in the file.
        std::vector<int> numbers;
        for (int k = 21; k <= stored; ++k)
            numbers.push_back(k);
        EXPECT_EQ(loaded->model.jobsLeftOut().numbers, numbers);
        EXPECT_EQ(loaded->model.jobsLeftOut().reason,
                  stored == 20 ? ""
                               : "o arquivo tem " + std::to_string(stored) +
                                     " trabalhos; só os 20 primeiros foram carregados");
    }
}

TEST(LoadSettings, ThePatternCountDecidesHowManyPatternsLoad) {
    const struct {
        std::string rsyncSection;
        std::vector<std::string> patterns;
    } cases[] = {
        {"excludeexpcount=3\nexcludeexp0=a\n", {"a", "", ""}},
        {"excludeexpcount=2\nexcludeexp0=a\nexcludeexp1=b\nexcludeexp2=c\n", {"a", "b"}},
        {"excludeexpcount=$2\nexcludeexp0=a\nexcludeexp1=b\n", {"a", "b"}},
        {"excludeexpcount=\" 0x1\"\nexcludeexp0=a\n", {"a"}},
        {"excludeexpcount=0\nexcludeexp0=a\n", {}},
        {"excludeexpcount=-1\nexcludeexp0=a\n", {}},
        {"excludeexpcount=2 patterns\nexcludeexp0=a\n", {}},
        {"excludeexpcount=4294967298\nexcludeexp0=a\n", {}},
        {"excludeexp0=a\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load("[RSYNC]\n" + c.rsyncSection)->model.patterns(), c.patterns) << c.rsyncSection;
}

TEST(LoadSettings, AHugeCountMakesUpOnlyALimitedNumberOfEmptyPatterns) {
    const auto huge = load("[RSYNC]\nexcludeexpcount=2147483647\nexcludeexp0=a\n");
    ASSERT_EQ(huge->model.patterns().size(), 10000u);
    EXPECT_EQ(huge->model.patterns().front(), "a");
    EXPECT_EQ(huge->model.patterns().back(), "");

    // Every stored pattern still loads, however many there are.
    SyncModel many;
    std::vector<std::string> patterns(10005);
    for (std::size_t i = 0; i < patterns.size(); ++i)
        patterns[i] = "p" + std::to_string(i);
    many.setPatterns(patterns);
    EXPECT_EQ(load(saved(many))->model.patterns(), patterns);
}

TEST(SaveSettings, BlankRowsAreDroppedAndTheJobsRenumbered) {
    SyncModel model;
    model.appendJob("/cygdrive/C/um", "/cygdrive/D/um/");
    model.appendJob("/cygdrive/C/dois", "/cygdrive/D/dois/");
    model.appendJob("/cygdrive/C/tres", "/cygdrive/D/tres/");
    model.blankJob(2);

    const std::string bytes = saved(model);
    const IniDocument ini(bytes);
    EXPECT_EQ(ini.read("JOBS", "jobscount"), "3");
    EXPECT_EQ(ini.read("JOBS", "jobsrc1"), "/cygdrive/C/um");
    EXPECT_EQ(ini.read("JOBS", "jobdest1"), "/cygdrive/D/um/");
    EXPECT_EQ(ini.read("JOBS", "jobsrc2"), "/cygdrive/C/tres");
    EXPECT_EQ(ini.read("JOBS", "jobdest2"), "/cygdrive/D/tres/");
    for (int k = 3; k <= 20; ++k) {
        EXPECT_EQ(ini.read("JOBS", "jobsrc" + std::to_string(k)), "") << k;
        EXPECT_EQ(ini.read("JOBS", "jobdest" + std::to_string(k)), "") << k;
    }
    EXPECT_EQ(rows(load(bytes)->model),
              (std::vector<JobRow>{{"Tarefa1", "/cygdrive/C/um", "/cygdrive/D/um/"},
                                   {"Tarefa2", "/cygdrive/C/tres", "/cygdrive/D/tres/"}}));
}

TEST(SaveSettings, AnEmptyStateWritesEveryJobKeyEmptyAndNoRsyncPath) {
    const std::string bytes = saved(SyncModel());
    std::string expected = "[MAIN]\nlastrun=20/01/2015\nminttypath=\n[JOBS]\njobscount=0\n";
    for (int k = 1; k <= 20; ++k)
        expected += "jobsrc" + std::to_string(k) + "=\njobdest" + std::to_string(k) + "=\n";
    expected += "[RSYNC]\nexcludeexpcount=0\n";
    EXPECT_EQ(bytes, withPlatformLineEnds(expected));
}

TEST(SaveSettings, AShorterPatternListLeavesTheOldKeysUnread) {
    const std::string before = "[RSYNC]\nexcludeexpcount=5\nexcludeexp0=a\nexcludeexp1=b\nexcludeexp2=c\n"
                               "excludeexp3=d\nexcludeexp4=e\n";
    SyncModel model;
    model.setPatterns({"x", "y"});
    const std::string bytes = saved(model, before);

    EXPECT_NE(bytes.find("[RSYNC]\nexcludeexpcount=2\nexcludeexp0=x\nexcludeexp1=y\nexcludeexp2=c\n"
                         "excludeexp3=d\nexcludeexp4=e\n"),
              std::string::npos)
        << bytes;
    EXPECT_EQ(load(bytes)->model.patterns(), (std::vector<std::string>{"x", "y"}));
}

TEST(SaveSettings, AwkwardValuesLoadBackUnchanged) {
    SyncModel model;
    model.appendJob(" /cygdrive/C/lead", "/cygdrive/D/trail/ ");
    model.appendJob("'/cygdrive/C/q'", "\"/cygdrive/D/q/\"");
    model.setPatterns({"   ", "\"*.tmp\"", "'~*'", "\"", "M\xC3\xBAsica/*", "", "\t", "a=b"});
    model.setRsyncPath(" /cygdrive/C/cygwin/bin/rsync.exe");
    model.setTerminalPath("\"C:\\cygwin\\bin\\mintty.exe\"");

    const auto loaded = load(saved(model));
    EXPECT_EQ(rows(loaded->model), rows(model));
    EXPECT_EQ(loaded->model.patterns(), model.patterns());
    EXPECT_EQ(loaded->model.rsyncPath(), model.rsyncPath());
    EXPECT_EQ(loaded->model.terminalPath(), model.terminalPath());
}

TEST(SaveSettings, ARefusedWriteThrowsThePlatformTextAndKeepsTheOldFile) {
    const std::string before = fixture("example.ini");
    MemorySettingsFile file(before, "/opt/quelvano/quelvano.ini");
    file.refuseWrites = true;
    SyncModel model;
    model.appendJob("/cygdrive/C/novo", "/cygdrive/D/novo/");

    try {
        SaveSettings(model, file, "21/01/2015");
        FAIL() << "no error";
    } catch (const SettingsWriteError& error) {
        EXPECT_STREQ(error.what(), "Unable to write to /opt/quelvano/quelvano.ini");
    }
    EXPECT_EQ(file.bytes, before);
}

// A save keeps the file's other keys, so it reads the file first; one it cannot read is left as it is.
TEST(SaveSettings, AFileThatCannotBeReadIsNotWrittenOver) {
    const std::string before = fixture("example.ini");
    MemorySettingsFile file(before, "/opt/quelvano/quelvano.ini");
    file.unreadable = "Permission denied";

    EXPECT_THROW(SaveSettings(exampleModel(), file, "21/01/2015"), SettingsReadError);
    EXPECT_EQ(file.replaceCount, 0);
    EXPECT_EQ(file.bytes, before);
}

// Such values come only from a hand-edited file; the message says where, so the user can tell what is lost.
TEST(SaveSettings, AValueTheFileCannotHoldIsNamedAndNothingIsWritten) {
    const struct {
        const char* name;
        std::function<void(SyncModel&)> make;
        const char* message;
    } cases[] = {
        {"line break in a pattern",
         [](SyncModel& m) {
             m.setPatterns({"*.tmp", "two\nlines"});
         },
         "Não foi possível salvar: a expressão de exclusão 2 da lista contém uma quebra de linha."},
        {"carriage return in a source",
         [](SyncModel& m) {
             m.appendJob("/a", "/b/");
             m.appendJob("/dados\r", "/b/");
         },
         "Não foi possível salvar: a origem da Tarefa2 contém uma quebra de linha."},
        {"NUL in a destination", [](SyncModel& m) { m.appendJob("/a", std::string("/b\0c/", 5)); },
         "Não foi possível salvar: o destino da Tarefa1 contém um caractere nulo."},
        {"line break in the terminal path", [](SyncModel& m) { m.setTerminalPath("/usr/bin/x\nterm"); },
         "Não foi possível salvar: o caminho do terminal contém uma quebra de linha."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = fixture("example.ini");
        MemorySettingsFile file(before);
        SyncModel model;
        c.make(model);
        try {
            SaveSettings(model, file, "21/01/2015");
            ADD_FAILURE() << "no error";
        } catch (const UnstorableValueError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(file.bytes, before);
        EXPECT_EQ(file.replaceCount, 0);
    }
}

} // namespace
} // namespace quelvano
