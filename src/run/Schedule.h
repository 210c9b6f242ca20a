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

// A scheduled run skips the jobs that checked out within this time, so that a catch-up after a missed
// night, or a run the user started by hand that evening, copies nothing twice.
inline constexpr const char* kScheduledCatchUp = "20h";

// The next moment after `now` the schedule starts a run; none when no day is chosen.
std::optional<LocalDateTime> nextScheduledRun(const Schedule& schedule, const LocalDateTime& now);

// The program's words a schedule runs: the program, "--run", the catch-up and the settings file.
struct ScheduledCommand {
    std::string program;
    std::string settings;
};

// systemd's calendar form, "Mon,Fri *-*-* 02:30:00", and back from the same form.
std::string calendarText(const Schedule& schedule);
std::optional<Schedule> scheduleOfCalendar(const std::string& text);

// The user timer and its service, which runs the command once.
std::string timerUnitText(const Schedule& schedule, const ScheduledCommand& command);
std::string serviceUnitText(const ScheduledCommand& command);

// A crontab line ending in `marker` (a comment), and the schedule of such a line.
std::string crontabLine(const Schedule& schedule, const ScheduledCommand& command, const std::string& marker);
std::optional<Schedule> scheduleOfCrontabLine(const std::string& line);

// A name for the files and the line of one settings file, the same at every start.
std::string scheduleName(const std::string& settingsPath);

} // namespace quelvano
