#include "FilePaths.h"
#include "LocalFiles.h"

#include <windows.h>

namespace quelvano::files {
namespace {

DWORD attributesOf(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

// Cygwin, and so rsync, takes both a symbolic link and a junction for a link. Windows gives every reparse
// point a tag; Wine shows a Unix link to a folder as a reparse point with none.
bool isLinkTag(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT || tag == 0);
}

// Opened for its attributes only; a folder needs the backup flag to be opened at all.
HANDLE openFollowingLinks(const std::string& path) {
    return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// "\\?\C:\x" and "\\?\UNC\host\share" as a user writes them.
std::string withoutLongPrefix(std::string path) {
    if (path.starts_with("\\\\?\\UNC\\"))
        return "\\\\" + path.substr(8);
    if (path.starts_with("\\\\?\\"))
        return path.substr(4);
    return path;
}

std::optional<std::string> finalPath(const std::string& path) {
    const HANDLE file = openFollowingLinks(path);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string final(MAX_PATH, '\0');
    DWORD length = GetFinalPathNameByHandleA(file, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleA(file, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    CloseHandle(file);
    if (length == 0 || length >= final.size())
        return std::nullopt;
    final.resize(length);
    return withoutLongPrefix(final);
}

std::string systemReason(const std::string& shown) {
    return shown + ": erro " + std::to_string(GetLastError());
}

std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct FoundEntry {
    std::string name;
    DWORD attributes = 0;
    DWORD tag = 0;
};

std::vector<FoundEntry> foundIn(const std::string& folder) {
    std::vector<FoundEntry> found;
    WIN32_FIND_DATAA data{};
    const HANDLE search = FindFirstFileA(joinedPath(folder, "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..")
            found.push_back({name, data.dwFileAttributes, data.dwReserved0});
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return found;
}

constexpr const char* kLinkKept = ": um link que o sistema só removeria apagando aquilo para onde ele aponta";

// A reparse point is never entered: a junction or a symbolic link is removed as itself, as is any other
// reparse point (a cloud drive's placeholder), since what lies behind it is not the folder's. Wine differs
// from Windows here: it shows a Unix link to a folder as a reparse point with no tag and a Unix link to a
// file as a plain file, and deleting either deletes what it points to. Such an entry is told by where the
// system finds it (its final path is not its folder's and its name) and left where it is.
void removeEntry(const std::string& path, const std::string& expectedFinal, const FoundEntry& entry,
                 TreeRemoval& removal) {
    const bool folder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && entry.tag != 0) {
        if ((entry.attributes & FILE_ATTRIBUTE_READONLY) != 0)
            SetFileAttributesA(path.c_str(), entry.attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
        if ((folder ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str())) != 0)
            ++removal.linksRemoved;
        else
            removal.failure = systemReason(path);
        return;
    }
    const std::optional<std::string> final = finalPath(path);
    if ((entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !final ||
        lowered(*final) != lowered(expectedFinal)) {
        removal.failure = path + kLinkKept;
        return;
    }
    if ((entry.attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(path.c_str(), entry.attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    if (!folder) {
        if (!DeleteFileA(path.c_str()))
            removal.failure = systemReason(path);
        return;
    }
    for (const FoundEntry& inside : foundIn(path)) {
        removeEntry(joinedPath(path, inside.name), joinedPath(expectedFinal, inside.name), inside, removal);
        if (removal.failure)
            return;
    }
    if (!RemoveDirectoryA(path.c_str()))
        removal.failure = systemReason(path);
}

} // namespace

bool exists(const std::string& path) {
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(const std::string& path) {
    const HANDLE file = openFollowingLinks(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool folder = GetFileInformationByHandle(file, &information) &&
                        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(file);
    return folder;
}

bool isLink(const std::string& path) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return isLinkTag(found.dwFileAttributes, found.dwReserved0);
}

std::optional<std::vector<FolderEntry>> entriesOf(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(joinedPath(folder, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND && isFolder(folder)
                   ? std::optional<std::vector<FolderEntry>>(std::vector<FolderEntry>())
                   : std::nullopt;
    std::vector<FolderEntry> entries;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        entries.push_back({.name = name,
                           .isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           .isLink = isLinkTag(found.dwFileAttributes, found.dwReserved0)});
    } while (FindNextFileA(search, &found));
    const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    if (!whole)
        return std::nullopt;
    return entries;
}

std::optional<std::string> realPath(const std::string& path) {
    std::optional<std::string> real = finalPath(path);
    if (!real) {
        // What does not exist yet is kept as written, below the real path of what does.
        const std::string folder = folderOf(path);
        if (folder == path || folder == ".")
            return std::nullopt;
        real = realPath(folder);
        if (!real)
            return std::nullopt;
        real = joinedPath(*real, path.substr(path.find_last_of("\\/") + 1));
    }
    for (char& c : *real)
        if (c == '\\')
            c = '/';
    return real;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<FileFacts> regularFileFacts(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return std::nullopt;
    // A FILETIME counts 100-nanosecond steps.
    constexpr std::uint64_t kStepsPerSecond = 10'000'000;
    const std::uint64_t steps = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                data.ftLastWriteTime.dwLowDateTime;
    return FileFacts{.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                     .modified = static_cast<std::int64_t>(steps / kStepsPerSecond)};
}

std::optional<std::uint64_t> freeSpace(const std::string& path) {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(path.c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return available.QuadPart;
}

bool rename(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool remove(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return RemoveDirectoryA(path.c_str()) != 0;
    return DeleteFileA(path.c_str()) != 0;
}

TreeRemoval removeTree(const std::string& folder, const std::string& name) {
    TreeRemoval removal;
    // GetFileAttributes tells of the entry itself, a link not followed.
    const DWORD above = attributesOf(folder);
    const std::optional<std::string> folderFinal = finalPath(folder);
    if (above == INVALID_FILE_ATTRIBUTES || (above & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (above & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !folderFinal) {
        removal.failure = folder + ": não é uma pasta";
        return removal;
    }
    WIN32_FIND_DATAA data{};
    const std::string path = joinedPath(folder, name);
    const HANDLE search = FindFirstFileA(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return removal;
    FindClose(search);
    removeEntry(path, joinedPath(*folderFinal, name), {name, data.dwFileAttributes, data.dwReserved0},
                removal);
    return removal;
}

std::string temporaryFolder() {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH)
        return {};
    return std::string(folder, length);
}

// The folder inherits the access list of the temporary folder, which on Windows is the user's own.
bool makePrivateFolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

} // namespace quelvano::files
