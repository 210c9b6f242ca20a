#include "run/disk/FolderGuard.h"

#include "model/PathForm.h"
#include "run/disk/FileSystemFolders.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quelvano {
namespace {

namespace fs = std::filesystem;

// A job over real folders: "origem" copied by name into "destino".
class ScratchJob {
public:
    ScratchJob(const ScratchJob&) = delete;
    ScratchJob& operator=(const ScratchJob&) = delete;
    ScratchJob()
        : m_root(fs::temp_directory_path() /
                 ("quelvano-guard-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        fs::create_directories(m_root);
    }
    ~ScratchJob() {
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    fs::path at(const std::string& relative) const { return m_root / relative; }
    void folder(const std::string& relative) const { fs::create_directories(at(relative)); }
    void file(const std::string& relative) const {
        fs::create_directories(at(relative).parent_path());
        std::ofstream(at(relative)) << "dados";
    }
    // Paths as the window keeps them on this system: forward slashes, the destination ending in one.
    std::string source(const std::string& relative = "origem") const { return at(relative).generic_string(); }
    std::string destination() const { return at("destino").generic_string() + "/"; }

    std::optional<std::string> refusal(const std::string& sourcePath) {
        return refusalBeforeStart({"Tarefa1", sourcePath, destination()}, PathStyle::Native, m_folders);
    }

private:
    fs::path m_root;
    FileSystemFolders m_folders;
};

TEST(FolderGuard, AJobStartsOnlyWhenItCanNeitherMissNorWipeTheBackup) {
    const struct {
        const char* name;
        std::function<void(ScratchJob&)> make;
        std::optional<std::string> refusal;
    } cases[] = {
        {"source with files, backup in place",
         [](ScratchJob& t) {
             t.file("origem/a.txt");
             t.file("destino/origem/a.txt");
         },
         std::nullopt},
        {"source missing", [](ScratchJob& t) { t.file("destino/origem/a.txt"); }, "origem não encontrada"},
        {"source is a file",
         [](ScratchJob& t) {
             t.file("origem");
             t.folder("destino");
         },
         "origem não encontrada"},
        {"destination missing", [](ScratchJob& t) { t.file("origem/a.txt"); }, "destino não encontrado"},
        {"empty source over a backup",
         [](ScratchJob& t) {
             t.folder("origem");
             t.file("destino/origem/fotos/2021/c.jpg");
         },
         "origem vazia, destino preservado"},
        {"empty source, first copy",
         [](ScratchJob& t) {
             t.folder("origem");
             t.file("destino/outra pasta/b.txt");
         },
         std::nullopt},
        {"empty source over an empty copy",
         [](ScratchJob& t) {
             t.folder("origem");
             t.folder("destino/origem");
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchJob scratch;
        c.make(scratch);
        EXPECT_EQ(scratch.refusal(scratch.source()), c.refusal);
    }
}

// A source ending in "/", such as a drive root, has its contents copied straight into the destination.
TEST(FolderGuard, AnEmptyRootSourceKeepsTheWholeDestination) {
    ScratchJob job;
    job.folder("origem");
    job.file("destino/fotos/c.jpg");
    EXPECT_EQ(job.refusal(job.source() + "/"), "origem vazia, destino preservado");
    fs::remove_all(job.at("destino/fotos"));
    EXPECT_EQ(job.refusal(job.source() + "/"), std::nullopt);
}

// rsync copying a folder into itself nests one more copy at every run, until the disk fills; a relative
// path is read against wherever rsync starts, and one starting with "-" as an option.
TEST(FolderGuard, ADestinationInsideItsSourceOrARelativePathIsRefused) {
    const struct {
        const char* name;
        std::string source;
        std::string destination;
        std::optional<std::string> refusal;
    } cases[] = {
        {"destination inside the source", "origem", "origem/bak/",
         "o destino fica dentro da origem; escolha um destino fora dela"},
        {"the same folder", "origem", "origem/",
         "o destino fica dentro da origem; escolha um destino fora dela"},
        {"the source's contents into itself", "origem/", "origem",
         "o destino fica dentro da origem; escolha um destino fora dela"},
        {"through a link to the source", "origem", "atalho-origem/bak/",
         "o destino fica dentro da origem; escolha um destino fora dela"},
        {"a link to the backup inside the source", "origem", "atalho-bak/",
         "o destino fica dentro da origem; escolha um destino fora dela"},
        {"spelt with . and ..", "origem", "destino/../origem/./bak/",
         "o destino fica dentro da origem; escolha um destino fora dela"},
        {"source inside its destination, beside its copy", "destino/casa/origem", "destino/", std::nullopt},
        // The folder copied onto itself.
        {"source inside its destination, where its copy would go", "destino/origem", "destino/",
         "o destino fica dentro da origem; escolha um destino fora dela"},
        // --delete-before would delete the source from the folder it mirrors into.
        {"a source ending in / inside its destination", "destino/origem/", "destino/",
         "a origem fica dentro da pasta que a tarefa espelha (<raiz>/destino), e a cópia a apagaria; "
         "escolha um destino fora da origem"},
        {"a neighbour sharing the name's start", "origem", "origem-bak/", std::nullopt},
        {"relative source", "@origem", "destino/", "origem não é um caminho absoluto"},
        {"relative destination starting with -", "origem", "@-backup", "destino não é um caminho absoluto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchJob scratch;
        scratch.file("origem/a.txt");
        scratch.folder("origem/bak");
        scratch.file("destino/origem/a.txt");
        scratch.file("destino/casa/origem/a.txt");
        scratch.folder("origem-bak");
        // Windows' own links are not what these rows are about; where none can be made they are left out.
        std::error_code linkError;
        fs::create_directory_symlink(scratch.at("origem"), scratch.at("atalho-origem"), linkError);
        fs::create_directory_symlink(scratch.at("origem/bak"), scratch.at("atalho-bak"), linkError);
        if (linkError && std::string(c.destination).starts_with("atalho"))
            continue;
        // "@" marks a path written as it stands, relative.
        auto path = [&scratch](const std::string& p) {
            return p.starts_with('@') ? p.substr(1) : scratch.at(p).generic_string();
        };
        // "<raiz>" stands for the scratch folder the refusal names.
        std::optional<std::string> expected = c.refusal;
        if (const std::size_t at = expected ? expected->find("<raiz>") : std::string::npos;
            at != std::string::npos)
            expected->replace(at, 6, scratch.at("x").parent_path().generic_string());
        FileSystemFolders folders;
        EXPECT_EQ(
            refusalBeforeStart({"Tarefa1", path(c.source), path(c.destination)}, PathStyle::Native, folders),
            expected);
    }
}

// Windows links are Cygwin's own matter, and Wine makes none.
#ifndef _WIN32
// rsync copies a source named without a trailing "/" as what it is: a link would replace last week's copy
// of the folder. Only such a link is given in other words; the backup then holds the folder under its name.
TEST(FolderGuard, ALinkedSourceIsGivenAsTheFolderItPointsToUnderTheLinksName) {
    ScratchJob scratch;
    scratch.file("dados/docs/a.txt");
    scratch.folder("destino");
    fs::create_directory_symlink(scratch.at("dados/docs"), scratch.at("Docs"));
    FileSystemFolders folders;
    const std::string destination = scratch.destination();
    const struct {
        const char* name;
        std::string source;
        Job words;
    } cases[] = {
        {"a link to a folder",
         scratch.source("Docs"),
         {"Tarefa1", scratch.source("Docs") + "/", destination + "Docs/"}},
        {"a real folder",
         scratch.source("dados/docs"),
         {"Tarefa1", scratch.source("dados/docs"), destination}},
        {"a link already given with a trailing slash",
         scratch.source("Docs") + "/",
         {"Tarefa1", scratch.source("Docs") + "/", destination}},
        {"a relative path, which the guard refuses", "Docs", {"Tarefa1", "Docs", destination}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Job words = rsyncJob({"Tarefa1", c.source, destination}, PathStyle::Native, folders);
        EXPECT_EQ(words.source, c.words.source);
        EXPECT_EQ(words.destination, c.words.destination);
    }
}

#endif

// What Windows' reading of the settings file would have cut is not run on what is left of it.
TEST(FolderGuard, AValueTheSettingsFileCannotGiveBackWholeRefusesTheJob) {
    const std::string fits = "/" + std::string(2045, 'a');
    const std::string tooLong = fits + "b";
    const std::string tail =
        " tem 2047 caracteres, mais do que os 2046 que o arquivo de configurações guarda";
    const struct {
        const char* name;
        Job job;
        std::vector<std::string> patterns;
        std::string rsync;
        std::string terminal;
        std::optional<std::string> refusal;
    } cases[] = {
        {"every value fits", {"Tarefa1", fits, fits}, {fits}, fits, fits, std::nullopt},
        {"source", {"Tarefa1", tooLong, fits}, {}, "/r", "/t", "a origem" + tail},
        {"destination", {"Tarefa1", fits, tooLong}, {}, "/r", "/t", "o destino" + tail},
        {"second pattern",
         {"Tarefa1", fits, fits},
         {"*.tmp", tooLong},
         "/r",
         "/t",
         "a expressão de exclusão 2" + tail},
        {"rsync", {"Tarefa1", "/a", "/b/"}, {}, tooLong, "/t", "o caminho do rsync" + tail},
        {"terminal", {"Tarefa1", "/a", "/b/"}, {}, "/r", tooLong, "o caminho do terminal" + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOfStoredValues(c.job, c.patterns, c.rsync, c.terminal), c.refusal);
    }
}

#ifdef _WIN32
// On Windows the jobs hold Cygwin's form of the folders the pickers gave.
TEST(FolderGuard, CygwinPathsAreLookedUpAsTheFoldersTheyName) {
    ScratchJob scratch;
    scratch.folder("origem");
    scratch.file("destino/origem/a.txt");
    const std::string windowsSource = fs::path(scratch.source()).make_preferred().string();
    const std::string windowsDestination = fs::path(scratch.destination()).make_preferred().string();
    const Job job{"Tarefa1", ToCygwinPath(windowsSource, PathVariant::Source),
                  ToCygwinPath(windowsDestination, PathVariant::Destination)};
    FileSystemFolders folders;
    EXPECT_EQ(refusalBeforeStart(job, PathStyle::Cygwin, folders), "origem vazia, destino preservado");
}

// The program's text is in the ANSI code page: a folder named with a character of Windows-1252 outside
// Latin-1 must be found, or its job would never run.
TEST(FolderGuard, FoldersNamedInTheAnsiCodePageAreFoundAsWindowsNamesThem) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not Windows-1252";
    ScratchJob scratch;
    std::vector<std::string> names{"Relat\xf3rio \x96 2024"};
    // Every character of 0x80-0x9F that Windows-1252 defines (0x81, 0x8D, 0x8F, 0x90 and 0x9D it does not).
    for (int byte = 0x80; byte <= 0x9F; ++byte)
        if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D)
            names.push_back("pasta " + std::to_string(byte) + " " +
                            static_cast<char>(byte)); // Š and š are one name
    FileSystemFolders folders;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string root = scratch.at("x").parent_path().string();
        const std::string source = root + "\\" + name;
        const std::string destination = root + "\\c\xf3pia de " + name;
        ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr)) << source << ": error " << GetLastError();
        ASSERT_TRUE(CreateDirectoryA(destination.c_str(), nullptr))
            << destination << ": error " << GetLastError();
        EXPECT_EQ(folders.state(source), FolderState::Empty);
        const HANDLE file = CreateFileA((source + "\\a.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        EXPECT_EQ(folders.state(source), FolderState::HoldsEntries);
        // In Cygwin's form, as the job holds it, with the look for a destination inside its source.
        const Job job{"Tarefa1", ToCygwinPath(source, PathVariant::Source),
                      ToCygwinPath(destination, PathVariant::Destination)};
        EXPECT_EQ(refusalBeforeStart(job, PathStyle::Cygwin, folders), std::nullopt);
        const Job inside{"Tarefa1", job.source, ToCygwinPath(source + "\\bak", PathVariant::Destination)};
        ASSERT_TRUE(CreateDirectoryA((source + "\\bak").c_str(), nullptr));
        EXPECT_EQ(refusalBeforeStart(inside, PathStyle::Cygwin, folders),
                  "o destino fica dentro da origem; escolha um destino fora dela");
    }
}

// Windows names a folder in any letter case, so Cygwin's form of it may differ from the source's.
TEST(FolderGuard, ACygwinDestinationInsideItsSourceIsRefusedInAnyLetterCase) {
    ScratchJob scratch;
    scratch.file("origem/a.txt");
    scratch.folder("origem/bak");
    const std::string windowsSource = fs::path(scratch.source()).make_preferred().string();
    std::string windowsDestination = fs::path(scratch.at("ORIGEM/Bak")).make_preferred().string();
    windowsDestination[0] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(windowsDestination[0])));
    const Job job{"Tarefa1", ToCygwinPath(windowsSource, PathVariant::Source),
                  ToCygwinPath(windowsDestination, PathVariant::Destination)};
    FileSystemFolders folders;
    EXPECT_EQ(refusalBeforeStart(job, PathStyle::Cygwin, folders),
              "o destino fica dentro da origem; escolha um destino fora dela");
}
#endif

// The names a drive cannot hold are looked for in this list; on Windows it comes from the system's own
// functions, in its ANSI code page.
TEST(FileSystemFolders, EverythingBelowASourceIsListedEachFolderBeforeWhatItHolds) {
    ScratchJob scratch;
    scratch.file("origem/a.txt");
    scratch.file("origem/pasta/b.txt");
    scratch.file("origem/pasta/funda/c.txt");
    scratch.folder("origem/vazia");
#ifndef _WIN32
    // A link inside the source is listed and not followed: rsync copies it as a link.
    fs::create_directory_symlink(scratch.at("origem/pasta"), scratch.at("origem/atalho"));
#endif
    FileSystemFolders folders;
    const std::vector<SourceEntry> entries = folders.entriesBelow(scratch.source());

    std::vector<std::string> expected = {"a.txt", "pasta", "pasta/b.txt", "pasta/funda", "pasta/funda/c.txt",
                                         "vazia"};
#ifndef _WIN32
    expected.push_back("atalho");
#endif
    std::vector<std::string> found;
    for (const SourceEntry& entry : entries) {
        found.push_back(entry.path);
        EXPECT_EQ(entry.symlink, entry.path == "atalho") << entry.path;
        const std::size_t slash = entry.path.rfind('/');
        if (slash != std::string::npos) {
            const auto folder = std::find(found.begin(), found.end(), entry.path.substr(0, slash));
            EXPECT_NE(folder, found.end()) << entry.path << " comes before its folder";
        }
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(folders.entriesBelow(scratch.source("faltando")).empty());
}

} // namespace
} // namespace quelvano
