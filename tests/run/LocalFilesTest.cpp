#include "run/disk/LocalFiles.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace quelvano {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every entry below `root` by its relative path: a file's text, "/" for a folder, "-> target" for a link.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (auto walk = fs::recursive_directory_iterator(root); walk != fs::recursive_directory_iterator();
         ++walk) {
        const std::string key = fs::relative(walk->path(), root).generic_string();
        if (walk->is_symlink())
            tree[key] = "-> " + fs::read_symlink(walk->path()).string();
        else if (walk->is_directory())
            tree[key] = "/";
        else
            tree[key] = (std::ostringstream() << std::ifstream(walk->path(), std::ios::binary).rdbuf()).str();
    }
    return tree;
}

// A folder of the lixeira with links planted in it and around it: each is removed as itself, and what it
// points to, outside, keeps everything.
class RemoveTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(m_outside / "fotos" / "casamento.jpg", "jpg");
        writeFile(m_outside / "notas.txt", "notas");
        writeFile(m_lixeira / "2019-05-05" / "Documentos" / "carta.txt", "carta");
        m_outsideBefore = treeOf(m_outside);
    }

    test::TempFolder m_folder;
    fs::path m_outside = m_folder.path() / "fora";
    fs::path m_lixeira = m_folder.path() / "destino" / ".quelvano-lixeira";
    std::map<std::string, std::string> m_outsideBefore;
};

TEST_F(RemoveTreeTest, LinksAnywhereInTheRemovedFolderAreRemovedAsLinks) {
    const fs::path day = m_lixeira / "2019-05-05";
    fs::create_directory_symlink(m_outside / "fotos", day / "Documentos" / "fotos");
    fs::create_symlink(m_outside / "notas.txt", day / "notas.txt");
    fs::create_symlink(m_outside / "nada", day / "Documentos" / "perdido");
    fs::create_directories(day / "Documentos" / "sub");
    fs::create_directory_symlink(m_outside, day / "Documentos" / "sub" / "fora");

    const files::TreeRemoval removal = files::removeTree(m_lixeira.string(), "2019-05-05");

    EXPECT_EQ(removal.failure, std::nullopt);
    EXPECT_EQ(removal.linksRemoved, 4);
    EXPECT_FALSE(fs::exists(fs::symlink_status(day)));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(m_lixeira)));
    EXPECT_EQ(treeOf(m_outside), m_outsideBefore);
}

TEST_F(RemoveTreeTest, ADayThatIsALinkIsRemovedAsTheLink) {
    fs::create_directory_symlink(m_outside, m_lixeira / "2019-05-06");

    const files::TreeRemoval removal = files::removeTree(m_lixeira.string(), "2019-05-06");

    EXPECT_EQ(removal.failure, std::nullopt);
    EXPECT_EQ(removal.linksRemoved, 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_lixeira / "2019-05-06")));
    EXPECT_EQ(treeOf(m_outside), m_outsideBefore);
    EXPECT_TRUE(fs::exists(m_lixeira / "2019-05-05" / "Documentos" / "carta.txt"));
}

// The folder the removal starts from must be a real one: a lixeira that is a link is never entered.
TEST_F(RemoveTreeTest, NothingIsRemovedThroughAFolderThatIsALink) {
    writeFile(m_outside / "2019-05-05" / "fotos" / "casamento.jpg", "jpg");
    const auto outsideBefore = treeOf(m_outside);
    const fs::path linked = m_folder.path() / "destino" / "lixeira-link";
    fs::create_directory_symlink(m_outside, linked);

    const files::TreeRemoval removal = files::removeTree(linked.string(), "2019-05-05");

    EXPECT_NE(removal.failure, std::nullopt);
    EXPECT_EQ(treeOf(m_outside), outsideBefore);
}

// rsync keeps a source folder's mode: a read-only folder in the lixeira goes all the same.
TEST_F(RemoveTreeTest, ReadOnlyFoldersAreRemovedWithWhatTheyHold) {
    const fs::path locked = m_lixeira / "2019-05-05" / "Documentos";
    fs::permissions(locked, fs::perms(0555));

    const files::TreeRemoval removal = files::removeTree(m_lixeira.string(), "2019-05-05");

    EXPECT_EQ(removal.failure, std::nullopt);
    EXPECT_EQ(removal.linksRemoved, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_lixeira / "2019-05-05")));
}

TEST_F(RemoveTreeTest, AMissingEntryIsNoFailure) {
    const files::TreeRemoval removal = files::removeTree(m_lixeira.string(), "2019-01-01");
    EXPECT_EQ(removal.failure, std::nullopt);
    EXPECT_EQ(treeOf(m_lixeira).size(), 3u);
}

} // namespace
} // namespace quelvano
