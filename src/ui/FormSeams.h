#pragma once

#include "model/DateTimeText.h"
#include "model/PathForm.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/seams/Ticker.h"
#include "settings/Settings.h"

#include <functional>
#include <optional>
#include <string>

namespace quelvano {

class AwakeRequest;
class NameProbe;
class Clock;
class DestinationDrives;
class FolderProbe;
class JobRecords;
class Notifier;
class OutputRunner;
class ProcessStarter;
class Scheduler;
class Prompter;
class RunHistory;
class SettingsFile;
class ShutdownRequest;

// Everything the main window reaches outside itself; start-up gives the real ones, tests give fakes.
struct FormSeams {
    Prompter& prompter;
    SettingsFile& settingsFile;
    ProcessStarter& processStarter;
    OutputRunner& checker;
    FolderProbe& folders;
    Clock& clock;
    RegionalSettings regional;
    ShutdownRequest& shutdown;
    RunHistory& history;
    // The form rsync is given the picked paths in.
    PathStyle pathStyle = kPickerPathStyle;
    // Finds rsync and a terminal for a first start; none where the system has no way to.
    std::function<FoundTools()> findTools = {};
    // Where the settings now live, when the file they were read from cannot be written; the status line
    // says so once they are loaded.
    std::string settingsMovedTo = {};
    // Ties each job's destination to its drive; none: every drive is taken as it is.
    DestinationDrives* drives = nullptr;
    // Where each job's rsync keeps its own log.
    RsyncLogFiles& rsyncLogs = temporaryRsyncLogs();
    // Paces the status line's progress during a job; none shows none.
    Ticker* ticker = nullptr;
    // When each job last checked out, and how the last run with no window ended; none knows nothing.
    JobRecords* records = nullptr;
    // Tells of a run that ended while the window was not the active one; none tells nobody.
    Notifier* notifier = nullptr;
    AwakeRequest* awake = nullptr;
    // Asks a destination's drive what names it holds, where its type says too little.
    NameProbe* nameProbe = nullptr;
    // Has the system start the run at set times; none where the program cannot schedule.
    Scheduler* scheduler = nullptr;
    // The hold a run with no window takes on the settings file, taken only while this window runs jobs or
    // restores, so that a scheduled run is never kept out by a window merely left open and the two never
    // copy at once. holdForRun gives what holds it when another program does, none once held; when not
    // given, nothing is held.
    std::function<std::optional<std::string>()> holdForRun = {};
    std::function<void()> releaseRunHold = {};
};

} // namespace quelvano
