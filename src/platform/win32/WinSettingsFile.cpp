#include "WinSettingsFile.h"

#include <algorithm>
#include <vector>
#include <windows.h>

namespace quelvano {
namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle)
        : m_handle(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    bool close() {
        if (!valid())
            return true;
        const bool closed = CloseHandle(m_handle) != 0;
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return ".";
    // Keeps the separator of a drive root ("C:\").
    if (slash == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, slash);
}

bool writeAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

WinSettingsFile::WinSettingsFile(std::string path)
    : m_path(std::move(path)) {}

std::string WinSettingsFile::path() const {
    return m_path;
}

std::optional<std::string> WinSettingsFile::read() {
    FileHandle file(CreateFileA(m_path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return std::nullopt;
    std::string bytes;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer.data(), got);
    }
}

void WinSettingsFile::replace(const std::string& bytes) {
    const SettingsWriteError refused("Unable to write to " + m_path);
    char temporary[MAX_PATH];
    if (!GetTempFileNameA(folderOf(m_path).c_str(), "qlv", 0, temporary))
        throw refused;

    FileHandle file(
        CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const bool written = file.valid() && writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    if (!file.close() || !written ||
        !MoveFileExA(temporary, m_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary);
        throw refused;
    }
}

std::string settingsPathBeside(const std::string& programPath) {
    const std::size_t nameStart = programPath.find_last_of("\\/:");
    const std::size_t dot = programPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
    return (hasExtension ? programPath.substr(0, dot) : programPath) + ".ini";
}

} // namespace quelvano
