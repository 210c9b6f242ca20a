#pragma once

#include "platform/SettingsClaim.h"

#include <string>
#include <windows.h>

namespace quelvano {

// One program at a time on a settings file on Windows: a named mutex made from the file's path. Windows lets
// go of it when its program ends, however it ends, so no stale hold can outlive a crash. The window holds
// a mutex of its own, which keeps a second window out, and the run's only while it runs jobs or restores,
// so that a window merely left open never keeps the scheduled run out.
class WinMutexClaim : public SettingsClaim {
public:
    enum class Holder { Run, Window };

    explicit WinMutexClaim(const std::string& settingsPath, Holder holder = Holder::Run);
    ~WinMutexClaim() override;

    WinMutexClaim(const WinMutexClaim&) = delete;
    WinMutexClaim& operator=(const WinMutexClaim&) = delete;

    bool claim() override;
    std::string holdName() const override { return m_name; }
    void release() override;

private:
    std::string m_name;
    HANDLE m_mutex = nullptr;
};

} // namespace quelvano
