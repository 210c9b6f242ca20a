#pragma once

#include "cli/SystemRunSeams.h"
#include "run/seams/OutputSink.h"

#include <memory>
#include <string>

namespace quelvano {

class Notifier;
class SettingsClaim;
class SettingsFile;
class UnattendedRun;

// What the command line asks of the system it runs on: each system gives its own, tests give fakes.
class CommandLineServices {
public:
    virtual ~CommandLineServices() = default;

    virtual OutputSink& out() = 0;
    virtual OutputSink& errors() = 0;
    // The settings file the command line names, as a full path; none named: the program's own.
    virtual std::unique_ptr<SettingsFile> openSettings(const std::string& named) = 0;
    // The hold on that file against a second program on it, not yet taken.
    virtual std::unique_ptr<SettingsClaim> settingsClaim(const std::string& path) = 0;
    virtual Notifier& notifier() = 0;
    virtual SystemRunSeams runSeams() = 0;
    // Starts the run inside the system's event loop and gives the exit status it ends with. The system's
    // own request to end (Ctrl+C, a kill from cron, the console closing) terminates the run.
    virtual int runUntilEnd(UnattendedRun& run) = 0;
    // Waits that many seconds before the settings file is asked for again.
    virtual void pause(int seconds) = 0;
    // Once the settings file is let go, before the program exits.
    virtual void afterRun() {}
};

} // namespace quelvano
