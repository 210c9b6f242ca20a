#pragma once

#include "DriveState.h"
#include "HistoryFile.h"
#include "JobState.h"
#include "run/seams/RsyncLogFiles.h"

#include <functional>
#include <memory>
#include <string>

namespace quelvano {

// What the program keeps beside its settings file: the history, the drive ties, the jobs' records, and
// the folder rsync's logs go to when the temporary folder has no room. A link the history or a state file
// was found to be is told in the history.
struct SettingsCompanions {
    std::unique_ptr<HistoryFile> history;
    std::unique_ptr<RsyncLogFiles> rsyncLogs;
    std::unique_ptr<DriveState> drives;
    std::unique_ptr<JobState> records;
};

// Those of the settings file at `settingsPath`, beside the file itself however a link names it, so that
// every way of naming it finds the same ones.
SettingsCompanions companionsOf(const std::string& settingsPath,
                                std::function<VolumeFacts(const std::string&)> volumeOf);

} // namespace quelvano
