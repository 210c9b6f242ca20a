/*
 * Checks which settings file is chosen for a program and when the file beside the program is named
 * as the one to carry over. InstalledProgram runs the probe as an unprivileged user in folders
 * with real permissions, so the actual write check decides. SettingsPlaceTest calls settingsPlace
 * in this process with a folder check of its own, and therefore has to change and restore
 * XDG_CONFIG_HOME here.
 */
#include "platform/posix/SettingsLocation.h"

#include "SettingsFileRun.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>

namespace quelvano {
namespace {

namespace fs = std::filesystem;
using test::runProbe;
using test::TempFolder;

TEST(SettingsLocation, BesideTheProgramWithItsExtensionReplaced) {
    TempFolder folder;
    // Only the last extension is replaced, so quelvano.1.0 gives quelvano.1.ini. A lone dot at the
    // end counts as an extension, while a dot at the front does not, so .quelvano keeps its whole
    // name.
    const struct {
        const char* program;
        const char* settings;
    } cases[] = {
        {"copia.exe", "copia.ini"}, {"quelvano", "quelvano.ini"},   {"quelvano.1.0", "quelvano.1.ini"},
        {"copia.", "copia.ini"},    {".quelvano", ".quelvano.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settingsFilePath(folder.path() / c.program), folder.path() / c.settings) << c.program;
}

// The folder check has to run as a user who cannot write the folder, which root always can.
class InstalledProgram : public ::testing::Test {
protected:
    // The ping shows whether the probe can run as another user at all. If not, the skip leaves
    // SetUp and the test body does not run.
    void SetUp() override {
        const auto ping = runProbe({"ping"}, {}, true);
        if (ping.output != "pong")
            GTEST_SKIP() << "cannot run the probe as an unprivileged user: " << ping.output;
        // The probe may run as "nobody", who must be able to create the config folder here.
        fs::permissions(m_root.path(), fs::perms(0777));
        fs::create_directories(m_root.path() / "bin");
        fs::create_directories(m_root.path() / "home");
        fs::permissions(m_root.path() / "home", fs::perms(0777));
        // Closed last, once everything in the root is made: the program's folder can be read and
        // searched but not written.
        fs::permissions(m_root.path() / "bin", fs::perms(0555));
    }

    // Returns the probe's raw output: the file to save to and, after a line break, the file to
    // carry from if there is one. Comparing the whole text therefore also checks that nothing is
    // carried.
    std::string locate(const std::vector<std::string>& environment) {
        const auto result =
            runProbe({"location", (m_root.path() / "bin" / "quelvano").string()}, environment, true);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    TempFolder m_root;
};

TEST_F(InstalledProgram, UsesTheConfigurationFolderTheUserNames) {
    const fs::path config = m_root.path() / "config";
    EXPECT_EQ(locate({"XDG_CONFIG_HOME=" + config.string(), "HOME=" + (m_root.path() / "home").string()}),
              (config / "quelvano.ini").string());
    // The test never made this folder, so locating the file has to create it.
    EXPECT_TRUE(fs::is_directory(config));
}

TEST_F(InstalledProgram, OtherwiseUsesTheConfigFolderInTheHomeFolder) {
    const fs::path home = m_root.path() / "home";
    const std::string expected = (home / ".config" / "quelvano.ini").string();
    // Ending in "=", the setting makes runProbe remove the variable instead of passing it empty.
    EXPECT_EQ(locate({"XDG_CONFIG_HOME=", "HOME=" + home.string()}), expected);
    // A relative path is passed over just as if the variable were not set.
    EXPECT_EQ(locate({"XDG_CONFIG_HOME=relative/config", "HOME=" + home.string()}), expected);
    EXPECT_TRUE(fs::is_directory(home / ".config"));
}

TEST_F(InstalledProgram, CarriesTheFileBesideTheProgramToTheUsersFolderUntilThatOneExists) {
    const fs::path beside = m_root.path() / "bin" / "quelvano.ini";
    const fs::path config = m_root.path() / "config";
    const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + config.string(),
                                               "HOME=" + (m_root.path() / "home").string()};
    // Opened for a moment so that the file can be written when the tests do not run as root, then
    // closed again.
    fs::permissions(m_root.path() / "bin", fs::perms(0755));
    std::ofstream(beside) << "[MAIN]\n";
    fs::permissions(m_root.path() / "bin", fs::perms(0555));

    // This call must come before the next write: it also creates the config folder that the user's
    // file goes into.
    EXPECT_EQ(locate(environment), (config / "quelvano.ini").string() + "\n" + beside.string());
    std::ofstream(config / "quelvano.ini") << "[MAIN]\n";
    EXPECT_EQ(locate(environment), (config / "quelvano.ini").string());
}

TEST_F(InstalledProgram, WhereNeitherFolderCanBeWrittenTheFileBesideTheProgramIsKept) {
    const fs::path config = m_root.path() / "config";
    fs::create_directories(config);
    fs::permissions(config, fs::perms(0555));
    // A single line is expected: the file stays where it is, so there is nothing to carry.
    EXPECT_EQ(locate({"XDG_CONFIG_HOME=" + config.string()}),
              (m_root.path() / "bin" / "quelvano.ini").string());
}

// The same choices with the folder check given by the test, so that they run as root too.
class SettingsPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied at once, because setenv may invalidate the pointer from getenv. The
        // optional keeps "not set" apart from "set but empty", so TearDown can restore either.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_oldConfigHome = old ? std::optional<std::string>(old) : std::nullopt;
        fs::create_directories(m_root.path() / "bin");
        ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    }
    void TearDown() override {
        if (m_oldConfigHome)
            ::setenv("XDG_CONFIG_HOME", m_oldConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    fs::path config() const { return m_root.path() / "config"; }
    fs::path beside() const { return m_root.path() / "bin" / "quelvano.ini"; }
    fs::path own() const { return config() / "quelvano.ini"; }

    TempFolder m_root;
    std::optional<std::string> m_oldConfigHome;
};

TEST_F(SettingsPlaceTest, ChoosesWhereToSaveAndWhatToCarry) {
    enum Writable { Both, UserOnly, Neither };
    // The last two columns are short names that the lambda "named" turns into paths, with "" for
    // no path. In the first case the file beside the program wins although the user's exists,
    // because its folder is writable.
    const struct {
        const char* name;
        Writable writable;
        bool besideExists;
        bool ownExists;
        const char* file;
        const char* carriedFrom;
    } cases[] = {
        {"writable program folder", Both, true, true, "beside", ""},
        {"read-only folder, file beside, none of the user's", UserOnly, true, false, "own", "beside"},
        {"read-only folder, the user's file exists", UserOnly, true, true, "own", ""},
        {"read-only folder, no file anywhere", UserOnly, false, false, "own", ""},
        {"neither folder writable", Neither, true, false, "beside", ""},
    };
    for (const auto& c : cases) {
        // Takes away both files and the config folder, so that no case sees what an earlier one
        // left.
        fs::remove_all(own().parent_path());
        fs::remove(beside());
        if (c.besideExists)
            std::ofstream(beside()) << "[MAIN]\n";
        if (c.ownExists) {
            fs::create_directories(config());
            std::ofstream(own()) << "[MAIN]\n";
        }
        const fs::path programFolder = beside().parent_path();
        const SettingsPlace place =
            settingsPlace(m_root.path() / "bin" / "quelvano", [&](const fs::path& folder) {
                // UserOnly refuses just the program's folder and accepts any other.
                return c.writable == Both || (c.writable == UserOnly && folder != programFolder);
            });
        auto named = [this](std::string_view which) {
            return which == "beside" ? beside() : which == "own" ? own() : fs::path();
        };
        EXPECT_EQ(place.file, named(c.file)) << c.name;
        EXPECT_EQ(place.carriedFrom, named(c.carriedFrom)) << c.name;
    }
}

// Root can write /usr/bin, yet the package's program must not keep its settings there.
TEST_F(SettingsPlaceTest, AProgramInASystemFolderUsesTheUsersFileEvenWhereItsFolderIsWritable) {
    // The path with ".." must be resolved before it is judged. A folder below /usr/bin does not
    // count as a system folder, nor does /usr/binario, which merely begins with the same letters.
    const struct {
        const char* program;
        bool installed;
    } cases[] = {
        {"/usr/bin/quelvano", true},
        {"/usr/local/bin/quelvano", true},
        {"/bin/quelvano", true},
        {"/usr/games/quelvano", true},
        {"/usr/bin/../bin/quelvano", true},
        {"/usr/bin/copia/quelvano", false},
        {"/usr/binario/quelvano", false},
        {"/opt/quelvano/quelvano", false},
    };
    for (const auto& c : cases) {
        // The check accepts every folder, so only the program's path can make the difference.
        const SettingsPlace place = settingsPlace(c.program, [](const fs::path&) { return true; });
        EXPECT_EQ(place.file, c.installed ? own() : fs::path(c.program).replace_extension(".ini"))
            << c.program;
    }
}

TEST_F(SettingsPlaceTest, AConfigurationFolderThatCannotBeMadeKeepsTheFileBesideTheProgram) {
    // A folder cannot be made below a regular file, not even by root, so this holds for whoever
    // runs the tests.
    std::ofstream(m_root.path() / "file") << "x";
    ::setenv("XDG_CONFIG_HOME", (m_root.path() / "file" / "config").c_str(), 1);
    std::ofstream(beside()) << "[MAIN]\n";
    const SettingsPlace place =
        settingsPlace(m_root.path() / "bin" / "quelvano", [](const fs::path&) { return false; });
    EXPECT_EQ(place.file, beside());
    EXPECT_EQ(place.carriedFrom, fs::path());
}

TEST_F(SettingsPlaceTest, AnInstalledProgramWhoseConfigurationFolderCannotBeMadeNamesTheUsersFile) {
    std::ofstream(m_root.path() / "file") << "x";
    ::setenv("XDG_CONFIG_HOME", (m_root.path() / "file" / "config").c_str(), 1);
    // Unlike the case above, the user's file is named even though its folder cannot be made;
    // /usr/bin is not used instead, although the check calls it writable.
    const SettingsPlace installed = settingsPlace("/usr/bin/quelvano", [](const fs::path&) { return true; });
    EXPECT_EQ(installed.file, m_root.path() / "file" / "config" / "quelvano.ini");
    EXPECT_EQ(installed.carriedFrom, fs::path());
}

} // namespace
} // namespace quelvano
