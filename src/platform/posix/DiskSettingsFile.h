#pragma once

#include "settings/SettingsFile.h"

#include <filesystem>

namespace quelvano {

// The settings file on disk. A save writes a temporary file beside it, flushes it and renames it over
// the old one, so the file is either the old one or the new one, never half of each. Until the file
// exists, it reads as the file it is carried from, when one is given.
class DiskSettingsFile : public SettingsFile {
public:
    explicit DiskSettingsFile(std::filesystem::path path, std::filesystem::path carriedFrom = {});

    std::string path() const override;
    SettingsRead read() override;
    void replace(const std::string& bytes) override;

private:
    std::filesystem::path m_path;
    std::filesystem::path m_carriedFrom;
};

} // namespace quelvano
