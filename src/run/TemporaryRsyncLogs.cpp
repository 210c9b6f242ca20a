#include "RsyncLogFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace quelvano {
namespace {

namespace fs = std::filesystem;

// A folder only this user can enter, under a name nobody can guess: rsync appends to a file that exists,
// so a file planted in a shared temporary folder must not become a job's log.
class TemporaryRsyncLogs : public RsyncLogFiles {
public:
    TemporaryRsyncLogs() = default;
    TemporaryRsyncLogs(const TemporaryRsyncLogs&) = delete;
    TemporaryRsyncLogs& operator=(const TemporaryRsyncLogs&) = delete;

    // The folder goes with the program when no log of a job cut short is still in it.
    ~TemporaryRsyncLogs() override {
        std::error_code error;
        if (!m_folder.empty())
            fs::remove(m_folder, error);
    }

    std::string create() override {
        if (m_folder.empty() && !makeFolder())
            return {};
        const fs::path file = m_folder / ("tarefa" + std::to_string(++m_count) + ".log");
        const std::ofstream created(file, std::ios::binary | std::ios::trunc);
        return created.is_open() ? file.string() : std::string();
    }

    std::optional<std::string> readFrom(const std::string& path, std::uint64_t offset) override {
        std::ifstream in(fs::path(path), std::ios::binary);
        if (!in)
            return std::nullopt;
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in)
            return std::string();
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void remove(const std::string& path) override {
        std::error_code error;
        fs::remove(fs::path(path), error);
    }

private:
    bool makeFolder() {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        if (error)
            return false;
        std::random_device random;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const fs::path folder = temporary / ("quelvano-" + std::to_string(random()));
            if (fs::create_directory(folder, error)) {
                fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
                m_folder = folder;
                return true;
            }
        }
        return false;
    }

    fs::path m_folder;
    int m_count = 0;
};

} // namespace

RsyncLogFiles& temporaryRsyncLogs() {
    static TemporaryRsyncLogs logs;
    return logs;
}

} // namespace quelvano
