#include "SystemServices.h"
#include "platform/win/WinClock.h"
#include "platform/win/WinProcessStarter.h"
#include "platform/win/WinProgramPath.h"
#include "platform/win/WinRegionalSettings.h"
#include "platform/win/WinSettingsFile.h"
#include "platform/win/WinShutdown.h"

namespace quelvano {

SystemServices::SystemServices()
    : m_settingsFile(std::make_unique<WinSettingsFile>(settingsPathBeside(runningProgramPath())))
    , m_clock(std::make_unique<WinClock>())
    , m_shutdown(std::make_unique<WinShutdown>())
    , m_regional(readWindowsRegionalSettings()) {
    auto starter = std::make_unique<WinProcessStarter>();
    m_setMainWindow = [owner = starter.get()](std::uintptr_t windowId) {
        owner->setOwner(reinterpret_cast<HWND>(windowId));
    };
    m_processStarter = std::move(starter);
}

SystemServices::~SystemServices() = default;

} // namespace quelvano
