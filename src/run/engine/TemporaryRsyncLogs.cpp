#include "run/disk/FilePaths.h"
#include "run/disk/LocalFiles.h"
#include "run/seams/RsyncLogFiles.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace quelvano {
namespace {

// Room for the log of a job of some 100,000 items; a folder with less is full for this purpose.
constexpr std::uint64_t kLeastRoom = std::uint64_t{16} << 20;

// Logs beyond 2 GiB are read whole too, where the C library's own offset type is 32 bits wide.
bool seekTo(std::FILE* file, std::uint64_t offset) {
    while (offset > 0) {
        const long step = static_cast<long>(std::min<std::uint64_t>(offset, 1U << 30));
        if (std::fseek(file, step, SEEK_CUR) != 0)
            return false;
        offset -= static_cast<std::uint64_t>(step);
    }
    return true;
}

bool hasRoom(const std::string& folder) {
    const auto room = files::freeSpace(folder);
    return !room || *room >= kLeastRoom;
}

// Each log in a folder only this user can enter, under a name nobody can guess: rsync appends to a file
// that exists, so a file planted in a shared temporary folder must not become a job's log. The first of
// the places with room is used; where none has any, the first that takes a file.
class PrivateRsyncLogs : public RsyncLogFiles {
public:
    explicit PrivateRsyncLogs(const std::vector<std::string>& places) {
        for (const std::string& parent : places)
            if (!parent.empty())
                m_places.push_back({parent, {}});
    }
    PrivateRsyncLogs(const PrivateRsyncLogs&) = delete;
    PrivateRsyncLogs& operator=(const PrivateRsyncLogs&) = delete;

    // Each folder goes with the program when no log of a job cut short is still in it.
    ~PrivateRsyncLogs() override {
        for (const Place& place : m_places)
            if (!place.folder.empty())
                files::remove(place.folder);
    }

    std::string create() override {
        for (const bool roomNeeded : {true, false})
            for (Place& place : m_places)
                if (!roomNeeded || hasRoom(place.parent))
                    if (std::string file = createIn(place); !file.empty())
                        return file;
        return {};
    }

    std::optional<std::string> readFrom(const std::string& path, std::uint64_t offset) override {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (!in)
            return std::nullopt;
        std::string text;
        if (seekTo(in, offset)) {
            char chunk[65536];
            for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
                text.append(chunk, read);
        }
        std::fclose(in);
        return text;
    }

    void remove(const std::string& path) override { files::remove(path); }

private:
    struct Place {
        std::string parent;
        std::string folder; // ours inside it, once made
    };

    std::string createIn(Place& place) {
        if (place.folder.empty() && !makeFolder(place))
            return {};
        std::string file = joinedPath(place.folder, "tarefa" + std::to_string(++m_count) + ".log");
        std::FILE* created = std::fopen(file.c_str(), "wb");
        if (!created)
            return {};
        std::fclose(created);
        return file;
    }

    static bool makeFolder(Place& place) {
        std::random_device random;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string folder = joinedPath(place.parent, "quelvano-" + std::to_string(random()));
            if (files::makePrivateFolder(folder)) {
                place.folder = folder;
                return true;
            }
        }
        return false;
    }

    std::vector<Place> m_places;
    int m_count = 0;
};

} // namespace

RsyncLogFiles& temporaryRsyncLogs() {
    static PrivateRsyncLogs logs({files::temporaryFolder()});
    return logs;
}

// rsync is handed the path as it is, so the fallback is made absolute first.
std::unique_ptr<RsyncLogFiles> rsyncLogsFallingBackTo(const std::string& fallback) {
    return std::make_unique<PrivateRsyncLogs>(
        std::vector<std::string>{files::temporaryFolder(), files::realPath(fallback).value_or(fallback)});
}

} // namespace quelvano
