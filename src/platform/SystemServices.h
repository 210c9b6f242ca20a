#pragma once

#include "model/DateTimeText.h"
#include "run/disk/NameProbe.h"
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
class Notifier;
class OutputRunner;
class ProcessStarter;
class RsyncLogFiles;
class RunHistory;
class Scheduler;
class SettingsClaim;
class SettingsFile;
class ShutdownRequest;

// The program's real outside world, made once at start-up: one class, defined for each system in
// posix/SystemServicesPosix.cpp and win32/SystemServicesWin.cpp, owning the real object behind each seam:
// the settings file (beside the program on Windows, where settingsPlace puts it on Linux) with the history,
// the drives' markers, the jobs' records and the fallback for rsync's logs beside it, the starters, the
// folders, the clock, the regional settings, the shutdown, the notifier, the hold on sleep, the scheduler and
// the claim on the settings file.
class SystemServices {
public:
    SystemServices();
    ~SystemServices();

    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    SettingsFile& settingsFile() { return *m_settingsFile; }
    ProcessStarter& processStarter() { return *m_processStarter; }
    OutputRunner& checker() { return *m_checker; }
    FolderProbe& folders() { return *m_folders; }
    RunHistory& history() { return *m_history; }
    RsyncLogFiles& rsyncLogs() { return *m_rsyncLogs; }
    DestinationDrives& drives() { return *m_drives; }
    JobRecords& records() { return *m_records; }
    // Both systems make one; a pointer because the window's seams take one that a test may leave out.
    Notifier* notifier() { return m_notifier.get(); }
    AwakeRequest& awake() { return *m_awake; }
    // None where a drive's type always tells what names it holds, as on Windows.
    NameProbe* nameProbe() { return m_nameProbe.get(); }
    // Both systems make one (systemd or cron on Linux, Task Scheduler on Windows); a pointer for the same
    // reason as the notifier's.
    Scheduler* scheduler() { return m_scheduler.get(); }
    Clock& clock() { return *m_clock; }
    ShutdownRequest& shutdown() { return *m_shutdown; }
    const RegionalSettings& regionalSettings() const { return m_regional; }
    // Where the settings are saved from now on, when they were read beside a program whose folder cannot
    // be written; empty otherwise.
    const std::string& settingsMovedTo() const { return m_settingsMovedTo; }
    // Looks for rsync and a terminal where the system has a place to find them; empty on Windows.
    std::function<FoundTools()> toolFinder() const;

    // True when this start is the only window on its settings file, which it then holds until it ends;
    // false when another running window holds it. A run with no window is not kept out by it.
    bool claimSettingsFile();
    // The lock or mutex that holds the settings file for a window, to name it when another window holds it.
    std::string settingsHoldName() const;
    // The hold a run with no window takes, taken by the window only while it runs jobs or restores, so that
    // the two never copy the same jobs at once: none once held, or what holds it when another program does.
    std::optional<std::string> holdForRun();
    void releaseRunHold();
    // Runs onEnd on the event loop when the system asks the program to end: SIGTERM, SIGINT and SIGHUP
    // on Linux. Windows tells the window of the session's end instead.
    void onEndRequest(std::function<void()> onEnd);

    // The terminals started for jobs belong to the main window, which exists only after these services.
    void setMainWindow(std::uintptr_t windowId) { m_setMainWindow(windowId); }

private:
    std::unique_ptr<SettingsFile> m_settingsFile;
    std::unique_ptr<ProcessStarter> m_processStarter;
    std::unique_ptr<OutputRunner> m_checker;
    std::unique_ptr<FolderProbe> m_folders;
    std::unique_ptr<RunHistory> m_history;
    std::unique_ptr<RsyncLogFiles> m_rsyncLogs;
    std::unique_ptr<DestinationDrives> m_drives;
    std::unique_ptr<JobRecords> m_records;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<AwakeRequest> m_awake;
    std::unique_ptr<NameProbe> m_nameProbe;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<ShutdownRequest> m_shutdown;
    std::unique_ptr<SettingsClaim> m_windowClaim;
    std::unique_ptr<SettingsClaim> m_runClaim;
    // Whatever listens for the system's request to end, kept alive as long as the services.
    std::shared_ptr<void> m_endListener;
    RegionalSettings m_regional;
    std::string m_settingsMovedTo;
    std::function<void(std::uintptr_t)> m_setMainWindow;
};

} // namespace quelvano
