/*
 * Checks where the settings file is looked for. The first test calls settingsFilePath directly in
 * a folder that can be written. The others ask a separate probe process, run as an unprivileged
 * user with a chosen environment, because the answer depends on who may write the program's folder
 * and on the variables set.
 */
#include "platform/SettingsLocation.h"

#include "SettingsFileRun.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

namespace fs = std::filesystem;
using test::runProbe;
using test::TempFolder;

TEST(SettingsLocation, BesideTheProgramWithItsExtensionReplaced) {
    TempFolder folder;
    // Just the last extension is replaced, so quelvano.1.0 gives quelvano.1.ini, and a name whose
    // sole dot comes first has no extension and gains one.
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
    void SetUp() override {
        // The ping shows whether the probe can run as another user here. Without that the tests
        // are skipped, as their result would say nothing.
        const auto ping = runProbe({"ping"}, {}, true);
        if (ping.output != "pong")
            GTEST_SKIP() << "cannot run the probe as an unprivileged user: " << ping.output;
        fs::permissions(m_root.path(), fs::perms(0777));
        fs::create_directories(m_root.path() / "bin");
        fs::create_directories(m_root.path() / "home");
        fs::permissions(m_root.path() / "home", fs::perms(0777));
        // The program's folder loses its write permission for everyone, while the root and home
        // stay open so that a configuration folder can be created in them.
        fs::permissions(m_root.path() / "bin", fs::perms(0555));
    }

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
    // The test did not create this folder, so finding the location also made it.
    EXPECT_TRUE(fs::is_directory(config));
}

TEST_F(InstalledProgram, OtherwiseUsesTheConfigFolderInTheHomeFolder) {
    const fs::path home = m_root.path() / "home";
    const std::string expected = (home / ".config" / "quelvano.ini").string();
    // An empty value and, below, a relative path both count as no configuration folder named.
    EXPECT_EQ(locate({"XDG_CONFIG_HOME=", "HOME=" + home.string()}), expected);
    EXPECT_EQ(locate({"XDG_CONFIG_HOME=relative/config", "HOME=" + home.string()}), expected);
    EXPECT_TRUE(fs::is_directory(home / ".config"));
}

} // namespace
} // namespace quelvano
