#pragma once

#include "run/schedule/Schedule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelvano {

// What the program was asked to do from its command line.
struct CommandLine {
    enum class Mode { Window, Run, Restore, Help, Version, Invalid };

    Mode mode = Mode::Window;
    bool dryRun = false;
    int restoreJob = 0;       // for Restore: the job's number
    std::string restoreFrom;  // for Restore: a day of the lixeira, "2026-12-16", or one of its runs,
                              // "2026-12-16_023000"; empty: the mirror
    std::string settingsPath; // empty: the window's own file
    // Only jobs whose last good outcome is at least this many seconds old run; none: every job.
    std::optional<std::int64_t> onlyOlderThan;
    // Only jobs that have not checked out since the schedule's most recent time run; none: every job.
    std::optional<Schedule> schedule;
    std::string error; // why the arguments are refused, for Invalid
};

// The arguments after the program's name. With none of this program's options ("--" ones, and -h) the
// window starts and Qt keeps its own (-platform, -session, ...); otherwise every argument must be one of
// them.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

} // namespace quelvano
