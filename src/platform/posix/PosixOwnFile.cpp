#include "platform/OwnFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace quelvano {
namespace {

// Made here and now, nothing followed: O_EXCL refuses a link at the path as it refuses a file.
int createNew(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::FILE* streamOf(int fd, const char* mode) {
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

std::optional<std::string> linkAt(const std::string& path) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error)
        return std::nullopt;
    return target.string();
}

OwnFileOpened appendToOwnFile(const std::string& path) {
    OwnFileOpened opened;
    // A file made or removed by someone else meanwhile is met on the next turn.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = createNew(path, O_WRONLY | O_APPEND);
        if (fd >= 0) {
            opened.created = true;
            opened.file = streamOf(fd, "ab");
            return opened;
        }
        if (errno != EEXIST)
            return opened;
        // O_NOFOLLOW: a link in the file's place makes the open fail instead of writing where it points.
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            opened.file = streamOf(fd, "ab");
            return opened;
        }
        if (errno == ENOENT)
            continue;
        if (errno != ELOOP)
            return opened;
        const std::optional<std::string> target = linkAt(path);
        if (!target)
            return opened; // a loop in a folder on the way, not a link in the file's place
        opened.replacedLink = target;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return opened;
    }
    return opened;
}

std::FILE* createOwnFile(const std::string& path) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = createNew(path, O_WRONLY);
        if (fd >= 0)
            return streamOf(fd, "wb");
        if (errno != EEXIST || (::unlink(path.c_str()) != 0 && errno != ENOENT))
            return nullptr;
    }
    return nullptr;
}

} // namespace quelvano
