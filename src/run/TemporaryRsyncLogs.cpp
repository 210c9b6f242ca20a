#include "FilePaths.h"
#include "LocalFiles.h"
#include "RsyncLogFiles.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace quelvano {
namespace {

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

// A folder only this user can enter, under a name nobody can guess: rsync appends to a file that exists,
// so a file planted in a shared temporary folder must not become a job's log.
class TemporaryRsyncLogs : public RsyncLogFiles {
public:
    TemporaryRsyncLogs() = default;
    TemporaryRsyncLogs(const TemporaryRsyncLogs&) = delete;
    TemporaryRsyncLogs& operator=(const TemporaryRsyncLogs&) = delete;

    // The folder goes with the program when no log of a job cut short is still in it.
    ~TemporaryRsyncLogs() override {
        if (!m_folder.empty())
            files::remove(m_folder);
    }

    std::string create() override {
        if (m_folder.empty() && !makeFolder())
            return {};
        std::string file = joinedPath(m_folder, "tarefa" + std::to_string(++m_count) + ".log");
        std::FILE* created = std::fopen(file.c_str(), "wb");
        if (!created)
            return {};
        std::fclose(created);
        return file;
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
    bool makeFolder() {
        const std::string temporary = files::temporaryFolder();
        if (temporary.empty())
            return false;
        std::random_device random;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string folder = joinedPath(temporary, "quelvano-" + std::to_string(random()));
            if (files::makePrivateFolder(folder)) {
                m_folder = folder;
                return true;
            }
        }
        return false;
    }

    std::string m_folder;
    int m_count = 0;
};

} // namespace

RsyncLogFiles& temporaryRsyncLogs() {
    static TemporaryRsyncLogs logs;
    return logs;
}

} // namespace quelvano
