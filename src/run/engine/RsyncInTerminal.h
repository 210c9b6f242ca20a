#pragma once

#include "RsyncLog.h"
#include "model/PathForm.h"
#include "run/seams/ProcessStarter.h"
#include "run/words/JobCommand.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quelvano {

struct Job;
class RsyncLogFiles;

// rsync run in a terminal with its own log kept beside it: the terminal's status says nothing of rsync's,
// and the log tells what rsync did. The log is read as it grows, and to its end once the terminal is over.
class RsyncInTerminal {
public:
    RsyncInTerminal(ProcessStarter& processStarter, RsyncLogFiles& logs, PathStyle style);

    // `command` with the words that make rsync keep a new log after its own, which is read from then on.
    // Where no log file could be made, rsync runs without one. For a `job` with a side on another machine
    // only this side keeps the log, and every item it tells is counted.
    JobCommand withNewLog(JobCommand command, const Job* job = nullptr);
    // Starts `command` in `terminal`; `onEnd` hears the terminal's end.
    void start(const std::string& terminal, const JobCommand& command,
               std::function<void(ProcessOutcome)> onEnd);

    // What rsync has logged so far.
    const RsyncLogReader& readSoFar();
    // Once the terminal is over: the whole log, whose file is then removed.
    const RsyncLogReader& readToEnd();
    const RsyncLogReader& log() const { return m_reader; }

private:
    ProcessStarter& m_processStarter;
    RsyncLogFiles& m_logs;
    PathStyle m_style;
    std::string m_file; // native path; empty when none could be made
    std::uint64_t m_read = 0;
    RsyncLogReader m_reader;
};

} // namespace quelvano
