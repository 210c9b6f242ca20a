#include "platform/HistoryFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

namespace quelvano {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder for each test, made with std::filesystem alone (these tests also run as a Windows
// program, where mkdtemp is missing) and removed with everything in it.
class HistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::random_device random;
        for (int attempt = 0; attempt < 10 && m_folder.empty(); ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path() / ("quelvano-history-" + test + '-' + std::to_string(random()));
            if (fs::create_directory(candidate))
                m_folder = candidate;
        }
        ASSERT_FALSE(m_folder.empty());
    }

    void TearDown() override {
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    fs::path m_folder;
};

TEST_F(HistoryFileTest, LinesReachTheDiskInOrderAtEachFlush) {
    const fs::path path = m_folder / "quelvano.log";
    std::string expected;
    {
        HistoryFile history(path.string());
        EXPECT_EQ(history.location(), path.string());
        for (const std::string line : {"20/01/2015 10:00:01 - Início: /dados -> /copia", "",
                                       "20/01/2015 10:00:09 - Fim: /dados -> /copia (código 0)"}) {
            ASSERT_TRUE(history.append(line)) << line;
            expected += line + '\n';
        }
        // Kept in memory until the flush: one write and one sync for the batch.
        EXPECT_EQ(contents(path), std::nullopt);
        ASSERT_TRUE(history.flush());
        EXPECT_EQ(contents(path), expected);
        ASSERT_TRUE(history.append("20/01/2015 10:00:10 - processo finalizado"));
    }
    // What was left at the end is written when the history goes.
    expected += "20/01/2015 10:00:10 - processo finalizado\n";
    EXPECT_EQ(contents(path), expected);
    // A later run (a new object on the same file) adds to what is there.
    HistoryFile later(path.string());
    later.beginRun();
    ASSERT_TRUE(later.append("21/01/2015 08:30:00 - Início"));
    ASSERT_TRUE(later.flush());
    EXPECT_EQ(contents(path), expected + "21/01/2015 08:30:00 - Início\n");
    EXPECT_FALSE(fs::exists(m_folder / "quelvano.log.1"));
}

TEST_F(HistoryFileTest, BytesAreWrittenAsGivenWithoutCarriageReturnsOrConversion) {
    const fs::path path = m_folder / "quelvano.log";
    const std::vector<std::string> lines = {
        "Sincronização concluída",
        "Sincroniza\xE7\xE3o em Latin-1",
        std::string("byte nulo: [") + '\0' + "] e tabula\xC3\xA7\xC3\xA3o\t.",
        "retorno no meio\r do texto e no fim\r",
        "\xFF\xFE\x80\x81",
    };
    HistoryFile history(path.string());
    for (const auto& line : lines)
        ASSERT_TRUE(history.append(line));
    ASSERT_TRUE(history.flush());

    std::string expected;
    for (const auto& line : lines)
        expected += line + '\n';
    EXPECT_EQ(contents(path), expected);
}

// A run's own lines all stay in one file however long it gets; a full file is moved to the older
// generations only when the next run begins, and the oldest of three is dropped.
TEST_F(HistoryFileTest, AFullHistoryMovesToOlderGenerationsOnlyWhenARunBegins) {
    const fs::path path = m_folder / "quelvano.log";
    const auto older = [&](int n) {
        return contents(fs::path(path) += "." + std::to_string(n));
    };
    HistoryFile history(path.string(), 100);
    std::vector<std::string> runs;
    for (char fill : {'a', 'b', 'c', 'd', 'e'}) {
        history.beginRun();
        std::string run;
        // Each run writes 300 bytes, three times the limit, in three flushes.
        for (int line = 0; line < 3; ++line) {
            ASSERT_TRUE(history.append(std::string(99, fill)));
            ASSERT_TRUE(history.flush());
            run += std::string(99, fill) + '\n';
        }
        runs.push_back(run);
        EXPECT_EQ(contents(path), run);
    }
    EXPECT_EQ(older(1), runs[3]);
    EXPECT_EQ(older(2), runs[2]);
    EXPECT_EQ(older(3), runs[1]);
    EXPECT_FALSE(fs::exists(fs::path(path) += ".4"));
}

TEST_F(HistoryFileTest, AHistoryUnderTheLimitOrEmptyStaysWhereItIs) {
    const fs::path path = m_folder / "quelvano.log";
    for (const std::string& earlier : {std::string(), std::string(98, 'x') + '\n'}) {
        SCOPED_TRACE(earlier.size());
        put(path, earlier);
        put(m_folder / "quelvano.log.1", "kept\n");
        HistoryFile history(path.string(), 100);
        history.beginRun();
        ASSERT_TRUE(history.append(std::string(150, 'b')));
        ASSERT_TRUE(history.flush());
        EXPECT_EQ(contents(path), earlier + std::string(150, 'b') + '\n');
        EXPECT_EQ(contents(m_folder / "quelvano.log.1"), "kept\n");
    }
}

TEST_F(HistoryFileTest, WhenTheOlderNameIsTakenTheRunStillGoesIntoTheFile) {
    const fs::path path = m_folder / "quelvano.log";
    // Folders hold every older name, so no file can be moved there.
    const fs::path older = m_folder / "quelvano.log.1";
    for (const char* name : {"quelvano.log.1", "quelvano.log.2", "quelvano.log.3"})
        fs::create_directories(m_folder / name / "inside");
    put(path, std::string(120, 'a') + '\n');

    HistoryFile history(path.string(), 100);
    history.beginRun();
    ASSERT_TRUE(history.append(std::string(60, 'b')));
    ASSERT_TRUE(history.flush());
    EXPECT_EQ(contents(path), std::string(120, 'a') + '\n' + std::string(60, 'b') + '\n');
    EXPECT_TRUE(fs::is_directory(older / "inside"));
}

TEST_F(HistoryFileTest, APlaceThatCannotBeWrittenGivesFalseWithoutAnException) {
    fs::create_directories(m_folder / "pasta" / "quelvano.log");
    put(m_folder / "arquivo", "not a folder\n");
    // Root writes read-only folders, so the refusals here come from the shape of the paths.
    const struct {
        const char* name;
        fs::path path;
    } cases[] = {
        {"a missing folder", m_folder / "faltando" / "quelvano.log"},
        {"a folder in place of the file", m_folder / "pasta" / "quelvano.log"},
        {"a file in place of the folder", m_folder / "arquivo" / "quelvano.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A limit of 1 makes the run's beginning try a rollover first.
        for (const std::uintmax_t limit : {std::uintmax_t{1024} * 1024, std::uintmax_t{1}}) {
            HistoryFile history(c.path.string(), limit);
            bool written = true;
            EXPECT_NO_THROW(history.beginRun());
            EXPECT_NO_THROW(written = history.append("20/01/2015 10:00:01 - Início") && history.flush());
            EXPECT_FALSE(written);
            EXPECT_EQ(history.location(), c.path.string());
        }
    }
    EXPECT_FALSE(fs::exists(m_folder / "faltando"));
    EXPECT_TRUE(fs::is_empty(m_folder / "pasta" / "quelvano.log"));
    EXPECT_FALSE(fs::exists(m_folder / "pasta" / "quelvano.log.1"));
    EXPECT_EQ(contents(m_folder / "arquivo"), "not a folder\n");
}

// Links are tested on Linux only: under Wine, where the Windows build's tests run, CreateSymbolicLink makes
// no link, nor does libstdc++ for Windows.
#ifndef _WIN32
// A link where the history belongs, to a file of the user's or to one put there so that the program writes
// into it: the history gets a file of its own, what the link pointed to stays as it was, and the run's log
// is told once.
TEST_F(HistoryFileTest, ALinkInTheHistorysPlaceIsReplacedAndWhatItPointsToIsLeftAlone) {
    fs::create_directories(m_folder / "outra");
    put(m_folder / "outra" / "notas.txt", "não mexer\n");
    const struct {
        const char* name;
        fs::path target;
    } cases[] = {
        {"a file of the user's", m_folder / "outra" / "notas.txt"},
        {"a file that does not exist yet", m_folder / "outra" / "novo.txt"},
        {"a relative link", fs::path("outra") / "notas.txt"},
    };
    const fs::path path = m_folder / "quelvano.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        fs::create_symlink(c.target, path);
        const std::string shown = fs::read_symlink(path).string();

        HistoryFile history(path.string());
        ASSERT_TRUE(history.append("20/01/2015 10:00:01 - Início"));
        ASSERT_TRUE(history.flush());
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(contents(path), "20/01/2015 10:00:01 - Início\n");
        EXPECT_EQ(history.takeNotices(),
                  std::vector<std::string>{" - O histórico " + path.string() + " era um link para " + shown +
                                           "; foi substituído por um arquivo novo"});
        // From then on the file is the history's own.
        ASSERT_TRUE(history.append("20/01/2015 10:00:02 - Fim"));
        ASSERT_TRUE(history.flush());
        EXPECT_EQ(contents(path), "20/01/2015 10:00:01 - Início\n20/01/2015 10:00:02 - Fim\n");
        EXPECT_TRUE(history.takeNotices().empty());
        EXPECT_EQ(contents(m_folder / "outra" / "notas.txt"), "não mexer\n");
        EXPECT_FALSE(fs::exists(m_folder / "outra" / "novo.txt"));
    }
}
#endif

TEST(HistoryFilePath, IsBesideTheSettingsFileWithTheLogExtension) {
    const struct {
        const char* settings;
        const char* history;
    } cases[] = {
        {"/x/quelvano.ini", "/x/quelvano.log"},
        {"quelvano.ini", "quelvano.log"},
        {"/home/ana/.config/quelvano.ini", "/home/ana/.config/quelvano.log"},
        {"/x/copia.old.ini", "/x/copia.old.log"},
        {"/x.d/quelvano", "/x.d/quelvano.log"},
        {"/x/.quelvano", "/x/.quelvano.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(historyFilePath(c.settings), c.history) << c.settings;
}

} // namespace
} // namespace quelvano
