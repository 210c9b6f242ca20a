#pragma once

#include "run/schedule/Schedule.h"

#include <optional>
#include <string>

namespace quelvano {

// Has the system start the run at the scheduled times, with this window's settings file. Each system
// keeps it its own way; only what this scheduler made is ever changed or removed.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // The schedule in place for this settings file; none when it is off.
    virtual std::optional<Schedule> installed() = 0;
    // Empty when done; otherwise why not, to show the user.
    virtual std::string install(const Schedule& schedule) = 0;
    virtual std::string uninstall() = 0;
    // Where the schedule is kept, to name in the box: "timer do systemd", "crontab".
    virtual std::string place() = 0;
};

} // namespace quelvano
