#pragma once

#include "run/seams/OutputSink.h"
#include "run/seams/RunSeams.h"
#include "settings/Settings.h"

#include <functional>
#include <string>

namespace quelvano {

class Notifier;
class Prompter;
class SettingsClaim;
class SettingsFile;
class ShutdownRequest;
class UnattendedRun;

// What the command line asks of the system it runs on: each system gives its own, tests give fakes.
class CommandLineServices {
public:
    virtual ~CommandLineServices() = default;

    virtual OutputSink& out() = 0;
    virtual OutputSink& errors() = 0;
    // Makes the system's objects for a run on the settings file the command line names, as a full path
    // (none named: the program's own), and gives that file. Called once, before any call below but the
    // event loop's.
    virtual SettingsFile& openSettings(const std::string& named) = 0;
    // The hold on that file against a second program on it, not yet taken.
    virtual SettingsClaim& settingsClaim() = 0;
    virtual Notifier& notifier() = 0;
    // The seams of the run, with the command line's own prompter and shutdown: its starter runs rsync
    // itself, its output going to this program's own, and its ticker is there only where errors() is a
    // terminal.
    virtual RunSeams runSeams(Prompter& prompter, ShutdownRequest& shutdown) = 0;
    // Finds rsync and a terminal where the system has a place to find them.
    virtual std::function<FoundTools()> findTools() = 0;
    // A terminal on errors() takes a progress line written over itself.
    virtual bool errorsIsTerminal() = 0;
    // Starts the run inside the system's event loop and gives the exit status it ends with. The system's
    // own request to end (Ctrl+C, a kill from cron, the console closing) terminates the run.
    virtual int runUntilEnd(UnattendedRun& run) = 0;
    // Waits that many seconds before the settings file is asked for again.
    virtual void pause(int seconds) = 0;
    // Once the settings file is let go, before the program exits.
    virtual void afterRun() {}
};

} // namespace quelvano
