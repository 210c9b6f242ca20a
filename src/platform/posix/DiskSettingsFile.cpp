#include "DiskSettingsFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace quelvano {
namespace {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string temporaryPrefix(const std::filesystem::path& target) {
    return '.' + target.filename().string() + '.';
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A save cut short (a crash, a power cut) leaves its temporary file ".NAME.PID.N.tmp" behind. Those of
// processes that have ended are removed; a running process may be writing its own.
void removeLeftovers(const std::filesystem::path& folder, const std::filesystem::path& target) {
    const std::string prefix = temporaryPrefix(target);
    const std::string_view suffix = ".tmp";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix))
            continue;
        const std::string_view rest =
            std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos || !allDigits(rest.substr(0, dot)) ||
            !allDigits(rest.substr(dot + 1)) || dot > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dot))));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(entry.path().c_str());
    }
}

// The file a settings path names, following links, or nothing when a link cannot be followed (a loop,
// a folder on the way that is a file). A link is never replaced by the file it points to.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0)
            return errno == ENOENT ? std::optional(current) : std::nullopt;
        if (!S_ISLNK(info.st_mode))
            return current;
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error)
            return std::nullopt;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return std::nullopt;
}

bool replaceFile(const std::filesystem::path& target, const std::string& bytes) {
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A rename would replace a read-only file; the user made it read-only to keep it as it is.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return false;

    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    removeLeftovers(folder, target);
    const std::string prefix = temporaryPrefix(target) + std::to_string(::getpid()) + '.';
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder / (prefix + std::to_string(attempt) + ".tmp");
        // Made new, nothing followed: a link planted at the name refuses like a file, and the next name is
        // tried.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    if (exists) {
        // Best effort: the new file keeps the old one's owner and permissions.
        std::ignore = ::fchown(fd, old.st_uid, old.st_gid);
        std::ignore = ::fchmod(fd, old.st_mode & 07777);
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

SettingsRead unreadable(const std::filesystem::path& file, int error) {
    return {.found = SettingsRead::Found::Unreadable,
            .bytes = {},
            .file = file.string(),
            .reason = std::strerror(error)};
}

// Nothing at the path, or a folder on the way that is missing or a file: nothing a save could write over.
bool nothingThere(int error) {
    return error == ENOENT || error == ENOTDIR;
}

SettingsRead readWhole(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (!nothingThere(error))
            return unreadable(file, error);
        return {.found = SettingsRead::Found::NoFile,
                .bytes = {},
                .file = file.string(),
                .reason = std::strerror(error)};
    }
    SettingsRead read{.found = SettingsRead::Found::Bytes, .bytes = {}, .file = file.string(), .reason = {}};
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // A folder at the path says EISDIR here.
            read = unreadable(file, errno);
            break;
        }
        if (got == 0)
            break;
        read.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return read;
}

} // namespace

DiskSettingsFile::DiskSettingsFile(std::filesystem::path path, std::filesystem::path carriedFrom)
    : m_path(std::move(path))
    , m_carriedFrom(std::move(carriedFrom)) {}

std::string DiskSettingsFile::path() const {
    return m_path.string();
}

SettingsRead DiskSettingsFile::read() {
    std::error_code error;
    const std::filesystem::path& source =
        !m_carriedFrom.empty() && !std::filesystem::exists(m_path, error) ? m_carriedFrom : m_path;
    return readWhole(source);
}

void DiskSettingsFile::replace(const std::string& bytes) {
    // A settings file that is a link stays one: the file it points to is replaced.
    const std::optional<std::filesystem::path> target = linkTarget(m_path);
    if (!target || !replaceFile(*target, bytes))
        throw SettingsWriteError("Unable to write to " + path());
}

} // namespace quelvano
