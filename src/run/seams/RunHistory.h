#pragma once

#include <string>
#include <vector>

namespace quelvano {

// The lasting record of the runs: every line the log shows, and the details that do not fit the window.
// Lines are kept as they come and put on the disk in batches: a line at a time would cost a sync each.
class RunHistory {
public:
    virtual ~RunHistory() = default;

    // Keeps one line for the next flush; false when it could not be kept.
    virtual bool append(const std::string& line) = 0;

    // Puts the lines kept so far on the disk; false when they could not be written.
    virtual bool flush() { return true; }

    // A run begins. Only here may the history make room, so that a run's own lines stay in one file.
    virtual void beginRun() {}

    // Where the history is kept, to name it when it cannot be written.
    virtual std::string location() const = 0;

    // What the history and the files kept beside it found in their places since last asked, each a line
    // for the run's log: a link replaced by a file of the program's own, or a write refused.
    virtual std::vector<std::string> takeNotices() { return {}; }
};

} // namespace quelvano
