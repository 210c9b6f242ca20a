#include "SettingsCompanions.h"

#include "run/disk/FilePaths.h"
#include "run/disk/LocalFiles.h"

namespace quelvano {

SettingsCompanions companionsOf(const std::string& settingsPath,
                                std::function<VolumeFacts(const std::string&)> volumeOf) {
    const std::string settingsFile = files::realPath(settingsPath).value_or(settingsPath);
    SettingsCompanions companions;
    companions.history = std::make_unique<HistoryFile>(historyFilePath(settingsFile));
    const LinkNotice tell = [history = companions.history.get()](const std::string& line) {
        history->notice(line);
    };
    companions.rsyncLogs = rsyncLogsFallingBackTo(folderOf(settingsFile));
    companions.drives = std::make_unique<DriveState>(driveStatePath(settingsFile), std::move(volumeOf), tell);
    companions.records = std::make_unique<JobState>(jobStatePath(settingsFile), tell);
    return companions;
}

} // namespace quelvano
