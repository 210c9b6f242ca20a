#include "FileSystemFolders.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quelvano {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The program's text is in Windows' ANSI code page, as the pickers and the settings file give it. The
// standard library would read its bytes as Latin-1, and so miss a folder named with "–", "€" or "Œ" of
// Windows-1252: the name goes through Windows' own conversion to the wide functions instead.
fs::path systemFolder(const std::string& path) {
    const int count = static_cast<int>(path.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, path.data(), count, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), count, wide.data(), static_cast<int>(wide.size()));
    return fs::path(wide);
}

std::string programText(const fs::path& path) {
    const std::wstring wide = path.generic_wstring();
    const int count = static_cast<int>(wide.size());
    std::string text(static_cast<std::size_t>(
                         WideCharToMultiByte(CP_ACP, 0, wide.data(), count, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), count, text.data(), static_cast<int>(text.size()), nullptr,
                        nullptr);
    return text;
}
#else
fs::path systemFolder(const std::string& path) {
    return fs::path(path);
}

std::string programText(const fs::path& path) {
    return path.generic_string();
}
#endif

} // namespace

FolderState FileSystemFolders::state(const std::string& path) {
    std::error_code error;
    const fs::path folder = systemFolder(path);
    if (!fs::is_directory(folder, error) || error)
        return FolderState::Missing;
    fs::directory_iterator entries(folder, error);
    if (error)
        return FolderState::Missing;
    return entries == fs::directory_iterator() ? FolderState::Empty : FolderState::HoldsEntries;
}

std::string FileSystemFolders::resolved(const std::string& path) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(systemFolder(path), error);
    return error ? path : programText(real);
}

bool FileSystemFolders::isLink(const std::string& path) {
    std::error_code error;
    return fs::is_symlink(systemFolder(path), error) && !error;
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

std::vector<std::string> FileSystemFolders::foldersIn(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entries(systemFolder(path), error);
         !error && entries != fs::directory_iterator(); entries.increment(error))
        if (entries->is_directory(error) && !entries->is_symlink(error))
            names.push_back(programText(entries->path().filename()));
    return names;
}

std::optional<std::string> FileSystemFolders::removeFolder(const std::string& path) {
    std::error_code error;
    fs::remove_all(systemFolder(path), error);
    if (error)
        return error.message();
    return std::nullopt;
}

} // namespace quelvano
