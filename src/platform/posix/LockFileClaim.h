#pragma once

#include "platform/SettingsClaim.h"

#include <QLockFile>
#include <filesystem>

namespace quelvano {

// The lock file beside the settings file ("quelvano.ini.lock"). A lock left by a program that ended
// without removing it (a crash, kill -9) names a process that no longer runs, and is taken over.
class LockFileClaim : public SettingsClaim {
public:
    explicit LockFileClaim(const std::filesystem::path& settingsPath);

    bool claim() override;

    static std::filesystem::path lockPath(const std::filesystem::path& settingsPath);

private:
    QLockFile m_lock;
};

} // namespace quelvano
