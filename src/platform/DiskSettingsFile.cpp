/*
 * Reads a settings file whole and replaces it whole, so that another reader finds the old bytes or
 * the new ones, not a mixture. A replacement follows a link to its target, writes a temporary file
 * in the same folder, syncs it and renames it over the target. Reading reports failure as an empty
 * optional, replacing by throwing SettingsWriteError.
 */
#include "DiskSettingsFile.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace quelvano {
namespace {

// write() may take fewer bytes than asked, so each turn resumes at `done`: if 4 of 10 bytes are
// taken, the next call asks for the other 6.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal came before anything was written; the same bytes are tried again.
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

bool replaceFile(const std::filesystem::path& target, const std::string& bytes) {
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A rename would replace a read-only file; the user made it read-only to keep it as it is.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return false;

    // The temporary file must share the target's folder, as rename() cannot cross filesystems. A
    // bare file name has no parent, so "." stands in.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::string prefix = '.' + target.filename().string() + '.' + std::to_string(::getpid()) + '.';
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder / (prefix + std::to_string(attempt) + ".tmp");
        // O_EXCL refuses a name already taken, so a leftover file is not written over; the next
        // number is tried instead.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    if (exists) {
        // Best effort: the new file keeps the old one's owner and permissions.
        std::ignore = ::fchown(fd, old.st_uid, old.st_gid);
        // The mode is set after the owner, since changing the owner can clear the set-user-ID and
        // set-group-ID bits.
        std::ignore = ::fchmod(fd, old.st_mode & 07777);
    }
    // The bytes must be on the disk before the rename, or a power cut could leave the target's
    // name on an incomplete file.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close() stands first so that it runs even when writing failed.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace

DiskSettingsFile::DiskSettingsFile(std::filesystem::path path)
    : m_path(std::move(path)) {}

std::string DiskSettingsFile::path() const {
    return m_path.string();
}

std::optional<std::string> DiskSettingsFile::read() {
    std::error_code error;
    if (std::filesystem::is_directory(m_path, error))
        return std::nullopt;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

void DiskSettingsFile::replace(const std::string& bytes) {
    // A settings file that is a link stays one: the file it points to is replaced.
    std::filesystem::path target = m_path;
    std::error_code error;
    if (std::filesystem::is_symlink(m_path, error)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(m_path, error);
        if (!error)
            target = resolved;
    }
    if (!replaceFile(target, bytes))
        throw SettingsWriteError("Unable to write to " + path());
}

} // namespace quelvano
