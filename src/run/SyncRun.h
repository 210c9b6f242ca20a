#pragma once

#include "ProcessStarter.h"
#include "model/DateTimeText.h"

#include <functional>
#include <memory>
#include <string>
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

    // What each ended job's process returned, in order, over all runs. A start that failed is kept with
    // started == false; a wait cut short by terminate() keeps nothing, as its process did not end.
    const std::vector<JobEnd>& jobEnds() const;

private:
    void startRows();
    void onJobEnded(unsigned job, ProcessOutcome outcome);
    void finishRun();
    void log(const std::string& text);
    void setRunning(bool running);

    SyncModel& m_model;
    ProcessStarter& m_starter;
    Clock& m_clock;
    RegionalSettings m_regional;
    Prompter& m_prompter;
    ShutdownRequest& m_shutdown;
    std::function<void(bool)> m_runningListener;
    std::vector<JobEnd> m_jobEnds;

    bool m_running = false;
    bool m_terminating = false;
    bool m_startingRows = false; // inside startRows(): an end reported now is picked up by its loop
    bool m_waiting = false;
    unsigned m_currentJob = 0; // tells a late report from the current one
    int m_currentRow = 0;
    int m_nextRow = 1;
    int m_lastRow = 0;
    std::string m_excludeOptions;
    std::string m_verbosity;
    // A starter may outlive the run; its late reports then find this gone.
    std::shared_ptr<const SyncRun*> m_self = std::make_shared<const SyncRun*>(this);
};

} // namespace quelvano
