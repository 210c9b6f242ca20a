#pragma once

#include "model/DateTimeText.h"
#include "model/PathForm.h"
#include "run/engine/JobPreview.h"
#include "run/engine/RunLog.h"
#include "run/engine/StepLoop.h"
#include "run/schedule/Schedule.h"
#include "run/seams/OutputSink.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/seams/RunSeams.h"
#include "run/seams/Ticker.h"
#include "settings/Settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quelvano {

class Notifier;
class SettingsFile;
class SyncModel;
class RestoreRun;
class SyncRun;

// What a run with no window reaches outside the model; start-up gives the real ones, tests give fakes.
struct UnattendedSeams {
    // Nobody watches: the prompter writes its boxes to `errors` and answers "Não" (UnwatchedPrompter), the
    // shutdown is refused (NoShutdown), and the starter runs rsync itself, its output going to `out`.
    RunSeams run;
    SettingsFile& settings;
    // Finds rsync and a terminal where the settings name none.
    std::function<FoundTools()> findTools;
    OutputSink& out;
    OutputSink& errors;
    // With a terminal on `errors`, each job's progress is written over itself there.
    bool errorsIsTerminal = false;
    // Tells a person when a job did not check out; none tells nobody.
    Notifier* notifier = nullptr;
};

// What the command line asks of the run.
struct UnattendedOptions {
    bool dryRun = false;
    // Only jobs whose last good outcome is at least this many seconds old run; none: every job.
    std::optional<std::int64_t> onlyOlderThan;
    // Only jobs that have not checked out since the schedule's most recent time run; none: every job.
    std::optional<Schedule> schedule;
};

inline constexpr const char* kNoShutdownHere = " - O computador não é desligado pela linha de comando";
// The notification's summary for a run that could not even begin.
inline constexpr const char* kRunNotStarted = "Quelvano: a execução sem janela não começou";
// The history's line, and the window's at its next start, for such a run.
inline constexpr const char* kRunNotBegun = "Execução sem janela não iniciada: ";

// The run of every job with no window, for cron: the settings are read, then the window's own run goes
// through each job with rsync started directly, printing each line of the log. A dry run only previews
// each job. The end is told with the exit status.
class UnattendedRun {
public:
    UnattendedRun(SyncModel& model, UnattendedSeams seams, UnattendedOptions options);
    ~UnattendedRun();

    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;

    // Restores job `job` from its mirror, or from the day `lixeiraDay` of its lixeira, instead of running
    // the jobs; with a dry run, only tells what would come back.
    void restoreInstead(int job, std::string lixeiraDay);

    // Reads the settings and starts; onEnd is told the exit status once: at once when the settings cannot
    // be used, else when the last job is over.
    void start(std::function<void(int exitStatus)> onEnd);

    // The program is asked to end: no further job starts, and the run closes as cut short.
    void terminate();

private:
    bool loadSettings();
    bool anyJobDue();
    void refuse(const std::string& why);
    void startRun();
    void startRestore();
    void startPreview();
    void previewNextRow();
    void previewRow();
    void onPreviewed(int row, const JobPreview& preview);
    void finishPreview();
    void tellOutcome();
    bool toldSinceScheduled(const std::vector<std::string>& problems);
    void end(int exitStatus);
    void showProgress(const std::string& text);
    void clearProgress();

    SyncModel& m_model;
    UnattendedSeams m_seams;
    RunLog m_log;
    bool m_dryRun;
    std::optional<std::int64_t> m_onlyOlderThan;
    std::optional<Schedule> m_schedule;
    // The schedule's most recent time, once the run has looked which jobs are due.
    std::optional<LocalDateTime> m_lastScheduled;
    std::unique_ptr<SyncRun> m_run;
    std::unique_ptr<RestoreRun> m_restore;
    int m_restoreJob = 0;
    std::string m_restoreDay;
    std::function<void(int)> m_onEnd;

    // The preview's progress: rows go one at a time, and one answered at once is picked up by the loop.
    bool m_previewing = false;
    bool m_waiting = false;
    StepLoop m_rows;
    bool m_progressShown = false;
    int m_nextRow = 1;
    int m_previewsTried = 0;
    int m_previewsDone = 0;
    int m_previewsSkipped = 0;
    std::shared_ptr<const UnattendedRun*> m_self = std::make_shared<const UnattendedRun*>(this);
};

} // namespace quelvano
