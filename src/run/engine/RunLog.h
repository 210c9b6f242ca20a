#pragma once

#include "model/DateTimeText.h"

#include <string>
#include <vector>

namespace quelvano {

class Clock;
class RunHistory;
class SyncModel;

// " - Tarefa3": how every line about a job names it.
std::string jobName(int row);

// A run's lines: each shown in the window's log and kept in the run history. The history is kept as well as
// it can be: a failure to write it is said once, in the log, and the run goes on.
class RunLog {
public:
    RunLog(SyncModel& model, RunHistory& history, Clock& clock, RegionalSettings regional);

    // A new run: a failure is said again.
    void restart() { m_historyFailed = false; }

    // With the time before it.
    void log(const std::string& text);
    // As it is.
    void show(const std::string& line);
    // Kept in the history only.
    void record(const std::string& line);
    // Kept in the history up to a bound: a run with a huge list still ends soon, and the history keeps
    // older runs.
    void recordDetails(const std::vector<std::string>& details);
    // Puts what is kept on the disk, then tells what the history's files found in their places.
    void flush();
    // Tells, and keeps, what the history and the files beside it found in their places since last asked:
    // known only once they are written.
    void tellNotices();

private:
    void historyFailed();

    SyncModel& m_model;
    RunHistory& m_history;
    Clock& m_clock;
    RegionalSettings m_regional;
    bool m_historyFailed = false;
};

} // namespace quelvano
