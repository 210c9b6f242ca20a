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

SystemServices::SystemServices()
    : m_settingsFile(std::make_unique<DiskSettingsFile>(
          settingsFilePath(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString())))
    , m_processStarter(std::make_unique<QtProcessStarter>())
    , m_clock(std::make_unique<SystemClock>())
    , m_shutdown(std::make_unique<SystemShutdown>())
    , m_regional(readRegionalSettings())
    // An X11 terminal has no owner window to be given.
    , m_setMainWindow([](std::uintptr_t) {}) {}

SystemServices::~SystemServices() = default;

} // namespace quelvano
