#pragma once

#include "model/DateTimeText.h"
#include "run/disk/NameProbe.h"
#include "run/seams/RunSeams.h"
#include "settings/Settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quelvano {

class AwakeRequest;
class Clock;
class DestinationDrives;
class FolderProbe;
class JobRecords;
class NameProbe;
class Notifier;
class OutputRunner;
class ProcessStarter;
class Prompter;
class RsyncLogFiles;
class RunHistory;
class Scheduler;
class SettingsClaim;
class SettingsFile;
class ShutdownRequest;
class Ticker;

// The program's real outside world, made once at start-up for the window or for the command line: one
// class, defined for each system in posix/SystemServicesPosix.cpp and win32/SystemServicesWin.cpp, owning
// the real object behind each seam. Both fronts get the settings file with the history, the drives'
// markers, the jobs' records and the fallback for rsync's logs beside it, the output runner, the folders,
// the clock, the regional settings, the notifier, the hold on sleep, the drives' name probe and the run's
// claim on the settings file. The window's start also gets the terminals' starter, the shutdown, the
// scheduler, the ticker and the window's own claim; the command line's gets a starter of rsync itself and a
// ticker only where standard error is a terminal.
class SystemServices {
public:
    enum class Front { Window, CommandLine };

    // settingsNamed: the settings file the command line names; empty: the program's own, beside the program
    // on Windows and where settingsPlace puts it on Linux.
    explicit SystemServices(Front front, const std::string& settingsNamed = {});
    ~SystemServices();

    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    // The seams of every run and restore, with the front's own prompter and shutdown.
    RunSeams runSeams(Prompter& prompter, ShutdownRequest& shutdown);

    SettingsFile& settingsFile() { return *m_settingsFile; }
    Notifier& notifier() { return *m_notifier; }
    // The computer's own shutdown; the window's only.
    ShutdownRequest& shutdown() { return *m_shutdown; }
    // systemd or cron on Linux, Task Scheduler on Windows; the window's only.
    Scheduler& scheduler() { return *m_scheduler; }
    // Where the settings are saved from now on, when they were read beside a program whose folder cannot
    // be written; empty otherwise.
    const std::string& settingsMovedTo() const { return m_settingsMovedTo; }
    // Looks for rsync and a terminal where the system has a place to find them; empty on Windows.
    std::function<FoundTools()> toolFinder() const;
    // True when the command line's standard error is a terminal that takes the escape clearing a line.
    bool errorsIsTerminal() const { return m_errorsIsTerminal; }

    // True when this start is the only window on its settings file, which it then holds until it ends;
    // false when another running window holds it. A run with no window is not kept out by it.
    bool claimSettingsFile();
    // The lock or mutex that holds the settings file for a window, to name it when another window holds it.
    std::string settingsHoldName() const;
    // The hold a run with no window takes. The window takes it only while it runs jobs or restores, so that
    // the two never copy the same jobs at once: none once held, or what holds it when another program does.
    std::optional<std::string> holdForRun();
    void releaseRunHold();
    // That hold itself, which the command line takes for its whole run.
    SettingsClaim& runClaim() { return *m_runClaim; }

    // Runs onEnd on the event loop when the system asks the program to end: SIGTERM, SIGINT and SIGHUP
    // on Linux. Windows tells the window of the session's end instead.
    void onEndRequest(std::function<void()> onEnd);
    // The terminals started for jobs belong to the main window, which exists only after these services.
    void setMainWindow(std::uintptr_t windowId) { m_setMainWindow(windowId); }
    // Before the program exits: a notice still shown stays a while for a person to read it, where it would
    // go with the program (Windows' balloon).
    void keepNoticeShown();

private:
    std::unique_ptr<SettingsFile> m_settingsFile;
    // The command line's starter of rsync, which m_processStarter hands each job to.
    std::unique_ptr<ProcessStarter> m_programs;
    std::unique_ptr<ProcessStarter> m_processStarter;
    std::unique_ptr<OutputRunner> m_outputRunner;
    std::unique_ptr<FolderProbe> m_folders;
    std::unique_ptr<RunHistory> m_history;
    std::unique_ptr<RsyncLogFiles> m_rsyncLogs;
    std::unique_ptr<DestinationDrives> m_drives;
    std::unique_ptr<JobRecords> m_records;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<AwakeRequest> m_awake;
    std::unique_ptr<NameProbe> m_nameProbe;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<Ticker> m_ticker;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<ShutdownRequest> m_shutdown;
    std::unique_ptr<SettingsClaim> m_windowClaim;
    std::unique_ptr<SettingsClaim> m_runClaim;
    // Whatever listens for the system's request to end, kept alive as long as the services.
    std::shared_ptr<void> m_endListener;
    RegionalSettings m_regional;
    PathStyle m_pathStyle = kPickerPathStyle;
    std::string m_settingsMovedTo;
    bool m_errorsIsTerminal = false;
    std::function<void(std::uintptr_t)> m_setMainWindow = [](std::uintptr_t) {
    };
};

} // namespace quelvano
