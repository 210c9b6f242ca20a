#pragma once

#include "model/DateTimeText.h"
#include "model/PathForm.h"
#include "platform/DriveState.h"
#include "run/OutputSink.h"
#include "settings/Settings.h"

#include <functional>
#include <memory>
#include <string>

namespace quelvano {

class AwakeRequest;
class Clock;
class FolderProbe;
class Notifier;
class OutputRunner;
class ProcessStarter;
class SettingsClaim;
class SettingsFile;
class Ticker;
class UnattendedRun;

// The system's part of a run with no window: how it starts rsync, looks at folders and drives, tells the
// time and keeps the computer awake.
struct SystemRunSeams {
    std::function<FoundTools()> findTools;
    ProcessStarter& programs;
    OutputRunner& checker;
    FolderProbe& folders;
    Clock& clock;
    RegionalSettings regional;
    PathStyle pathStyle;
    Ticker& ticker;
    // True where standard error is a terminal that takes the escape that clears a line.
    bool errorsIsTerminal;
    AwakeRequest& awake;
    std::function<VolumeFacts(const std::string&)> volumeOf;
};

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
    // Once the settings file is let go, before the program exits.
    virtual void afterRun() {}
};

} // namespace quelvano
