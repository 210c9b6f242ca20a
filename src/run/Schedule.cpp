/*
 * Turns a schedule of weekdays and a time into systemd unit texts or one crontab line, reads
 * calendar and crontab texts back, and works out the next run. The days are indexed from Monday at
 * 0, while std::chrono and cron have Sunday at 0, so values are shifted modulo 7 where they cross
 * over. The writers and readers of each format mirror each other and have to change together. The
 * scheduled command has the same words in both formats; only the quoting differs.
 */
#include "Schedule.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace quelvano {
namespace {

// systemd's weekday names in the order of Schedule::days; the position is the index for both
// writing and reading.
constexpr std::array<const char*, 7> kCalendarDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

bool everyDay(const Schedule& schedule) {
    for (const bool day : schedule.days)
        if (!day)
            return false;
    return true;
}

// The place of the date's weekday in Schedule::days.
int dayIndex(const std::chrono::sys_days& date) {
    // c_encoding counts Sunday as 0, so Monday 1 becomes 0 and Sunday 0 becomes 6.
    return static_cast<int>((std::chrono::weekday(date).c_encoding() + 6) % 7);
}

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// A word of ExecStart=: systemd's own quoting, with its specifiers and variables kept literal.
std::string unitWord(const std::string& value) {
    std::string word = "\"";
    for (const char c : value) {
        if (c == '\\' || c == '"')
            word += '\\';
        // systemd reads %% and $$ as one plain character, so /a%b$c is written as "/a%%b$$c".
        if (c == '%')
            word += '%';
        if (c == '$')
            word += '$';
        word += c;
    }
    return word + "\"";
}

// A word of the shell cron starts, in which cron would turn an unescaped % into a line end.
std::string crontabWord(const std::string& value) {
    std::string word = "'";
    for (const char c : value) {
        // A single quote cannot stand inside a single-quoted word, so the word is closed, an
        // escaped quote added and the word reopened: d'agua becomes 'd'\''agua'.
        if (c == '\'')
            word += "'\\''";
        else if (c == '%')
            word += "\\%";
        else
            word += c;
    }
    return word + "'";
}

// systemd splits ExecStart= itself while cron hands its line to a shell, hence the quoting
// function as a parameter. Only the two paths pass through it; the words between them go in bare
// and must stay free of blanks and special characters.
std::string commandWords(const ScheduledCommand& command, std::string (*quote)(const std::string&)) {
    return quote(command.program) + " --run --if-older-than " + kScheduledCatchUp + " --settings " +
           quote(command.settings);
}

bool parseTime(const std::string& text, Schedule& schedule) {
    int hour = -1;
    int minute = -1;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%2d:%2d:00%c", &hour, &minute, &rest) != 2 &&
        std::sscanf(text.c_str(), "%2d:%2d%c", &hour, &minute, &rest) != 2)
        return false;
    // %2d also reads values such as 99 or -1. The range is checked before anything is stored, so a
    // refused text leaves the schedule unchanged.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return false;
    schedule.hour = hour;
    schedule.minute = minute;
    return true;
}

std::vector<std::string> split(const std::string& text, char separator) {
    // Without a stream: the C++ streams bring their locale machinery into the static Windows program.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    // A separator at the very end adds no empty part, but two in a row do: "a,,b" gives three
    // parts.
    if (start < text.size())
        parts.push_back(text.substr(start));
    return parts;
}

} // namespace

std::optional<LocalDateTime> nextScheduledRun(const Schedule& schedule, const LocalDateTime& now) {
    using namespace std::chrono;
    const sys_days today =
        year{now.year} / month{static_cast<unsigned>(now.month)} / day{static_cast<unsigned>(now.day)};
    // A run due in this very minute still counts as ahead at second 0: for 08:30, the time
    // 08:30:00 gives today and 08:30:01 the next chosen day.
    const bool laterToday =
        schedule.hour * 60 + schedule.minute > now.hour * 60 + now.minute ||
        (schedule.hour * 60 + schedule.minute == now.hour * 60 + now.minute && now.second == 0);
    // Goes up to 7 so that a schedule for a single weekday whose time has passed today finds the
    // same weekday next week. With no day chosen the loop runs out and there is no next run.
    for (int ahead = laterToday ? 0 : 1; ahead <= 7; ++ahead) {
        // Adding to a day count carries over the ends of months and years, which adding to the day
        // of the month would not.
        const sys_days date = today + days{ahead};
        if (!schedule.days.at(static_cast<std::size_t>(dayIndex(date))))
            continue;
        const year_month_day civil{date};
        return LocalDateTime{static_cast<int>(civil.year()),
                             static_cast<int>(static_cast<unsigned>(civil.month())),
                             static_cast<int>(static_cast<unsigned>(civil.day())),
                             schedule.hour,
                             schedule.minute,
                             0};
    }
    return std::nullopt;
}

std::string calendarText(const Schedule& schedule) {
    std::string days;
    // The weekday part is left out when every day is chosen. Monday and Wednesday at 08:05 give
    // "Mon,Wed *-*-* 08:05:00".
    if (!everyDay(schedule))
        for (std::size_t i = 0; i < schedule.days.size(); ++i)
            if (schedule.days.at(i))
                days += (days.empty() ? "" : ",") + std::string(kCalendarDays.at(i));
    return (days.empty() ? "" : days + " ") + "*-*-* " + twoDigits(schedule.hour) + ":" +
           twoDigits(schedule.minute) + ":00";
}

std::optional<Schedule> scheduleOfCalendar(const std::string& text) {
    Schedule schedule;
    std::vector<std::string> words = split(text, ' ');
    // Three words mean a weekday list in front. With two words the days stay as a new Schedule has
    // them.
    if (words.size() == 3) {
        schedule.days.fill(false);
        for (const std::string& name : split(words.front(), ',')) {
            std::size_t i = 0;
            while (i < kCalendarDays.size() && name != kCalendarDays.at(i))
                ++i;
            if (i == kCalendarDays.size())
                return std::nullopt;
            schedule.days.at(i) = true;
        }
        words.erase(words.begin());
    }
    // Accepts only the daily date pattern that calendarText writes; other systemd calendar forms
    // give no schedule.
    if (words.size() != 2 || words.front() != "*-*-*" || !parseTime(words.back(), schedule))
        return std::nullopt;
    return schedule;
}

std::string timerUnitText(const Schedule& schedule, const ScheduledCommand& command) {
    return "# Criado pelo Quelvano para as configurações em " + command.settings +
           "; desligue o agendamento na janela do Quelvano.\n"
           "[Unit]\n"
           "Description=Quelvano: cópia agendada\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=" +
           calendarText(schedule) +
           "\n"
           // A run missed while the computer was off happens at its next start.
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::string serviceUnitText(const ScheduledCommand& command) {
    return "# Criado pelo Quelvano para as configurações em " + command.settings +
           "; desligue o agendamento na janela do Quelvano.\n"
           "[Unit]\n"
           "Description=Quelvano: cópia agendada\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           commandWords(command, unitWord) + "\n";
}

std::string crontabLine(const Schedule& schedule, const ScheduledCommand& command,
                        const std::string& marker) {
    std::string days;
    // cron numbers the days from Sunday as 0, so index 0 is written as 1 and index 6, Sunday, as
    // 0.
    if (everyDay(schedule))
        days = "*";
    else
        for (std::size_t i = 0; i < schedule.days.size(); ++i)
            if (schedule.days.at(i))
                days += (days.empty() ? "" : ",") + std::to_string((i + 1) % 7);
    // cron wants the minute before the hour. The shell takes the marker behind # as a comment, so
    // it does not reach the program.
    return std::to_string(schedule.minute) + " " + std::to_string(schedule.hour) + " * * " + days + " " +
           commandWords(command, crontabWord) + " # " + marker;
}

std::optional<Schedule> scheduleOfCrontabLine(const std::string& line) {
    const std::vector<std::string> fields = split(line, ' ');
    // Five time fields and at least one word of command. Blanks inside the command only add fields
    // at the end, which are not looked at.
    if (fields.size() < 6 || fields[2] != "*" || fields[3] != "*")
        return std::nullopt;
    Schedule schedule;
    // Swaps the two fields into the order parseTime reads: "5 8" becomes "8:5", five past eight.
    if (!parseTime(fields[1] + ":" + fields[0], schedule))
        return std::nullopt;
    if (fields[4] != "*") {
        schedule.days.fill(false);
        for (const std::string& number : split(fields[4], ',')) {
            if (number.size() != 1 || number[0] < '0' || number[0] > '6')
                return std::nullopt;
            // The inverse of the shift in crontabLine: 0 goes to index 6, Sunday, and 1 to index
            // 0, Monday. The check above keeps the index within the array.
            schedule.days.at(static_cast<std::size_t>((number[0] - '0' + 6) % 7)) = true;
        }
    }
    return schedule;
}

std::string scheduleName(const std::string& settingsPath) {
    // FNV-1a: short, and the same on every start and every system.
    std::uint32_t hash = 2166136261U;
    for (const char c : settingsPath) {
        // Through unsigned char, bytes above 127 hash alike whether char is signed or not. The
        // multiplication is meant to wrap at 32 bits.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    char text[24];
    // Padding with zeros gives names of one length, 17 characters. A changed hash or format would
    // give the same settings path another name.
    std::snprintf(text, sizeof text, "quelvano-%08x", static_cast<unsigned>(hash));
    return text;
}

} // namespace quelvano
