#pragma once

#include "settings/SettingsFile.h"

namespace quelvano {

// The settings file through the ANSI file functions, so that a path in the ANSI code page (as
// GetModuleFileNameA gives it) names the right file. A save writes a temporary file in the same folder
// and moves it over the old one, so the file is always either the old one or the new one.
class WinSettingsFile : public SettingsFile {
public:
    explicit WinSettingsFile(std::string path);

    std::string path() const override;
    SettingsRead read() override;
    void replace(const std::string& bytes) override;

private:
    std::string m_path;
};

// The program's path with its extension replaced by ".ini", or ".ini" appended when it has none.
std::string settingsPathBeside(const std::string& programPath);

} // namespace quelvano
