#pragma once

#include "platform/SettingsClaim.h"

#include <string>
#include <windows.h>

namespace quelvano {

// One program per settings file on Windows: a named mutex made from the file's path. Windows lets go of it
// when its program ends, however it ends, so no stale hold can outlive a crash.
class WinMutexClaim : public SettingsClaim {
public:
    explicit WinMutexClaim(const std::string& settingsPath);
    ~WinMutexClaim() override;

    WinMutexClaim(const WinMutexClaim&) = delete;
    WinMutexClaim& operator=(const WinMutexClaim&) = delete;

    bool claim() override;
    std::string holdName() const override { return m_name; }

private:
    std::string m_name;
    HANDLE m_mutex = nullptr;
};

} // namespace quelvano
