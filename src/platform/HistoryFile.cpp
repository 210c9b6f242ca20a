#include "HistoryFile.h"

#include "OwnFile.h"
#include "run/disk/FilePaths.h"
#include "run/disk/LocalFiles.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quelvano {
namespace {

constexpr const char* kHistoryName = "O histórico";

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
void syncFolder([[maybe_unused]] const std::string& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

} // namespace

// Lines kept in memory beyond this are written at once, so that a long list cannot fill the memory.
constexpr std::size_t kMostPendingBytes = std::size_t{1024} * 1024;

HistoryFile::HistoryFile(std::string path, std::uintmax_t limitBytes)
    : m_path(std::move(path))
    , m_folder(folderOf(m_path))
    , m_limitBytes(limitBytes) {}

HistoryFile::~HistoryFile() {
    flush();
}

bool HistoryFile::append(const std::string& line) {
    m_pending += line;
    m_pending += '\n';
    return m_pending.size() < kMostPendingBytes || flush();
}

// Nothing here throws. Lines that could not be written are
// dropped, said once by the caller, rather than kept to grow without end.
bool HistoryFile::flush() {
    if (m_pending.empty())
        return true;
    const std::string batch = std::exchange(m_pending, {});
    const OwnFileOpened opened = appendToOwnFile(m_path);
    if (opened.replacedLink && opened.file)
        m_notices.push_back(linkReplacedLine(kHistoryName, m_path, *opened.replacedLink));
    // A link that stays is told once, not at every flush of the run.
    if (opened.replacedLink && !opened.file) {
        const std::string refused = linkRefusedLine(kHistoryName, m_path, *opened.replacedLink);
        if (refused != m_refusalTold)
            m_notices.push_back(refused);
        m_refusalTold = refused;
    }
    std::FILE* file = opened.file;
    if (!file)
        return false;
    m_refusalTold.clear();
    bool written = std::fwrite(batch.data(), 1, batch.size(), file) == batch.size();
    written = written && std::fflush(file) == 0 && syncToDisk(file);
    written = std::fclose(file) == 0 && written;
    if (written && opened.created)
        syncFolder(m_folder);
    return written;
}

void HistoryFile::notice(const std::string& line) {
    m_notices.push_back(line);
}

std::vector<std::string> HistoryFile::takeNotices() {
    return std::exchange(m_notices, {});
}

void HistoryFile::beginRun() {
    flush();
    const std::optional<std::uint64_t> size = files::fileSize(m_path);
    if (!size || *size < m_limitBytes || *size == 0)
        return;
    // When a rename fails the run still writes into the current file: the bound gives way before a record
    // is lost.
    for (int older = kOlderGenerations; older > 1; --older)
        if (files::exists(generation(older - 1)))
            files::rename(generation(older - 1), generation(older));
    files::rename(m_path, generation(1));
    syncFolder(m_folder);
}

std::string HistoryFile::generation(int number) const {
    return m_path + "." + std::to_string(number);
}

std::string HistoryFile::location() const {
    return m_path;
}

std::string historyFilePath(const std::string& settingsPath) {
    return withExtension(settingsPath, ".log");
}

} // namespace quelvano
