#include "FileSystemFolders.h"

#include <filesystem>
#include <system_error>

namespace quelvano {

FolderState FileSystemFolders::state(const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder(path);
    if (!std::filesystem::is_directory(folder, error) || error)
        return FolderState::Missing;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return FolderState::Missing;
    return entries == std::filesystem::directory_iterator() ? FolderState::Empty : FolderState::HoldsEntries;
}

std::vector<SourceEntry> FileSystemFolders::entriesBelow(const std::string& path) {
    namespace fs = std::filesystem;
    std::vector<SourceEntry> entries;
    std::error_code error;
    const fs::path root(path);
    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::path relative = walk->path().lexically_relative(root);
        entries.push_back({.path = relative.generic_string(), .symlink = walk->is_symlink(error)});
    }
    return entries;
}

} // namespace quelvano
