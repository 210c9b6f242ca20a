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

std::string FileSystemFolders::resolved(const std::string& path) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    return error ? path : real.generic_string();
}

bool FileSystemFolders::isLink(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::path(path), error) && !error;
}

} // namespace quelvano
