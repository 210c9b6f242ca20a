#include "HistoryFile.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quelvano {
namespace {

namespace fs = std::filesystem;

// Binary mode: no CR is added before "\n" on Windows.
std::FILE* openForAppend(const fs::path& path) {
#ifdef _WIN32
    return ::_wfopen(path.c_str(), L"ab");
#else
    return std::fopen(path.c_str(), "ab");
#endif
}

// fflush only hands the bytes to the system; the computer may be switched off right after a line is
// written, so the system is asked to put them on the disk.
bool syncToDisk(std::FILE* file) {
#ifdef _WIN32
    return ::_commit(::_fileno(file)) == 0;
#else
    // EINVAL: a file that cannot be synced, such as /dev/null; the bytes went as far as they can.
    return ::fsync(::fileno(file)) == 0 || errno == EINVAL;
#endif
}

// A new file, or one renamed, is only sure to be found after a power cut once its folder is synced too.
// NTFS keeps its folders in its journal, so Windows needs nothing here.
void syncFolder([[maybe_unused]] const fs::path& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

} // namespace

HistoryFile::HistoryFile(fs::path path, std::uintmax_t limitBytes)
    : m_path(std::move(path))
    , m_olderPath(fs::path(m_path) += ".1")
    , m_folder(m_path.has_parent_path() ? m_path.parent_path() : fs::path("."))
    , m_limitBytes(limitBytes) {}

// Nothing here allocates or throws: the paths are made in the constructor and the filesystem calls take
// an error code.
bool HistoryFile::append(const std::string& line) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(m_path, error);
    bool isNew = static_cast<bool>(error);
    if (!error && size > 0 && size + line.size() + 1 > m_limitBytes) {
        // When the rename fails the line still goes into the current file: the bound gives way before a
        // record is lost.
        fs::rename(m_path, m_olderPath, error);
        isNew = !error;
    }

    std::FILE* file = openForAppend(m_path);
    if (!file)
        return false;
    bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    written = written && std::fputc('\n', file) != EOF;
    written = written && std::fflush(file) == 0 && syncToDisk(file);
    written = std::fclose(file) == 0 && written;
    if (written && isNew)
        syncFolder(m_folder);
    return written;
}

std::string HistoryFile::location() const {
    return m_path.string();
}

fs::path historyFilePath(const fs::path& settingsPath) {
    return fs::path(settingsPath).replace_extension(".log");
}

} // namespace quelvano
