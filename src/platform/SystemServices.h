#pragma once

#include "model/DateTimeText.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace quelvano {

class Clock;
class ProcessStarter;
class SettingsFile;
class ShutdownRequest;

// The program's real outside world, picked for the system it is built for: the settings file beside
// the program, the terminal starter, the clock, the regional settings and the shutdown request.
class SystemServices {
public:
    SystemServices();
    ~SystemServices();

    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    SettingsFile& settingsFile() { return *m_settingsFile; }
    ProcessStarter& processStarter() { return *m_processStarter; }
    Clock& clock() { return *m_clock; }
    ShutdownRequest& shutdown() { return *m_shutdown; }
    const RegionalSettings& regionalSettings() const { return m_regional; }

    // The terminals started for jobs belong to the main window, which exists only after these services.
    void setMainWindow(std::uintptr_t windowId) { m_setMainWindow(windowId); }

private:
    std::unique_ptr<SettingsFile> m_settingsFile;
    std::unique_ptr<ProcessStarter> m_processStarter;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<ShutdownRequest> m_shutdown;
    RegionalSettings m_regional;
    std::function<void(std::uintptr_t)> m_setMainWindow;
};

} // namespace quelvano
