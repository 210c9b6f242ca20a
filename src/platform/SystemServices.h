#pragma once

#include "model/DateTimeText.h"

#include <cstdint>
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

    SettingsFile& settingsFile();
    ProcessStarter& processStarter();
    Clock& clock();
    ShutdownRequest& shutdown();
    RegionalSettings regionalSettings() const;

    // The terminals started for jobs belong to the main window, which exists only after these services.
    void setMainWindow(std::uintptr_t windowId);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace quelvano
