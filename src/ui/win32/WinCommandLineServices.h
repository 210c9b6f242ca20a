#pragma once

#include "cli/CommandLineServices.h"

#include <memory>

namespace quelvano {

class TrayNotifier;

// The command line on Windows: the console of the program that started this one, the thread's message
// loop, and a balloon from the notification area.
class WinCommandLineServices : public CommandLineServices {
public:
    WinCommandLineServices();
    ~WinCommandLineServices() override;

    WinCommandLineServices(const WinCommandLineServices&) = delete;
    WinCommandLineServices& operator=(const WinCommandLineServices&) = delete;

    OutputSink& out() override;
    OutputSink& errors() override;
    std::unique_ptr<SettingsFile> openSettings(const std::string& named) override;
    std::unique_ptr<SettingsClaim> settingsClaim(const std::string& path) override;
    Notifier& notifier() override;
    SystemRunSeams runSeams() override;
    int runUntilEnd(UnattendedRun& run) override;
    void pause(int seconds) override;
    // A balloon still shown stays a while for a person to read.
    void afterRun() override;

private:
    struct RunParts;

    // Made when first needed: help and version make no window.
    std::unique_ptr<TrayNotifier> m_notifier;
    std::unique_ptr<RunParts> m_runParts;
};

} // namespace quelvano
