/*
 * Thin wrappers over std::filesystem that take errors through an error_code and turn them into
 * false, an empty optional or an empty string. They keep no state between calls. They differ in
 * how they treat symlinks: some look at the link itself, others at what it points to.
 */
#include "LocalFiles.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace quelvano::files {
namespace {

namespace fs = std::filesystem;

} // namespace

// Follows links, so a link whose target is gone does not exist here although isLink still reports
// it.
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
    for (; walk != fs::directory_iterator(); walk.increment(error)) {
        if (error)
            return std::nullopt;
        // The status of the entry itself: a link to a folder has isLink set and isFolder unset, so
        // a walk that descends by isFolder does not leave the tree or circle.
        const fs::file_status status = walk->symlink_status(error);
        entries.push_back({.name = walk->path().filename().string(),
                           .isFolder = fs::is_directory(status),
                           .isLink = fs::is_symlink(status)});
    }
    return entries;
}

std::optional<std::string> realPath(const std::string& path) {
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist yet; it resolves the part that
    // exists and tidies the rest.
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
    // Asked without following links, so a link to a regular file is refused. A missing path or a
    // failed query is not a regular file either and ends here.
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    // Whole seconds, rounded down also below zero (-1.5 becomes -2), counted from the file clock's
    // own epoch. That epoch need not be 1970, so compare these values with each other and not with
    // Unix times.
    return FileFacts{.size = size,
                     .modified =
                         std::chrono::floor<std::chrono::seconds>(modified.time_since_epoch()).count()};
}

std::optional<std::uint64_t> freeSpace(const std::string& path) {
    std::error_code error;
    const fs::space_info space = fs::space(path, error);
    if (error)
        return std::nullopt;
    // The space this process may use, which can be less than what is free where the system
    // reserves some.
    return space.available;
}

bool rename(const std::string& from, const std::string& to) {
    std::error_code error;
    // An existing file at the target is replaced. A move to another filesystem fails, since
    // nothing is copied.
    fs::rename(from, to, error);
    return !error;
}

bool remove(const std::string& path) {
    std::error_code error;
    // False also when there was nothing to remove; a folder goes only when empty.
    return fs::remove(path, error);
}

std::string temporaryFolder() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    return error ? std::string() : folder.string();
}

bool makePrivateFolder(const std::string& path) {
    std::error_code error;
    // An already existing folder counts as failure, so true means that this call created it.
    if (!fs::create_directory(path, error))
        return false;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
    return !error;
}

} // namespace quelvano::files
