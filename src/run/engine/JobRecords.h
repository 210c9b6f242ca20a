#pragma once

#include "model/DateTimeText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelvano {

// How a run with no window ended, for the window to tell at its next start.
struct UnattendedOutcome {
    LocalDateTime when;
    int tried = 0;
    int confirmed = 0;
    // The line of each job that did not check out, without its time: "Tarefa2 com problema: …".
    std::vector<std::string> problems;
};

// What the runs leave for later ones: when each job last checked out, and how the last run with no window
// ended. A job is known by its source and destination as its row holds them, so that removing a row above
// it does not hand its age to another job. The start-up gives the real one; tests give their own.
class JobRecords {
public:
    virtual ~JobRecords() = default;

    virtual std::optional<LocalDateTime> lastCheckedOut(const std::string& source,
                                                        const std::string& destination) = 0;
    virtual void keepCheckedOut(const std::string& source, const std::string& destination,
                                const LocalDateTime& when) = 0;

    // False until some run has left a record: then no job can be told apart as never checked out.
    virtual bool keepsAnything() = 0;

    virtual std::optional<UnattendedOutcome> lastUnattendedRun() = 0;
    virtual void keepUnattendedRun(const UnattendedOutcome& outcome) = 0;
};

} // namespace quelvano

namespace quelvano {

// The age of the job's last good outcome when it is less than `limit` seconds; nothing when the job is
// older, was never seen, or its time lies ahead of the clock.
std::optional<std::int64_t> recentCheckOutAge(JobRecords& records, const std::string& source,
                                              const std::string& destination, const LocalDateTime& now,
                                              std::int64_t limit);

} // namespace quelvano
