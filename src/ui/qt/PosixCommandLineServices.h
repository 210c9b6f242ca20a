#pragma once

#include "cli/CommandLineServices.h"

#include <QCoreApplication>
#include <memory>

namespace quelvano {

class DesktopNotifier;

// The command line on Linux: Qt Core's event loop and processes, the desktop's notifications over D-Bus,
// and no display.
class PosixCommandLineServices : public CommandLineServices {
public:
    PosixCommandLineServices(int& argc, char** argv);
    ~PosixCommandLineServices() override;

    PosixCommandLineServices(const PosixCommandLineServices&) = delete;
    PosixCommandLineServices& operator=(const PosixCommandLineServices&) = delete;

    OutputSink& out() override { return m_out; }
    OutputSink& errors() override { return m_errors; }
    std::unique_ptr<SettingsFile> openSettings(const std::string& named) override;
    std::unique_ptr<SettingsClaim> settingsClaim(const std::string& path) override;
    Notifier& notifier() override;
    SystemRunSeams runSeams() override;
    int runUntilEnd(UnattendedRun& run) override;
    void pause(int seconds) override;

private:
    struct RunParts;

    QCoreApplication m_application;
    StreamSink m_out{stdout};
    StreamSink m_errors{stderr};
    // Made when first needed: help and version reach no bus and start nothing.
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<RunParts> m_runParts;
};

} // namespace quelvano
