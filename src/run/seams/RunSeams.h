#pragma once

#include "RsyncLogFiles.h"
#include "model/DateTimeText.h"
#include "model/PathForm.h"

namespace quelvano {

class AwakeRequest;
class Clock;
class DestinationDrives;
class FolderProbe;
class JobRecords;
class NameProbe;
class OutputRunner;
class ProcessStarter;
class Prompter;
class RunHistory;
class ShutdownRequest;
class Ticker;

// Everything a run of the jobs or a restore reaches outside the model. Each system's start-up builds it
// once from its real objects, and the window's and the command line's seams hold it as it is; tests give
// fakes.
struct RunSeams {
    // Starts each job: in a terminal for the window, rsync itself for the command line.
    ProcessStarter& processStarter;
    // Runs rsync for its output alone: the look before a job, the check after it, "--version".
    OutputRunner& outputRunner;
    FolderProbe& folders;
    Clock& clock;
    RegionalSettings regional;
    Prompter& prompter;
    ShutdownRequest& shutdown;
    RunHistory& history;
    // The form the job paths are in: native, or Cygwin's under Windows.
    PathStyle pathStyle = PathStyle::Native;
    // Ties each destination to its drive and tells its filesystem; none: every drive is taken as it is.
    DestinationDrives* drives = nullptr;
    // Where each job's rsync keeps its own log.
    RsyncLogFiles& rsyncLogs = temporaryRsyncLogs();
    // Paces the status line's progress while a job runs; none shows no progress.
    Ticker* ticker = nullptr;
    // Keeps when each job last checked out, and how the last run with no window ended; none keeps nothing.
    JobRecords* records = nullptr;
    // Keeps the computer awake while a run goes on; none leaves it to the system.
    AwakeRequest* awake = nullptr;
    // Asks a destination's drive what names it holds where its filesystem's type says too little; none
    // goes by the type alone.
    NameProbe* nameProbe = nullptr;
};

} // namespace quelvano
