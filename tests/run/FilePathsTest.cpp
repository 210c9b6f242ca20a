#include "run/disk/FilePaths.h"

#include "run/disk/SystemPaths.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace quelvano {
namespace {

// The settings file's temporary and its companions are made in the folder folderOf gives: a root must
// stay a root, not become the drive's current folder ("C:") or the working folder.
TEST(FilePaths, TheFolderOfAPathKeepsARootsSeparator) {
    std::vector<std::pair<std::string, std::string>> cases{
        {"quelvano.ini", "."}, {"/quelvano.ini", "/"}, {"/home/ana/quelvano.ini", "/home/ana"}};
    if (kPathSeparator == '\\')
        cases.insert(cases.end(), {{"C:\\quelvano.ini", "C:\\"},
                                   {"C:\\Programas\\quelvano.ini", "C:\\Programas"},
                                   {"C:/quelvano.ini", "C:/"}});
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(folderOf(path), folder) << path;
}

} // namespace
} // namespace quelvano
