#pragma once

#include "Schedule.h"

#include <optional>
#include <string>

namespace quelvano {

// Task Scheduler's definition of the scheduled run (its XML, schema 1.2), as `schtasks /Create /XML`
// takes it: a daily trigger, or a weekly one on the chosen days, starting on `firstDay` at the time; a
// start missed while the computer was off or asleep happens when it is back; allowed on battery; run
// only while the user is logged on, whose mapped drives and Cygwin's paths are the jobs'. The text is in
// the program's own encoding; whoever writes the file writes it as UTF-16, as the declaration says.
std::string taskDefinitionXml(const Schedule& schedule, const ScheduledCommand& command,
                              const LocalDateTime& firstDay);

// The schedule of such a definition, as written here or as Task Scheduler gives it back.
std::optional<Schedule> scheduleOfTaskDefinition(const std::string& xml);

} // namespace quelvano
