#pragma once

#include "AwaitedReport.h"
#include "JobPreparation.h"
#include "RsyncInTerminal.h"
#include "RsyncLog.h"
#include "RunLog.h"
#include "ShutdownAfterRun.h"
#include "StepLoop.h"
#include "model/DateTimeText.h"
#include "model/JobTable.h"
#include "model/PathForm.h"
#include "run/seams/ProcessStarter.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/seams/RunSeams.h"
#include "run/seams/Ticker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelvano {

class SyncModel;
struct Job;
struct CapturedRun;

struct JobEnd {
    int row = 0;
    ProcessOutcome outcome;
};

// Runs every job row in turn: first a dry run of rsync looks at what the job would do, and a job that
// would delete most of its destination runs only when the user says so; then the job runs in its own
// terminal, and rsync's own log of that run tells what it did. A job rsync ended well checks out only when
// none of the files it wrote changed in the source meanwhile; one it ended with an error is counted by a
// dry run of what is still to copy. A run that left no log is checked with such a dry run instead, once
// the program set as rsync has shown it is rsync. Jobs the settings file held past the table count as not
// run. Each step is logged to the window and to the history.
// Driven by events: RunJobs() returns as soon as the first job is under way, and the run goes on as each
// terminal or check reports its end.
class SyncRun {
public:
    // Starting: looking for the next row to start; the others wait for a report.
    enum class Phase { Idle, Starting, Looking, WaitingForTerminal, Checking, Finishing };

    SyncRun(SyncModel& model, RunSeams seams);

    // Starts a run; does nothing while one is in progress.
    void RunJobs();
    Phase phase() const { return m_phase; }
    bool isRunning() const { return m_phase != Phase::Idle; }

    // The application is ending: the current wait ends, no further row starts, and the run's closing
    // lines are written. A run cut short never asks for the shutdown.
    void terminate();

    // Told true when a run starts and false when it ends, so the window can disable its button.
    void setRunningListener(std::function<void(bool running)> listener);

    // Saves the settings before the computer is shut down; false when they could not be saved.
    void setSettingsSaver(std::function<bool()> save);

    // Told once a run has written its closing lines, before the running listener hears of its end.
    void setEndListener(std::function<void()> listener) { m_endListener = std::move(listener); }

    // From the next run on, a job that checked out less than `seconds` ago is passed over; none runs
    // every job. Needs the records.
    void runOnlyOlderThan(std::optional<std::int64_t> seconds) { m_onlyOlderThan = seconds; }

    // What each ended terminal returned, in order, over all runs. A start that failed is kept with
    // started == false; a wait cut short by terminate() keeps nothing, as its process did not end.
    const std::vector<JobEnd>& jobEnds() const { return m_jobEnds; }

    // The last run's count of jobs tried and of those whose check found nothing left to do.
    int jobsTried() const { return m_jobsTried; }
    int jobsConfirmed() const { return m_jobsConfirmed; }
    int jobsSkipped() const { return m_jobsSkipped; }
    // The last run's line for each job that did not check out, without its time: "Tarefa2 com problema: …".
    const std::vector<std::string>& problems() const { return m_problems; }

private:
    bool checkedOutRecently(int row, std::int64_t& age) const;
    void problem(const std::string& text);
    void proceed();
    void startNextRow();
    void onLooked(const CapturedRun& run);
    void startTerminal();
    void showProgress();
    // Why a dry run checks a job after its end: rsync left no log, or it ended with an error and what is
    // still pending tells how much it did not copy.
    enum class AfterJob { NoLog, Failed };
    void askWhetherRsync();
    void onVersionTold(const CapturedRun& run);
    void checkByDryRun(AfterJob why);
    void jobCheckedOut();
    void onTerminalEnded(const ProcessOutcome& outcome);
    void rsyncEndedWell(const RsyncOutcome& rsync);
    void onChecked(const CapturedRun& run);
    void nextJob();
    void finishRun();
    void setPhase(Phase phase);

    SyncModel& m_model;
    RunSeams m_seams;
    RunLog m_log;
    std::function<void(bool)> m_runningListener;
    std::function<void()> m_endListener;
    std::vector<JobEnd> m_jobEnds;

    Phase m_phase = Phase::Idle;
    StepLoop m_rows;
    bool m_cutShort = false;
    AwaitedReport m_reports;
    JobPreparation m_preparation;
    RsyncInTerminal m_terminal;
    ShutdownAfterRun m_shutdown;
    int m_currentRow = 0;
    Job m_job; // the current job as rsync is given it, as read when its turn came
    AfterJob m_afterJob = AfterJob::NoLog;
    // The line a failed job is told with should its dry run never report (the run was cut short).
    std::optional<std::string> m_untoldProblem;
    int m_nextRow = 1;
    int m_lastRow = 0;
    int m_jobsTried = 0;
    int m_jobsConfirmed = 0;
    int m_jobsSkipped = 0;
    std::vector<std::string> m_problems;
    std::optional<std::int64_t> m_onlyOlderThan;
    Job m_storedJob;     // the current job as its row held it
    int m_jobNumber = 0; // the current job's place among the run's jobs
    int m_jobCount = 0;
    std::string m_statusBefore;
    std::vector<std::string> m_excludeOptions;
    std::vector<std::string> m_jobOptions; // the current job's exclusions and what its run adds to them
    std::string m_verbosity;
};

} // namespace quelvano
