#include "platform/OwnFile.h"
#include "run/disk/FilePaths.h"
#include "run/disk/LocalFiles.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace quelvano {
namespace {

bool isLinkTag(DWORD tag) {
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// The entry itself, a link not followed. Other reparse points (a file a cloud drive keeps) are files.
HANDLE openEntry(const std::string& path, DWORD creation) {
    return CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, creation, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool isLinkHandle(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) &&
           (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && isLinkTag(info.ReparseTag);
}

std::FILE* appendStream(HANDLE handle) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "ab");
    if (!file)
        _close(fd);
    return file;
}

std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Whether the entry at the path can be removed as itself. Windows removes a symbolic link or a junction as
// the link. Wine shows a Unix link to a file as a plain file, and one to a folder as a reparse point with
// no tag, and removing either removes what it points to: an entry the system finds elsewhere than where it
// lies is such a link, and is left.
bool removableAsItself(const std::string& path) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return isLinkTag(found.dwReserved0);
    const std::optional<std::string> real = files::realPath(path);
    const std::optional<std::string> folder = files::realPath(folderOf(path));
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    return real && folder && lowered(*real) == lowered(*folder + "/" + name);
}

} // namespace

std::optional<std::string> linkAt(const std::string& path) {
    if (!files::isLink(path))
        return std::nullopt;
    // The file it points to; a link that points nowhere is followed no further than itself.
    const std::optional<std::string> real = files::realPath(path);
    const std::optional<std::string> itself = files::realPath(folderOf(path));
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    if (!real || (itself && *real == *itself + "/" + name))
        return std::string();
    return *real;
}

OwnFileOpened appendToOwnFile(const std::string& path) {
    OwnFileOpened opened;
    HANDLE handle = openEntry(path, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE)
        return opened;
    opened.created = GetLastError() != ERROR_ALREADY_EXISTS;
    if (isLinkHandle(handle)) {
        CloseHandle(handle);
        opened.replacedLink = linkAt(path).value_or(std::string());
        if (!files::remove(path))
            return opened;
        handle = openEntry(path, CREATE_NEW);
        if (handle == INVALID_HANDLE_VALUE)
            return opened;
        opened.created = true;
    }
    opened.file = appendStream(handle);
    return opened;
}

std::FILE* createOwnFile(const std::string& path) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // CREATE_NEW refuses a link at the path as it refuses a file.
        const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            std::FILE* file = _fdopen(fd, "wb");
            if (!file)
                _close(fd);
            return file;
        }
        if (errno != EEXIST || !removableAsItself(path) || !files::remove(path))
            return nullptr;
    }
    return nullptr;
}

} // namespace quelvano
