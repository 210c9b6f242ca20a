#pragma once

#include "ProcessStarter.h"
#include "model/DateTimeText.h"

#include <functional>
#include <vector>

namespace quelvano {

class Clock;
class Prompter;
class ShutdownRequest;
class SyncModel;

struct JobEnd {
    int row = 0;
    ProcessOutcome outcome;
};

// Runs every job row in turn, each in its own terminal, logging each start and end.
// Driven by events: RunJobs() returns as soon as the first job is started, and the run goes on
// when the starter reports that job's end.
class SyncRun {
public:
    SyncRun(SyncModel& model, ProcessStarter& starter, Clock& clock, RegionalSettings regional,
            Prompter& prompter, ShutdownRequest& shutdown);

    // Starts a run; does nothing while one is in progress.
    void RunJobs();
    bool isRunning() const;

    // The application is ending: the current wait ends, no further row starts, and the run's
    // closing steps (end line, colour, shutdown step) still happen.
    void terminate();

    // Told true when a run starts and false when it ends, so the window can disable its button.
    void setRunningListener(std::function<void(bool running)> listener);

    // What each ended job's process returned, in order, over all runs.
    const std::vector<JobEnd>& jobEnds() const;
};

} // namespace quelvano
