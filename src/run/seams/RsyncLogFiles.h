#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quelvano {

// The files a job's rsync keeps its own log in, one per job; tests keep them in memory.
class RsyncLogFiles {
public:
    virtual ~RsyncLogFiles() = default;

    // A new empty file for one job's log: its native path, or empty when none could be made.
    virtual std::string create() = 0;
    // What the file holds from byte `offset` on; nothing when it cannot be read.
    virtual std::optional<std::string> readFrom(const std::string& path, std::uint64_t offset) = 0;
    virtual void remove(const std::string& path) = 0;
};

// Files in a folder of their own under the system's temporary folder, made on first use.
RsyncLogFiles& temporaryRsyncLogs();

// The same, except that while the temporary folder has too little room, each log goes into a folder of its
// own in `fallback` instead (the settings file's folder): rsync writes nothing where there is no room, and
// its exit code and reasons would be lost with its log.
std::unique_ptr<RsyncLogFiles> rsyncLogsFallingBackTo(const std::string& fallback);

} // namespace quelvano
