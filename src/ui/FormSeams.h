#pragma once

#include "model/DateTimeText.h"
#include "model/PathForm.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/seams/RunSeams.h"
#include "run/seams/Ticker.h"
#include "settings/Settings.h"

#include <functional>
#include <optional>
#include <string>

namespace quelvano {

class Notifier;
class Scheduler;
class SettingsFile;

// Everything the main window reaches outside itself: the seams of its runs and restores, and what the
// window alone uses. Each system's start-up gives the real ones, tests give fakes.
struct FormSeams {
    // The form rsync is given the picked paths in is the run's pathStyle.
    RunSeams run;
    SettingsFile& settingsFile;
    // Finds rsync and a terminal for a first start; none on Windows, where Cygwin's programs have no place
    // to be found by and the user chooses them.
    std::function<FoundTools()> findTools = {};
    // Where the settings now live, when the file they were read from cannot be written; the status line
    // says so once they are loaded.
    std::string settingsMovedTo = {};
    // Tells of a run that ended while the window was not the active one; none tells nobody.
    Notifier* notifier = nullptr;
    // Has the system start the run at set times; none leaves the schedule box empty.
    Scheduler* scheduler = nullptr;
    // The hold a run with no window takes on the settings file, taken only while this window runs jobs or
    // restores, so that a scheduled run is never kept out by a window merely left open and the two never
    // copy at once. holdForRun gives what holds it when another program does, none once held; when not
    // given, nothing is held.
    std::function<std::optional<std::string>()> holdForRun = {};
    std::function<void()> releaseRunHold = {};
};

} // namespace quelvano
