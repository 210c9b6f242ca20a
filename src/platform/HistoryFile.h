#pragma once

#include "run/seams/RunHistory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quelvano {

// The run history as a file of lines, each written as given with "\n" after it, on every platform. Lines
// wait in memory until a flush, which writes them and syncs them to the disk at once. The file is kept
// near a size: when a run begins on a file that has reached the limit, the file becomes the older
// generation ".1", ".1" becomes ".2" and so on, and the oldest is dropped. A run's lines are never moved
// away while it goes on. A link in the file's place is replaced by a file of its own, never written
// through; that, and what the files beside it found in their places, is told as the run's notices.
class HistoryFile : public RunHistory {
public:
    static constexpr int kOlderGenerations = 3;

    explicit HistoryFile(std::string path, std::uintmax_t limitBytes = std::uintmax_t{1024} * 1024);
    ~HistoryFile() override;

    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    bool append(const std::string& line) override;
    bool flush() override;
    void beginRun() override;
    std::string location() const override;
    std::vector<std::string> takeNotices() override;

    // A line for the run's log about a file kept beside the history.
    void notice(const std::string& line);

private:
    std::string generation(int number) const;

    std::string m_path;
    std::string m_folder;
    std::uintmax_t m_limitBytes;
    std::string m_pending;
    std::vector<std::string> m_notices;
    std::string m_refusalTold;
};

// The history file beside the settings file: the same folder and name, with the extension ".log".
std::string historyFilePath(const std::string& settingsPath);

} // namespace quelvano
