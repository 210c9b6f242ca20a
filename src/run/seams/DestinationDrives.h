#pragma once

#include <string>

namespace quelvano {

// What is known of the drive a job's destination folder is on.
struct DriveLook {
    enum class Kind {
        New,   // the destination was never tied to a drive: a first run takes it as it is
        Known, // the drive it was tied to
        Other, // another drive, or the empty mount point of one that is not plugged in
        // The drive it was tied to, but the folder's marker is gone: the folder was made again or emptied.
        Emptied,
        // Never tied, empty, and at a place drives are mounted at, with none mounted there now: what a
        // run writes would land on the disk that holds the empty place.
        NoDrive,
    };
    Kind kind = Kind::New;
    std::string expected;   // the drive it was tied to, as "LABEL, type"
    std::string found;      // the drive there now, in the same form
    std::string filesystem; // the type of the filesystem there now; empty when it cannot be told
};

// The file in each destination folder that names the drive it is on.
inline constexpr const char* kDriveMarkerName = ".quelvano-disco";

// Ties each destination to its drive, so that a run never writes a backup onto whatever happens to be
// mounted at its place. The start-up gives the real one; tests give their own.
class DestinationDrives {
public:
    virtual ~DestinationDrives() = default;

    // `destination` is a path the system opens.
    virtual DriveLook look(const std::string& destination) = 0;

    // Ties the destination to the drive it is on now; false when that could not be recorded.
    virtual bool keep(const std::string& destination) = 0;

    // A folder picked again as a destination: every destination in it is taken as it is at its next run.
    virtual void forget(const std::string& folder) = 0;
};

} // namespace quelvano
