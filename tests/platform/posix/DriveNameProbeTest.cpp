#include "platform/posix/DriveNameProbe.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace quelvano {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The system's own disk holds every name, keeps permissions and seconds, and tells case apart; what is
// asked leaves the folder as it was.
TEST(DriveNameProbe, APosixDiskRefusesNothingAndIsLeftAsItWas) {
    test::TempFolder home;
    const fs::path destination = home.path() / "copia";
    fs::create_directories(destination / "Docs");
    std::ofstream(destination / "Docs" / "a.txt") << "a";

    DriveNameProbe probe;
    const auto answers = probe.ask(destination.string() + "/");

    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(answers->names, NameRules{});
    EXPECT_TRUE(answers->keepsPermissions);
    EXPECT_TRUE(answers->keepsOddSeconds);
    EXPECT_EQ(namesIn(destination), std::set<std::string>{"Docs"});
    EXPECT_EQ(namesIn(destination / "Docs"), std::set<std::string>{"a.txt"});
}

// rsync makes the destination's last folder: until then its parent, on the same drive, is asked.
TEST(DriveNameProbe, ADestinationYetToBeMadeIsAskedInItsParentAndNotMade) {
    test::TempFolder home;
    const fs::path parent = home.path() / "disco";
    fs::create_directories(parent);

    DriveNameProbe probe;
    EXPECT_TRUE(probe.ask((parent / "copia").string()).has_value());
    EXPECT_TRUE(probe.ask((parent / "copia").string() + "/").has_value());

    EXPECT_TRUE(namesIn(parent).empty());
    EXPECT_TRUE(namesIn(home.path()) == std::set<std::string>{"disco"});
}

TEST(DriveNameProbe, APlaceWithNoFolderToMakeNamesInGivesNoAnswer) {
    test::TempFolder home;
    std::ofstream(home.path() / "arquivo") << "x";
    DriveNameProbe probe;
    for (const fs::path& place : {home.path() / "falta" / "copia", home.path() / "arquivo" / "copia"}) {
        EXPECT_FALSE(probe.ask(place.string()).has_value()) << place;
        EXPECT_FALSE(probe.ask(place.string() + "/").has_value()) << place;
    }
    EXPECT_EQ(namesIn(home.path()), std::set<std::string>{"arquivo"});
}

} // namespace
} // namespace quelvano
