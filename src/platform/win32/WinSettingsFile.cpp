/*
 * Reads the settings file whole into memory and saves it by way of a temporary file. A read tells
 * a file that is not there from one that cannot be read, and gives the system's reason for either.
 * A save creates, fills, flushes and closes the temporary file before moving it over the settings
 * file, in that order. A step that fails ends the save with a SettingsWriteError and leaves the
 * old file in place.
 */
#include "WinSettingsFile.h"

#include "run/disk/FilePaths.h"

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>

namespace quelvano {
namespace {

// Owns one file handle and closes it on every way out, exceptions included. It cannot be copied,
// as two owners would close the same handle twice.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle)
        : m_handle(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    // Tells whether closing succeeded, which a save has to know before it moves the file. The
    // handle is forgotten afterwards, so the destructor does nothing after an explicit close.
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

// A new file for a save to write, under a name of its own in `folder`, its path put in `temporary`.
// CREATE_NEW refuses whatever stands at a name, a link put there included, so nothing is ever written
// through one: the next name is tried.
HANDLE newTemporaryFile(const std::string& folder, char (&temporary)[MAX_PATH]) {
    // An odd number from 1 to 65535 taken from the process id, 11 for id 5, so that programs
    // saving at the same time tend to begin at different names. Given a number other than zero,
    // GetTempFileNameA only builds the name and creates nothing, which leaves the creation to
    // CREATE_NEW.
    const UINT first = static_cast<UINT>(GetCurrentProcessId() & 0x7FFF) * 2 + 1;
    for (UINT attempt = 0; attempt < 100; ++attempt) {
        if (!GetTempFileNameA(folder.c_str(), "qlv", (first + attempt) & 0xFFFF, temporary))
            return INVALID_HANDLE_VALUE;
        const HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        // Only a name already taken is worth another try; a missing folder or a denied access
        // would refuse the next name too.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// The system's own words for an error, in the user's language, without the line end and full stop.
std::string systemMessage(DWORD error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast below and the LocalFree, which accepts null when there was no message.
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text ? std::string(text, length) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message.empty() ? "erro " + std::to_string(error) : message;
}

bool writeAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 MiB a call, so the count always fits a DWORD: 2.5 MiB goes out as 1, 1 and
        // 0.5. A call that writes nothing counts as a failure, or the loop would never end.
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

SettingsRead WinSettingsFile::read() {
    FileHandle file(CreateFileA(m_path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        // Taken before anything else is called, since a later system call may overwrite it.
        const DWORD error = GetLastError();
        const bool nothingThere = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {.found = nothingThere ? SettingsRead::Found::NoFile : SettingsRead::Found::Unreadable,
                .bytes = {},
                .file = m_path,
                .reason = systemMessage(error)};
    }
    SettingsRead read{.found = SettingsRead::Found::Bytes, .bytes = {}, .file = m_path, .reason = {}};
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return {.found = SettingsRead::Found::Unreadable,
                    .bytes = {},
                    .file = m_path,
                    .reason = systemMessage(GetLastError())};
        // A successful read of zero bytes is the end of the file; an empty file therefore gives
        // Bytes with nothing in them.
        if (got == 0)
            return read;
        read.bytes.append(buffer.data(), got);
    }
}

void WinSettingsFile::replace(const std::string& bytes) {
    const SettingsWriteError refused("Unable to write to " + m_path);
    char temporary[MAX_PATH];
    FileHandle file(newTemporaryFile(folderOf(m_path), temporary));
    if (!file.valid())
        throw refused;
    const bool written = file.valid() && writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    // Closing comes first in the condition so that it happens even after a failed write: the file
    // was opened without sharing, and neither the move nor the deletion could work while it is
    // open.
    if (!file.close() || !written ||
        !MoveFileExA(temporary, m_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary);
        throw refused;
    }
}

std::string settingsPathBeside(const std::string& programPath) {
    const std::size_t nameStart = programPath.find_last_of("\\/:");
    const std::size_t dot = programPath.rfind('.');
    // A dot counts only within the file name: "C:\app.v2\tool" has its last dot in the folder and
    // becomes "C:\app.v2\tool.ini", while "C:\app\tool.exe" becomes "C:\app\tool.ini".
    const bool hasExtension = dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
    return (hasExtension ? programPath.substr(0, dot) : programPath) + ".ini";
}

} // namespace quelvano
