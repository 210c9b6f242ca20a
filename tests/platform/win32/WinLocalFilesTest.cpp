#include "WindowsTestSupport.h"
#include "run/disk/LocalFiles.h"

#include <gtest/gtest.h>
#include <string>

namespace quelvano {
namespace {

using namespace wintest;

// Links in a folder of the lixeira, to a folder and a file outside it: nothing outside is ever deleted.
// Windows removes each link as itself; under Wine, where removing one would delete what it points to, the
// link is left where it is and the removal says why.
TEST(WinRemoveTree, LinksInTheRemovedFolderAreNeverFollowed) {
    ScratchFolder scratch("remove-tree");
    const std::string outside = scratch.file("fora");
    const std::string lixeira = scratch.file("lixeira");
    const std::string day = lixeira + "\\2019-05-05";
    for (const std::string& folder : {outside, outside + "\\fotos", lixeira, day, day + "\\Documentos"})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    ASSERT_TRUE(writeFile(outside + "\\fotos\\casamento.jpg", "jpg"));
    ASSERT_TRUE(writeFile(outside + "\\notas.txt", "notas"));
    ASSERT_TRUE(writeFile(day + "\\Documentos\\carta.txt", "carta"));
    makeLink(outside + "\\fotos", day + "\\Documentos\\fotos", true);
    makeLink(outside + "\\notas.txt", day + "\\notas.txt", false);
    ASSERT_TRUE(fileExists(day + "\\Documentos\\fotos\\casamento.jpg")) << "the folder link was not made";
    ASSERT_EQ(readFile(day + "\\notas.txt"), "notas") << "the file link was not made";

    const files::TreeRemoval removal = files::removeTree(lixeira, "2019-05-05");

    EXPECT_EQ(readFile(outside + "\\fotos\\casamento.jpg"), "jpg");
    EXPECT_EQ(readFile(outside + "\\notas.txt"), "notas");
    if (underWine()) {
        ASSERT_TRUE(removal.failure.has_value());
        EXPECT_NE(removal.failure->find("um link que o sistema só removeria apagando aquilo"),
                  std::string::npos)
            << *removal.failure;
    } else {
        EXPECT_EQ(removal.failure, std::nullopt);
        EXPECT_EQ(removal.linksRemoved, 2);
        EXPECT_EQ(GetFileAttributesA(day.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_NE(GetFileAttributesA(lixeira.c_str()), INVALID_FILE_ATTRIBUTES);
    removeLinkedFolder(scratch.path());
}

// A lixeira that is itself a link is never entered.
TEST(WinRemoveTree, NothingIsRemovedThroughAFolderThatIsALink) {
    ScratchFolder scratch("remove-tree-linked");
    const std::string outside = scratch.file("fora");
    ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((outside + "\\2019-05-05").c_str(), nullptr));
    ASSERT_TRUE(writeFile(outside + "\\2019-05-05\\casamento.jpg", "jpg"));
    const std::string lixeira = scratch.file("lixeira");
    makeLink(outside, lixeira, true);
    ASSERT_TRUE(fileExists(lixeira + "\\2019-05-05\\casamento.jpg")) << "the link was not made";

    const files::TreeRemoval removal = files::removeTree(lixeira, "2019-05-05");

    EXPECT_TRUE(removal.failure.has_value());
    EXPECT_EQ(readFile(outside + "\\2019-05-05\\casamento.jpg"), "jpg");
    removeLinkedFolder(scratch.path());
}

// What rsync kept read-only goes all the same, folders and all.
TEST(WinRemoveTree, AFolderWithReadOnlyFilesIsRemovedWhole) {
    ScratchFolder scratch("remove-tree-plain");
    const std::string day = scratch.file("2019-05-05");
    ASSERT_TRUE(CreateDirectoryA(day.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((day + "\\Documentos").c_str(), nullptr));
    ASSERT_TRUE(writeFile(day + "\\Documentos\\carta.txt", "carta"));
    SetFileAttributesA((day + "\\Documentos\\carta.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    const files::TreeRemoval removal = files::removeTree(scratch.path(), "2019-05-05");

    EXPECT_EQ(removal.failure, std::nullopt);
    EXPECT_EQ(removal.linksRemoved, 0);
    EXPECT_EQ(GetFileAttributesA(day.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
} // namespace quelvano
