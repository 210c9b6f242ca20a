#pragma once

#include "model/DateTimeText.h"
#include "model/PathForm.h"
#include "platform/DriveState.h"
#include "settings/Settings.h"

#include <functional>
#include <string>

namespace quelvano {

class AwakeRequest;
class Clock;
class FolderProbe;
class NameProbe;
class OutputRunner;
class ProcessStarter;
class Ticker;

// The system's part of a run with no window: how it starts rsync, looks at folders and drives, tells the
// time and keeps the computer awake.
struct SystemRunSeams {
    std::function<FoundTools()> findTools;
    // Starts rsync itself, with its output going to the run's own.
    ProcessStarter& programs;
    OutputRunner& checker;
    FolderProbe& folders;
    Clock& clock;
    RegionalSettings regional;
    PathStyle pathStyle = PathStyle::Native;
    // With a terminal on standard error, each job's progress is written over itself there.
    Ticker* ticker = nullptr;
    bool errorsIsTerminal = false;
    AwakeRequest* awake = nullptr;
    // Asks a destination's drive what names it holds, where its type says too little.
    NameProbe* nameProbe = nullptr;
    std::function<VolumeFacts(const std::string&)> volumeOf = {};
};

} // namespace quelvano
