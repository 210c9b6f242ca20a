#include "DiskSettingsFile.h"
#include "LocaleRegionalSettings.h"
#include "QtProcessStarter.h"
#include "SettingsLocation.h"
#include "SystemClock.h"
#include "SystemServices.h"
#include "SystemShutdown.h"

#include <QCoreApplication>
#include <QFile>

namespace quelvano {
namespace {

std::filesystem::path programPath() {
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

} // namespace

struct SystemServices::Parts {
    DiskSettingsFile settingsFile{settingsFilePath(programPath())};
    QtProcessStarter processStarter;
    SystemClock clock;
    SystemShutdown shutdown;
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
    return readRegionalSettings();
}

// An X11 terminal has no owner window to be given.
void SystemServices::setMainWindow(std::uintptr_t) {}

} // namespace quelvano
