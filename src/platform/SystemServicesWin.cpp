#include "SystemServices.h"
#include "platform/win/WinClock.h"
#include "platform/win/WinProcessStarter.h"
#include "platform/win/WinProgramPath.h"
#include "platform/win/WinRegionalSettings.h"
#include "platform/win/WinSettingsFile.h"
#include "platform/win/WinShutdown.h"

namespace quelvano {

struct SystemServices::Parts {
    WinSettingsFile settingsFile{settingsPathBeside(runningProgramPath())};
    WinProcessStarter processStarter;
    WinClock clock;
    WinShutdown shutdown;
};

SystemServices::SystemServices()
    : m_parts(std::make_unique<Parts>()) {}

SystemServices::~SystemServices() = default;

SettingsFile& SystemServices::settingsFile() {
    return m_parts->settingsFile;
}

ProcessStarter& SystemServices::processStarter() {
    return m_parts->processStarter;
}

Clock& SystemServices::clock() {
    return m_parts->clock;
}

ShutdownRequest& SystemServices::shutdown() {
    return m_parts->shutdown;
}

RegionalSettings SystemServices::regionalSettings() const {
    return readWindowsRegionalSettings();
}

void SystemServices::setMainWindow(std::uintptr_t windowId) {
    m_parts->processStarter.setOwner(reinterpret_cast<HWND>(windowId));
}

} // namespace quelvano
