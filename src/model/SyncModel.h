#pragma once

#include "ActivityLog.h"
#include "JobTable.h"

#include <functional>
#include <string>
#include <vector>

namespace quelvano {

inline constexpr const char* kSourcePlaceholder = "[fonte]";
inline constexpr const char* kDestinationPlaceholder = "[destino]";
// An rsync or terminal path not chosen yet, as its field shows it.
inline constexpr const char* kToolPathPlaceholder = "[...]";

// How many days the lixeira keeps what the runs deleted or replaced, unless the user says otherwise.
inline constexpr int kDefaultLixeiraDays = 30;
inline constexpr int kMostLixeiraDays = 3650;

// Jobs a hand-edited settings file holds past the table's rows: they are never run, and every run says so.
struct LeftOutJobs {
    std::vector<int> numbers; // each job's number in the file
    std::string reason;       // "o arquivo tem 21 trabalhos; só os 20 primeiros foram carregados"
};

// What the window shows; the window keeps no copy of its own.
enum class ModelPart { Jobs, PendingJob, Patterns, ToolPaths, Options, Status, LogLines, LogColour };

// Everything the program works on: jobs, patterns, tool paths, run options, status line and log.
// Each change is announced, so the window can show it at once (also in the middle of a run).
class SyncModel {
public:
    using Listener = std::function<void(ModelPart)>;

    void setListener(Listener listener) { m_listener = std::move(listener); }

    const JobTable& jobs() const { return m_jobs; }
    int appendJob(const std::string& source, const std::string& destination, int sshPort = 0);
    void blankJob(int row);
    void clearJobs();
    const LeftOutJobs& jobsLeftOut() const { return m_jobsLeftOut; }
    void setJobsLeftOut(LeftOutJobs leftOut) { m_jobsLeftOut = std::move(leftOut); }

    const std::string& pendingSource() const { return m_pendingSource; }
    const std::string& pendingDestination() const { return m_pendingDestination; }
    void setPendingSource(std::string text);
    void setPendingDestination(std::string text);
    // The ssh port of the job being added, typed in the "Remoto…" box; 0 leaves it to ssh.
    int pendingSshPort() const { return m_pendingSshPort; }
    void setPendingSshPort(int port) { m_pendingSshPort = port; }

    const std::vector<std::string>& patterns() const { return m_patterns; }
    void appendPattern(std::string pattern);
    void removePattern(std::size_t index);
    void setPatterns(std::vector<std::string> patterns);

    const std::string& rsyncPath() const { return m_rsyncPath; }
    // The terminal each job runs in: mintty on Windows, any terminal on Linux (the settings' "minttypath").
    const std::string& terminalPath() const { return m_terminalPath; }
    void setRsyncPath(std::string path);
    void setTerminalPath(std::string path);

    bool silent() const { return m_silent; }
    bool shutdownWhenDone() const { return m_shutdownWhenDone; }
    void setSilent(bool on);
    void setShutdownWhenDone(bool on);

    // What the runs delete or replace is kept in a lixeira in each destination, for a number of days.
    bool keepsReplaced() const { return m_keepsReplaced; }
    int lixeiraDays() const { return m_lixeiraDays; }
    void setKeepsReplaced(bool on);
    void setLixeiraDays(int days);

    const std::string& statusText() const { return m_statusText; }
    void setStatusText(std::string text);

    const ActivityLog& log() const { return m_log; }
    void appendLogLine(std::string line);
    void setLogColour(LogColour colour);

private:
    void changed(ModelPart part) const;

    JobTable m_jobs;
    LeftOutJobs m_jobsLeftOut;
    std::string m_pendingSource = kSourcePlaceholder;
    std::string m_pendingDestination = kDestinationPlaceholder;
    int m_pendingSshPort = 0;
    std::vector<std::string> m_patterns;
    std::string m_rsyncPath = kToolPathPlaceholder;
    std::string m_terminalPath;
    bool m_silent = false;
    bool m_shutdownWhenDone = false;
    bool m_keepsReplaced = false;
    int m_lixeiraDays = kDefaultLixeiraDays;
    std::string m_statusText;
    ActivityLog m_log;
    Listener m_listener;
};

} // namespace quelvano
