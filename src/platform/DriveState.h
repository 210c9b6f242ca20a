#pragma once

#include "OwnFile.h"
#include "run/seams/DestinationDrives.h"

#include <functional>
#include <string>

namespace quelvano {

// The filesystem a path is on, as the system reports it.
struct VolumeFacts {
    std::string type;  // "ext4", "exfat", "NTFS", ...; empty when unknown
    std::string label; // empty when the filesystem has none
    std::string root;  // its mount point or drive root
    // The path lies at a place drives are mounted at, and none is mounted there now.
    bool driveMissing = false;
};

// Tells each drive by a marker file in the destination folder, holding a random name of the drive made
// when a job first checked out there: a UUID or a volume serial cannot tell two tmpfs or two network
// shares apart, an empty mount point has none of its own, and a drive cloned with its backups stays the
// same drive. Which marker each destination expects is kept in a state file beside the settings; a
// missing or damaged state file is rebuilt, and never stops a run.
class DriveState : public DestinationDrives {
public:
    // `notice` is told of a link found where the state file or a marker was written.
    DriveState(std::string stateFile, std::function<VolumeFacts(const std::string&)> volumeOf,
               LinkNotice notice = {});

    DriveLook look(const std::string& destination) override;
    bool keep(const std::string& destination) override;
    void forget(const std::string& folder) override;

private:
    struct Record {
        std::string marker;
        std::string drive; // "LABEL, type" when it was tied
    };

    // "LABEL, type", or the drive's root in place of a label it does not have.
    static std::string describe(const VolumeFacts& facts);
    bool findRecord(const std::string& destination, Record& record) const;

    std::string m_stateFile;
    std::function<VolumeFacts(const std::string&)> m_volumeOf;
    LinkNotice m_notice;
};

// The state file beside the settings file: the same folder and name, with the extension ".discos".
std::string driveStatePath(const std::string& settingsPath);

} // namespace quelvano
