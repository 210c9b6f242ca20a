#include "platform/SettingsClaim.h"
#include "platform/SystemServices.h"

namespace quelvano {

// Both systems hold the settings file the same way: the window's own claim keeps out a second window, and
// the run's claim is held only while jobs or a restore run, so a scheduled run can go on beside the window.
bool SystemServices::claimSettingsFile() {
    return m_windowClaim->claim();
}

std::string SystemServices::settingsHoldName() const {
    return m_windowClaim->holdName();
}

std::optional<std::string> SystemServices::holdForRun() {
    if (m_runClaim->claim())
        return std::nullopt;
    return m_runClaim->holdName();
}

void SystemServices::releaseRunHold() {
    m_runClaim->release();
}

} // namespace quelvano
