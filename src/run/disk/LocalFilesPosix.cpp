/*
 * Answers questions about the disk and changes it on a POSIX system, in two ways. Lookups, renames
 * and single removals go through std::filesystem with an error_code, so a failing call becomes
 * false, an empty value or none. Removing a tree works on open descriptors instead: removeTree
 * opens the parent folder, removeAt handles one entry and calls itself for what lies below, and
 * namesAt lists an open folder. A single TreeRemoval is passed down the whole walk, counting links
 * and holding the failure that stops it.
 */
#include "LocalFiles.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <unistd.h>

namespace quelvano::files {
namespace {

namespace fs = std::filesystem;

// The error arrives as a value because building the text may change errno.
std::string reasonOf(const std::string& shown, int error) {
    return shown + ": " + std::strerror(error);
}

// Every name in the open folder; its descriptor stays open for the caller.
std::optional<std::vector<std::string>> namesAt(int folder) {
    // closedir also closes the descriptor its listing was made from, so the listing gets a
    // duplicate and the caller can go on using its own.
    const int copy = ::dup(folder);
    if (copy < 0)
        return std::nullopt;
    DIR* listing = ::fdopendir(copy);
    // fdopendir takes the descriptor over only when it succeeds; after a failure the copy still
    // has to be closed here.
    if (!listing) {
        ::close(copy);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on a failure, and only errno tells them apart, so
    // it is cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    // Read before closedir, which may set errno itself.
    const bool whole = errno == 0;
    ::closedir(listing);
    return whole ? std::optional(names) : std::nullopt;
}

// Each step is taken relative to the open folder above it and never follows a link (AT_SYMLINK_NOFOLLOW,
// O_NOFOLLOW): a link swapped in for a folder between two steps is met as the link it is.
void removeAt(int parent, const std::string& name, const std::string& shown, TreeRemoval& removal,
              int triesLeft = 2) {
    // An entry that is already gone counts as removed, here and in the later steps, so ENOENT is
    // not a failure.
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            removal.failure = reasonOf(shown, errno);
        return;
    }
    // Files, links, sockets and the like go in one step; unlinkat removes a link and leaves its
    // target alone.
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(parent, name.c_str(), 0) == 0) {
            if (S_ISLNK(info.st_mode))
                ++removal.linksRemoved;
        } else if (errno != ENOENT) {
            removal.failure = reasonOf(shown, errno);
        }
        return;
    }
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        // The entry was a folder a moment ago and is now a link or a file, so it is looked at
        // afresh. With triesLeft starting at 2 there are at most three attempts before the error
        // is reported.
        if ((error == ELOOP || error == ENOTDIR) && triesLeft > 0)
            removeAt(parent, name, shown, removal, triesLeft - 1);
        else if (error != ENOENT)
            removal.failure = reasonOf(shown, error);
        return;
    }
    // A folder kept read-only, as rsync copies a source's mode, is opened up so that its items can go.
    if ((info.st_mode & S_IWUSR) == 0 || (info.st_mode & S_IXUSR) == 0)
        std::ignore = ::fchmod(folder, (info.st_mode & 07777) | S_IRWXU);
    // The names are read in full before the first removal, so deleting does not disturb a listing
    // in progress.
    const std::optional<std::vector<std::string>> names = namesAt(folder);
    if (!names)
        removal.failure = reasonOf(shown, errno);
    for (const std::string& inside : names.value_or(std::vector<std::string>{})) {
        // One descriptor stays open for each level of depth while the walk is below it.
        removeAt(folder, inside, shown + "/" + inside, removal);
        if (removal.failure)
            break;
    }
    ::close(folder);
    // Only an emptied folder can be removed, so after a failure inside it the folder and those
    // above it stay.
    if (!removal.failure && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        removal.failure = reasonOf(shown, errno);
}

} // namespace

// Follows links, so a link whose target is gone counts as missing; so does a path that cannot be
// examined.
bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isLink(const std::string& path) {
    std::error_code error;
    return fs::is_symlink(path, error);
}

std::optional<std::vector<FolderEntry>> entriesOf(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator walk(folder, error);
    if (error)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    // directory_iterator leaves out "." and ".." by itself, unlike readdir in namesAt.
    for (; walk != fs::directory_iterator(); walk.increment(error)) {
        if (error)
            return std::nullopt;
        // The status is the entry's own: a link to a folder has isLink true and isFolder false.
        const fs::file_status status = walk->symlink_status(error);
        entries.push_back({.name = walk->path().filename().string(),
                           .isFolder = fs::is_directory(status),
                           .isLink = fs::is_symlink(status)});
    }
    return entries;
}

std::optional<std::string> realPath(const std::string& path) {
    std::error_code error;
    // If /mnt/link points to /data and "new" does not exist, "/mnt/link/new" becomes "/data/new".
    const fs::path real = fs::weakly_canonical(path, error);
    if (error)
        return std::nullopt;
    return real.generic_string();
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    return size;
}

std::optional<FileFacts> regularFileFacts(const std::string& path) {
    std::error_code error;
    // This must come first, since file_size and last_write_time below would follow a link.
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    // The count runs from the file clock's own epoch and may be negative; floor still goes to the
    // earlier second, so -0.5 gives -1 where a plain cast would give 0.
    return FileFacts{.size = size,
                     .modified =
                         std::chrono::floor<std::chrono::seconds>(modified.time_since_epoch()).count()};
}

std::optional<std::uint64_t> freeSpace(const std::string& path) {
    std::error_code error;
    const fs::space_info space = fs::space(path, error);
    if (error)
        return std::nullopt;
    // Unlike the free member, available leaves out space reserved for privileged processes.
    return space.available;
}

bool rename(const std::string& from, const std::string& to) {
    std::error_code error;
    // A move to another filesystem fails here, as nothing is copied instead.
    fs::rename(from, to, error);
    return !error;
}

bool remove(const std::string& path) {
    std::error_code error;
    return fs::remove(path, error);
}

TreeRemoval removeTree(const std::string& folder, const std::string& name) {
    TreeRemoval removal;
    const int parent = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parent < 0) {
        removal.failure = reasonOf(folder, errno);
        return removal;
    }
    removeAt(parent, name, folder + "/" + name, removal);
    ::close(parent);
    return removal;
}

std::string temporaryFolder() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    return error ? std::string() : folder.string();
}

bool makePrivateFolder(const std::string& path) {
    std::error_code error;
    // For a folder that already exists create_directory returns false without setting an error, so
    // the result is tested and not the error.
    if (!fs::create_directory(path, error))
        return false;
    // Replacing the mode gives exactly 0700, whatever the umask left.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
    return !error;
}

} // namespace quelvano::files
