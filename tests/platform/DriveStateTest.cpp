#include "platform/DriveState.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quelvano {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A destination folder and a settings folder under a fresh temporary folder, and a drive the test sets.
// std::filesystem alone, as these tests also run as a Windows program.
class DriveStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        m_folder = fs::temp_directory_path() / ("quelvano-drives-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directories(m_folder / "copia"));
        destination = (m_folder / "copia").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    DriveState state() {
        return DriveState((m_folder / "quelvano.discos").string(),
                          [this](const std::string&) { return drive; });
    }
    fs::path marker() const { return m_folder / "copia" / kDriveMarkerName; }

    fs::path m_folder;
    std::string destination;
    VolumeFacts drive{.type = "ext4", .label = "COPIA", .root = "/media/copia"};
};

TEST_F(DriveStateTest, AFirstLookTakesTheDriveAsItIsAndKeepingTiesIt) {
    DriveState drives = state();
    const DriveLook first = drives.look(destination);
    EXPECT_EQ(first.kind, DriveLook::Kind::New);
    EXPECT_EQ(first.found, "COPIA, ext4");
    EXPECT_EQ(first.filesystem, "ext4");
    EXPECT_FALSE(fs::exists(marker()));

    ASSERT_TRUE(drives.keep(destination));
    EXPECT_EQ(contents(marker()).size(), 33u) << "a random name of 32 hex digits and a line end";
    // Another program start reads what this one kept.
    const DriveLook again = state().look(destination);
    EXPECT_EQ(again.kind, DriveLook::Kind::Known);
    EXPECT_EQ(again.expected, "COPIA, ext4");
}

TEST_F(DriveStateTest, AnEmptyMountPointOrAnotherDriveAtThePlaceIsAnotherDrive) {
    DriveState drives = state();
    ASSERT_TRUE(drives.keep(destination));
    const std::string tied = contents(marker());

    // The drive unplugged: its mount point is an empty folder on the system disk.
    fs::remove(marker());
    drive = {.type = "ext4", .label = "", .root = "/"};
    DriveLook look = drives.look(destination);
    EXPECT_EQ(look.kind, DriveLook::Kind::Other);
    EXPECT_EQ(look.expected, "COPIA, ext4");
    EXPECT_EQ(look.found, "/, ext4");

    // Another drive of the same kind, with a marker of its own, mounted at the same place.
    std::ofstream(marker(), std::ios::binary) << "outro-disco\n";
    drive = {.type = "tmpfs", .label = "", .root = "/media/copia"};
    look = drives.look(destination);
    EXPECT_EQ(look.kind, DriveLook::Kind::Other);
    EXPECT_EQ(look.found, "/media/copia, tmpfs");

    // Taken from now on: its own marker is kept, and the old drive is the other one.
    ASSERT_TRUE(drives.keep(destination));
    EXPECT_EQ(contents(marker()), "outro-disco\n");
    EXPECT_EQ(drives.look(destination).kind, DriveLook::Kind::Known);
    EXPECT_EQ(drives.look(destination).expected, "/media/copia, tmpfs");
    std::ofstream(marker(), std::ios::binary) << tied;
    EXPECT_EQ(drives.look(destination).kind, DriveLook::Kind::Other);
}

// The tied folder deleted and made again, or emptied, on the very drive it was tied to: not another drive,
// and told as what it is.
TEST_F(DriveStateTest, ATiedFolderWhoseMarkerIsGoneOnTheSameDriveIsEmptied) {
    DriveState drives = state();
    ASSERT_TRUE(drives.keep(destination));
    fs::remove(marker());
    const DriveLook look = drives.look(destination);
    EXPECT_EQ(look.kind, DriveLook::Kind::Emptied);
    EXPECT_EQ(look.found, "COPIA, ext4");
}

// With no tie known, an empty folder at a place drives are mounted at, with none there now, is the
// unplugged drive's mount point; one that holds anything, or has its drive, is taken as it is.
TEST_F(DriveStateTest, AnUntiedEmptyPlaceWithNoDriveMountedIsNoDrive) {
    drive = {.type = "ext4", .label = "", .root = "/", .driveMissing = true};
    EXPECT_EQ(state().look(destination).kind, DriveLook::Kind::NoDrive);

    std::ofstream(m_folder / "copia" / "a.txt") << "a";
    EXPECT_EQ(state().look(destination).kind, DriveLook::Kind::New);
    fs::remove(m_folder / "copia" / "a.txt");

    drive.driveMissing = false;
    EXPECT_EQ(state().look(destination).kind, DriveLook::Kind::New);
}

TEST_F(DriveStateTest, EachDestinationKeepsItsOwnDrive) {
    ASSERT_TRUE(fs::create_directory(m_folder / "fotos"));
    const std::string photos = (m_folder / "fotos").string();
    DriveState drives = state();
    ASSERT_TRUE(drives.keep(destination));
    EXPECT_EQ(drives.look(photos).kind, DriveLook::Kind::New);
    drive.label = "FOTOS";
    ASSERT_TRUE(drives.keep(photos));
    EXPECT_EQ(drives.look(destination).expected, "COPIA, ext4");
    EXPECT_EQ(drives.look(photos).expected, "FOTOS, ext4");
}

TEST_F(DriveStateTest, AMissingOrDamagedStateFileNeverBlocksARunAndIsRebuilt) {
    DriveState drives = state();
    ASSERT_TRUE(drives.keep(destination));
    for (const std::string& damage :
         {std::string("\xff\xfe\x00garbage\n[DESTINOS\nmarca1", 22), std::string()}) {
        std::ofstream(m_folder / "quelvano.discos", std::ios::binary) << damage;
        EXPECT_EQ(drives.look(destination).kind, DriveLook::Kind::New);
        ASSERT_TRUE(drives.keep(destination));
        EXPECT_EQ(drives.look(destination).kind, DriveLook::Kind::Known);
    }
    fs::remove(m_folder / "quelvano.discos");
    EXPECT_EQ(drives.look(destination).kind, DriveLook::Kind::New);
}

TEST_F(DriveStateTest, AFolderPickedAgainTakesItsDestinationsAsTheyAreAndKeepsTheOthers) {
    for (const char* folder : {"copia/fotos", "copia/fotos/2026", "copias", "outra"})
        ASSERT_TRUE(fs::create_directories(m_folder / folder));
    DriveState drives = state();
    for (const char* folder : {"copia", "copia/fotos", "copia/fotos/2026", "copias", "outra"})
        ASSERT_TRUE(drives.keep((m_folder / folder).string()));

    // A new drive mounted where the old one was, picked again for the job.
    drives.forget((m_folder / "copia").string() + "/");

    for (const char* folder : {"copia", "copia/fotos", "copia/fotos/2026"})
        EXPECT_EQ(drives.look((m_folder / folder).string()).kind, DriveLook::Kind::New) << folder;
    for (const char* folder : {"copias", "outra"})
        EXPECT_EQ(state().look((m_folder / folder).string()).kind, DriveLook::Kind::Known) << folder;
}

TEST_F(DriveStateTest, AFolderThatCannotHoldTheMarkerIsNotTied) {
    DriveState drives = state();
    const std::string gone = (m_folder / "nao-existe").string();
    EXPECT_FALSE(drives.keep(gone));
    EXPECT_EQ(drives.look(gone).kind, DriveLook::Kind::New);
}

// Links are tested on Linux only: under Wine, where the Windows build's tests run, CreateSymbolicLink makes
// no link, nor does libstdc++ for Windows.
#ifndef _WIN32
// The record of the drives gets a file of its own in place of a link; what the link pointed to is left.
TEST_F(DriveStateTest, ALinkInTheStateFilesPlaceIsReplacedAndToldOnce) {
    const fs::path file = m_folder / "quelvano.discos";
    std::ofstream(m_folder / "notas.txt", std::ios::binary) << "não mexer\n";
    fs::create_symlink(m_folder / "notas.txt", file);
    std::vector<std::string> notices;
    DriveState drives(
        file.string(), [this](const std::string&) { return drive; },
        [&notices](const std::string& line) { notices.push_back(line); });

    ASSERT_TRUE(drives.keep(destination));

    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(state().look(destination).kind, DriveLook::Kind::Known);
    EXPECT_EQ(contents(m_folder / "notas.txt"), "não mexer\n");
    EXPECT_EQ(notices, std::vector<std::string>{" - O arquivo " + file.string() + " era um link para " +
                                                (m_folder / "notas.txt").string() +
                                                "; foi substituído por um arquivo novo"});
}

// The temporary file each write goes through is made new: one planted as a link, beside the settings or in
// the destination, to a file of the user's or to one outside, is never written through, and the tie is
// kept all the same.
TEST_F(DriveStateTest, ALinkInATemporaryFilesPlaceIsNeverWrittenThrough) {
    const fs::path outside = m_folder / "fora";
    fs::create_directories(outside);
    struct Case {
        const char* name;
        fs::path temporary;
    } cases[] = {
        {"the record of the drives", m_folder / "quelvano.discos.tmp"},
        {"the destination's marker", marker() += ".tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_folder / "quelvano.discos");
        fs::remove(marker());
        std::ofstream(outside / "alvo.txt", std::ios::binary) << "não mexer\n";
        fs::create_symlink(outside / "alvo.txt", c.temporary);
        fs::create_symlink(outside / "novo.txt", fs::path(c.temporary) += ".2");

        ASSERT_TRUE(state().keep(destination));

        EXPECT_EQ(contents(outside / "alvo.txt"), "não mexer\n");
        EXPECT_FALSE(fs::exists(outside / "novo.txt"));
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.temporary)));
        EXPECT_FALSE(fs::is_symlink(m_folder / "quelvano.discos"));
        EXPECT_FALSE(fs::is_symlink(marker()));
        EXPECT_EQ(contents(marker()).size(), 33u);
        EXPECT_EQ(state().look(destination).kind, DriveLook::Kind::Known);
        fs::remove(fs::path(c.temporary) += ".2");
    }
}
#endif

TEST(DriveStatePath, SitsBesideTheSettingsFile) {
    EXPECT_EQ(driveStatePath((fs::path("pasta") / "quelvano.ini").string()),
              (fs::path("pasta") / "quelvano.discos").string());
}

} // namespace
} // namespace quelvano
