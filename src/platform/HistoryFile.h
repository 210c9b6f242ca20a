#pragma once

#include "run/RunHistory.h"

#include <cstdint>
#include <filesystem>

namespace quelvano {

// The run history as a file of lines, each written as given with "\n" after it, on every platform. It
// stays under a size: when a line would take it past the limit, the file is renamed to its name with
// ".1" appended (replacing the one before) and the line starts a fresh file.
class HistoryFile : public RunHistory {
public:
    explicit HistoryFile(std::filesystem::path path, std::uintmax_t limitBytes = std::uintmax_t{1024} * 1024);

    bool append(const std::string& line) override;
    std::string location() const override;

private:
    std::filesystem::path m_path;
    std::filesystem::path m_olderPath;
    std::filesystem::path m_folder;
    std::uintmax_t m_limitBytes;
};

// The history file beside the settings file: the same folder and name, with the extension ".log".
std::filesystem::path historyFilePath(const std::filesystem::path& settingsPath);

} // namespace quelvano
