#pragma once

#include "model/DateTimeText.h"

#include <array>
#include <optional>
#include <string>

namespace quelvano {

// When the jobs run by themselves: a time of day on some days of the week.
struct Schedule {
    int hour = 2;
    int minute = 30;
    // Monday first, as the box shows them; every day by default.
    std::array<bool, 7> days{true, true, true, true, true, true, true};

    bool operator==(const Schedule&) const = default;
};

inline constexpr std::array<const char*, 7> kDayNames{"Seg", "Ter", "Qua", "Qui", "Sex", "Sáb", "Dom"};

// The option that gives a run its schedule: the run then copies only the jobs that have not checked out
// since the schedule's most recent time, so that the system can start it every hour (a night missed while
// the computer was off or the drive absent is made up at the next try) and nothing is copied twice.
inline constexpr const char* kScheduleOption = "--schedule";

// The next moment after `now` the schedule starts a run; none when no day is chosen.
std::optional<LocalDateTime> nextScheduledRun(const Schedule& schedule, const LocalDateTime& now);
// The schedule's most recent time at or before `now`; none when no day is chosen.
std::optional<LocalDateTime> lastScheduledRun(const Schedule& schedule, const LocalDateTime& now);

// The program's words a schedule runs: the program, "--run", the schedule and the settings file.
struct ScheduledCommand {
    std::string program;
    std::string settings;
};

// Why the system's scheduler cannot be given these paths (a line end, which neither a crontab line nor a
// unit file can hold; no program path at all), to show in the schedule box; empty when it can.
std::string unschedulableReason(const ScheduledCommand& command);

// systemd's calendar form, "Mon,Fri *-*-* 02:30:00", and back from the same form.
std::string calendarText(const Schedule& schedule);
std::optional<Schedule> scheduleOfCalendar(const std::string& text);

// The user timer and its service, which runs the command once. The timer starts it at the scheduled time
// and every hour at the same minute; the command itself tells which jobs are due.
std::string timerUnitText(const Schedule& schedule, const ScheduledCommand& command);
std::string serviceUnitText(const Schedule& schedule, const ScheduledCommand& command);

// A crontab line ending in `marker` (a comment), run every hour at the schedule's minute with the schedule
// in its words, and the schedule of such a line (also of the daily line earlier versions wrote).
std::string crontabLine(const Schedule& schedule, const ScheduledCommand& command, const std::string& marker);
std::optional<Schedule> scheduleOfCrontabLine(const std::string& line);

// A name for the files and the line of one settings file, the same at every start.
std::string scheduleName(const std::string& settingsPath);

} // namespace quelvano
