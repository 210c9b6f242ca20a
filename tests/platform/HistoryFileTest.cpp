#include "platform/HistoryFile.h"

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

TEST_F(HistoryFileTest, LinesLandInOrderOnDiskAsEachAppendReturns) {
    const fs::path path = m_folder / "quelvano.log";
    std::string expected;
    {
        HistoryFile history(path);
        EXPECT_EQ(history.location(), path.string());
        for (const std::string line : {"20/01/2015 10:00:01 - Início: /dados -> /copia", "",
                                       "20/01/2015 10:00:09 - Fim: /dados -> /copia (código 0)"}) {
            ASSERT_TRUE(history.append(line)) << line;
            expected += line + '\n';
            // Read while the history object is still alive: nothing may wait in a buffer.
            EXPECT_EQ(contents(path), expected);
        }
    }
    // A later run (a new object on the same file) adds to what is there.
    HistoryFile later(path);
    ASSERT_TRUE(later.append("21/01/2015 08:30:00 - Início"));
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
    HistoryFile history(path);
    for (const auto& line : lines)
        ASSERT_TRUE(history.append(line));

    std::string expected;
    for (const auto& line : lines)
        expected += line + '\n';
    EXPECT_EQ(contents(path), expected);
}

TEST_F(HistoryFileTest, RollsOverWhenALineWouldPassTheLimit) {
    struct Line {
        char fill;
        std::size_t length;
    };
    const struct {
        const char* name;
        std::vector<Line> appended;
        std::vector<int> current; // indexes into appended
        std::optional<std::vector<int>> older;
    } cases[] = {
        {"two lines fill the limit exactly", {{'a', 49}, {'b', 49}}, {0, 1}, std::nullopt},
        {"the line ending counts", {{'a', 50}, {'b', 49}}, {1}, {{0}}},
        {"a second rollover replaces the older file",
         {{'a', 49}, {'b', 49}, {'c', 49}, {'d', 49}, {'e', 9}},
         {4},
         {{2, 3}}},
        {"a line larger than the limit after others", {{'a', 10}, {'b', 150}}, {1}, {{0}}},
        {"a line larger than the limit is followed by a fresh file",
         {{'a', 10}, {'b', 150}, {'c', 10}},
         {2},
         {{1}}},
        {"a line larger than the limit into a new file", {{'b', 150}}, {0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_folder / c.name;
        fs::create_directory(folder);
        const fs::path path = folder / "quelvano.log";
        HistoryFile history(path, 100);
        std::vector<std::string> lines;
        for (const auto& line : c.appended) {
            lines.emplace_back(line.length, line.fill);
            ASSERT_TRUE(history.append(lines.back()));
        }

        const auto text = [&](const std::vector<int>& indexes) {
            std::string result;
            for (int i : indexes)
                result += lines[static_cast<std::size_t>(i)] + '\n';
            return result;
        };
        EXPECT_EQ(contents(path), text(c.current));
        if (c.older)
            EXPECT_EQ(contents(fs::path(path) += ".1"), text(*c.older));
        else
            EXPECT_FALSE(fs::exists(fs::path(path) += ".1"));
    }
}

TEST_F(HistoryFileTest, AnExistingFileCountsTowardsTheLimitAndItsOlderFileIsReplaced) {
    const fs::path path = m_folder / "quelvano.log";
    const std::string earlier = std::string(89, 'x') + '\n';
    put(path, earlier);
    put(m_folder / "quelvano.log.1", "from an earlier rollover\n");

    HistoryFile history(path, 100);
    ASSERT_TRUE(history.append(std::string(9, 'y')));
    EXPECT_EQ(contents(path), earlier + std::string(9, 'y') + '\n');
    ASSERT_TRUE(history.append(std::string(9, 'z')));
    EXPECT_EQ(contents(path), std::string(9, 'z') + '\n');
    EXPECT_EQ(contents(m_folder / "quelvano.log.1"), earlier + std::string(9, 'y') + '\n');
}

TEST_F(HistoryFileTest, AnEmptyFileIsNotRolledOverTheOlderOne) {
    const fs::path path = m_folder / "quelvano.log";
    put(path, "");
    put(m_folder / "quelvano.log.1", "kept\n");

    HistoryFile history(path, 100);
    ASSERT_TRUE(history.append(std::string(150, 'b')));
    EXPECT_EQ(contents(path), std::string(150, 'b') + '\n');
    EXPECT_EQ(contents(m_folder / "quelvano.log.1"), "kept\n");
}

TEST_F(HistoryFileTest, WhenTheOlderNameIsTakenTheLineStillGoesIntoTheFile) {
    const fs::path path = m_folder / "quelvano.log";
    const fs::path older = m_folder / "quelvano.log.1";
    fs::create_directories(older / "inside");
    put(path, std::string(60, 'a') + '\n');

    HistoryFile history(path, 100);
    ASSERT_TRUE(history.append(std::string(60, 'b')));
    EXPECT_EQ(contents(path), std::string(60, 'a') + '\n' + std::string(60, 'b') + '\n');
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
        // A limit of 1 makes every append try a rollover first.
        for (const std::uintmax_t limit : {std::uintmax_t{1024} * 1024, std::uintmax_t{1}}) {
            HistoryFile history(c.path, limit);
            bool appended = true;
            EXPECT_NO_THROW(appended = history.append("20/01/2015 10:00:01 - Início"));
            EXPECT_FALSE(appended);
            EXPECT_EQ(history.location(), c.path.string());
        }
    }
    EXPECT_FALSE(fs::exists(m_folder / "faltando"));
    EXPECT_TRUE(fs::is_empty(m_folder / "pasta" / "quelvano.log"));
    EXPECT_FALSE(fs::exists(m_folder / "pasta" / "quelvano.log.1"));
    EXPECT_EQ(contents(m_folder / "arquivo"), "not a folder\n");
}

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
        EXPECT_EQ(historyFilePath(c.settings), fs::path(c.history)) << c.settings;
}

} // namespace
} // namespace quelvano
