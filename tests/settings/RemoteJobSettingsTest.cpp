#include "model/SyncModel.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"
#include "support/MemorySettingsFile.h"
#include "support/RecordingPrompter.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

using test::MemorySettingsFile;
using test::RecordingPrompter;

std::string saved(const SyncModel& model, std::optional<std::string> before = std::nullopt) {
    MemorySettingsFile file(std::move(before));
    SaveSettings(model, file, "20/01/2015");
    return file.bytes.value_or("");
}

void load(SyncModel& model, std::string bytes) {
    MemorySettingsFile file(std::move(bytes));
    RecordingPrompter prompter;
    LoadSettings(model, file, prompter);
}

TEST(RemoteJobSettings, AJobsAddressIsKeptAsTypedAndItsPortBesideIt) {
    SyncModel model;
    model.appendJob("/dados", "ana@nas:/bk/ com espaço/");
    model.appendJob("/fotos", "rsync://nas:8730/casa/fotos/");
    model.appendJob("ana@servidor:/srv/www", "/bk/www/", 2222);
    const std::string bytes = saved(model);
    const IniDocument ini(bytes);
    EXPECT_EQ(ini.read("JOBS", "jobdest1"), "ana@nas:/bk/ com espaço/");
    EXPECT_EQ(ini.read("JOBS", "jobdest2"), "rsync://nas:8730/casa/fotos/");
    EXPECT_EQ(ini.read("JOBS", "jobsrc3"), "ana@servidor:/srv/www");
    EXPECT_EQ(ini.read("JOBS", "jobport3"), "2222");
    EXPECT_FALSE(ini.read("JOBS", "jobport1"));
    EXPECT_FALSE(ini.read("JOBS", "jobport2"));

    SyncModel again;
    load(again, bytes);
    ASSERT_EQ(again.jobs().jobRowCount(), 3);
    EXPECT_EQ(again.jobs().job(1).destination, "ana@nas:/bk/ com espaço/");
    EXPECT_EQ(again.jobs().job(1).sshPort, 0);
    EXPECT_EQ(again.jobs().job(3).sshPort, 2222);
    EXPECT_EQ(saved(again, bytes), bytes);
}

// A port stays with its job when an earlier row is removed, and a number whose job has none any more
// loses it: a job numbered 2 must not be given the port of the job that was 2 before.
TEST(RemoteJobSettings, APortMovesWithItsJobAndLeavesNoneBehind) {
    SyncModel model;
    model.appendJob("/um", "nas:/um/", 2201);
    model.appendJob("/dois", "nas:/dois/", 2202);
    model.appendJob("/tres", "nas:/tres/");
    const std::string before = saved(model);
    model.blankJob(1);
    const std::string after = saved(model, before);
    const IniDocument ini(after);
    EXPECT_EQ(ini.read("JOBS", "jobsrc1"), "/dois");
    EXPECT_EQ(ini.read("JOBS", "jobport1"), "2202");
    EXPECT_EQ(ini.read("JOBS", "jobsrc2"), "/tres");
    EXPECT_EQ(ini.read("JOBS", "jobport2"), "");

    SyncModel again;
    load(again, after);
    ASSERT_EQ(again.jobs().jobRowCount(), 2);
    EXPECT_EQ(again.jobs().job(1).sshPort, 2202);
    EXPECT_EQ(again.jobs().job(2).sshPort, 0);
}

} // namespace
} // namespace quelvano
