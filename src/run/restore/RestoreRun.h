#pragma once

#include "Restore.h"
#include "run/disk/FilesystemFamily.h"
#include "run/engine/AwaitedReport.h"
#include "run/engine/RsyncInTerminal.h"
#include "run/engine/RunLog.h"
#include "run/engine/SyncRun.h"

#include <functional>
#include <optional>
#include <string>

namespace quelvano {

// Brings a job's copy back into its source: first a look finds what the source holds newer or of another
// kind, which is left as it is; then a dry run with the restore's own words tells what would come back, and
// rsync copies it in a terminal as a job runs, and its own log tells what it did. Each step is logged to the
// window and to the history.
class RestoreRun {
public:
    enum class Mode {
        Ask,     // the window: the user sees what would come back and says yes first
        Unasked, // the command line: the user asked for it by name
        DryRun,  // only tells what would come back
    };

    RestoreRun(SyncModel& model, RunSeams seams);

    // Restores job `row` from its mirror, or from a day of its lixeira; onEnd gets 0 when the restore (or
    // its dry run) went through, 1 when it did not, once. Does nothing while one is in progress.
    void start(int row, std::optional<std::string> lixeiraDay, Mode mode, std::function<void(int)> onEnd);
    bool isRunning() const { return m_running; }

private:
    bool chooseSource(const Job& job, std::optional<std::string>& lixeiraDay);
    void onLooked(const CapturedRun& run);
    void preview();
    void onPreviewed(const CapturedRun& run);
    void actOnPreview(const RestorePreview& preview);
    void startTerminal();
    void onTerminalEnded(const ProcessOutcome& outcome);
    void end(int status);
    std::string name() const;

    SyncModel& m_model;
    RunSeams m_seams;
    RunLog m_log;
    bool m_running = false;
    AwaitedReport m_reports;
    RsyncInTerminal m_terminal;
    int m_row = 0;
    Mode m_mode = Mode::Ask;
    RestorePaths m_paths;
    FilesystemFamily m_family = FilesystemFamily::Posix; // the filesystem the copy lies on
    RestoreLook m_look;
    std::function<void(int)> m_onEnd;
};

} // namespace quelvano
