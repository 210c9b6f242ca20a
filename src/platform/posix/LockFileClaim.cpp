#include "LockFileClaim.h"

#include "OwnProgramPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quelvano {
namespace {

std::filesystem::path followed(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path real =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path : real;
}

bool sameFile(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool tryFlock(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Who holds the lock, for a person who finds it: the pid, then the program's file name.
void writeOwner(int fd) {
    const std::string owner = std::to_string(::getpid()) + '\n' + ownProgramPath().filename().string() + '\n';
    // A note that cannot be written (a full disk) leaves the lock held all the same.
    if (::ftruncate(fd, 0) != 0)
        return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, owner.data(), owner.size(), 0);
}

} // namespace

LockFileClaim::LockFileClaim(const std::filesystem::path& settingsPath, Holder holder)
    : m_settings(followed(settingsPath))
    , m_lock(lockPath(m_settings, holder))
    , m_holder(holder) {}

LockFileClaim::~LockFileClaim() {
    release();
}

std::filesystem::path LockFileClaim::lockPath(const std::filesystem::path& settingsPath, Holder holder) {
    std::filesystem::path lock = settingsPath;
    lock += holder == Holder::Window ? ".janela.lock" : ".lock";
    return lock;
}

std::string LockFileClaim::holdName() const {
    return m_lock.string();
}

bool LockFileClaim::claim() {
    if (m_lockFd >= 0 || m_settingsFd >= 0)
        return true;
    if (!holdLockFile())
        return false;
    if (m_holder == Holder::Run && !holdSettingsFile()) {
        release();
        return false;
    }
    return true;
}

// A lock file that cannot be opened (made unreadable) is replaced. A folder where no lock file can be made
// at all (read-only, full) must not keep the program from starting; the settings file's own hold remains.
bool LockFileClaim::holdLockFile() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::open(m_lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && (errno == EACCES || errno == ELOOP) && ::unlink(m_lock.c_str()) == 0)
            continue;
        if (fd < 0)
            return true;
        if (!tryFlock(fd)) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return !held;
        }
        // Another program may have removed the file between the open and the lock, on its way out.
        if (!sameFile(fd, m_lock)) {
            ::close(fd);
            continue;
        }
        writeOwner(fd);
        m_lockFd = fd;
        return true;
    }
    return true;
}

bool LockFileClaim::holdSettingsFile() {
    const int fd = ::open(m_settings.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Not there yet (a first start): the lock file holds it.
    if (fd < 0)
        return true;
    if (!tryFlock(fd)) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    m_settingsFd = fd;
    return true;
}

// The lock file goes while still locked, so that a program waiting on it finds its file gone and opens
// a new one.
void LockFileClaim::release() {
    if (m_settingsFd >= 0)
        ::close(std::exchange(m_settingsFd, -1));
    if (m_lockFd >= 0) {
        if (sameFile(m_lockFd, m_lock))
            ::unlink(m_lock.c_str());
        ::close(std::exchange(m_lockFd, -1));
    }
}

} // namespace quelvano
