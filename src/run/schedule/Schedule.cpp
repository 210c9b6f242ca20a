#include "Schedule.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace quelvano {
namespace {

constexpr std::array<const char*, 7> kCalendarDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

bool everyDay(const Schedule& schedule) {
    for (const bool day : schedule.days)
        if (!day)
            return false;
    return true;
}

// The place of the date's weekday in Schedule::days.
int dayIndex(const std::chrono::sys_days& date) {
    return static_cast<int>((std::chrono::weekday(date).c_encoding() + 6) % 7);
}

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The length of the UTF-8 sequence that starts at `at`; 0 where the bytes there are not one.
std::size_t utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U;
    };
    const unsigned lead = byte(at);
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
            return 0;
    }
    return length;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

std::string hexEscape(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(c));
    return text;
}

// The inside of a quoted word of ExecStart=. A unit file must be UTF-8: other bytes, and control
// characters, go as C escapes, which systemd turns back into the same bytes. Specifiers are kept literal
// everywhere; "$" only where systemd replaces variables, which it does in the arguments but not in the
// program's own path.
std::string unitEscaped(const std::string& value, bool variables) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (isControl(c)) {
            out += hexEscape(c);
        } else if (c >= 0x80) {
            const std::size_t length = utf8Length(value, i);
            if (length == 0) {
                out += hexEscape(c);
            } else {
                out += value.substr(i, length);
                i += length - 1;
            }
        } else {
            if (c == '\\' || c == '"')
                out += '\\';
            else if (c == '%' || (variables && c == '$'))
                out += static_cast<char>(c);
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unitWord(const std::string& value) {
    return "\"" + unitEscaped(value, true) + "\"";
}

// systemd refuses a program path holding quotes, backslashes or control characters ("Executable name
// contains special characters"); such a program is started by the shell, as its first argument.
bool systemdTakesAsProgram(const std::string& path) {
    for (const char c : path)
        if (isControl(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '\\')
            return false;
    return true;
}

std::string unitProgram(const std::string& path) {
    if (systemdTakesAsProgram(path))
        return "\"" + unitEscaped(path, false) + "\"";
    return "/bin/sh -c \"exec \\\"$$0\\\" \\\"$$@\\\"\" " + unitWord(path);
}

// A word of the shell cron starts. Cron turns a "%" into a line end unless a backslash comes just before
// it, and then drops that backslash; inside single quotes the shell would keep it, so each "%" goes
// between two quoted parts, where the character before its backslash is a quote, never the value's own.
std::string crontabWord(const std::string& value) {
    std::string word = "'";
    for (const char c : value) {
        if (c == '\'')
            word += "'\\''";
        else if (c == '%')
            word += "'\\%'";
        else
            word += c;
    }
    return word + "'";
}

std::string runWords(const Schedule& schedule, const ScheduledCommand& command,
                     std::string (*quote)(const std::string&)) {
    return std::string(" --run ") + kScheduleOption + " " + quote(calendarText(schedule)) + " --settings " +
           quote(command.settings);
}

bool parseTime(const std::string& text, Schedule& schedule) {
    int hour = -1;
    int minute = -1;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%2d:%2d:00%c", &hour, &minute, &rest) != 2 &&
        std::sscanf(text.c_str(), "%2d:%2d%c", &hour, &minute, &rest) != 2)
        return false;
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
    if (start < text.size())
        parts.push_back(text.substr(start));
    return parts;
}

} // namespace

namespace {

// The first day from `now`'s, stepping `step` days at a time for a week, on which the schedule runs, at its
// time; `fromNext` starts one step away.
std::optional<LocalDateTime> scheduledDayFrom(const Schedule& schedule, const LocalDateTime& now, int step,
                                              bool fromNext) {
    using namespace std::chrono;
    const sys_days today =
        year{now.year} / month{static_cast<unsigned>(now.month)} / day{static_cast<unsigned>(now.day)};
    for (int daysAway = fromNext ? 1 : 0; daysAway <= 7; ++daysAway) {
        const sys_days date = today + days{step * daysAway};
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

int minuteOfDay(int hour, int minute) {
    return hour * 60 + minute;
}

} // namespace

std::optional<LocalDateTime> nextScheduledRun(const Schedule& schedule, const LocalDateTime& now) {
    const int at = minuteOfDay(schedule.hour, schedule.minute);
    const int current = minuteOfDay(now.hour, now.minute);
    const bool laterToday = at > current || (at == current && now.second == 0);
    return scheduledDayFrom(schedule, now, 1, !laterToday);
}

std::optional<LocalDateTime> lastScheduledRun(const Schedule& schedule, const LocalDateTime& now) {
    const bool passedToday = minuteOfDay(schedule.hour, schedule.minute) <= minuteOfDay(now.hour, now.minute);
    return scheduledDayFrom(schedule, now, -1, !passedToday);
}

std::string unschedulableReason(const ScheduledCommand& command) {
    if (command.program.empty())
        return "o caminho do próprio programa não foi encontrado";
    constexpr const char* kLineEnd = " tem uma quebra de linha, que o crontab e o systemd não guardam; "
                                     "tire-a do nome da pasta ou do arquivo";
    if (command.program.find('\n') != std::string::npos)
        return std::string("o caminho do programa") + kLineEnd;
    if (command.settings.find('\n') != std::string::npos)
        return std::string("o caminho do arquivo de configurações") + kLineEnd;
    return {};
}

std::string calendarText(const Schedule& schedule) {
    std::string days;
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
           // The hourly try: the run copies only the jobs still due, such as those whose drive was absent.
           "OnCalendar=*-*-* *:" +
           twoDigits(schedule.minute) +
           ":00\n"
           // A run missed while the computer was off happens at its next start.
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::string serviceUnitText(const Schedule& schedule, const ScheduledCommand& command) {
    return "# Criado pelo Quelvano para as configurações em " + command.settings +
           "; desligue o agendamento na janela do Quelvano.\n"
           "[Unit]\n"
           "Description=Quelvano: cópia agendada\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           unitProgram(command.program) + runWords(schedule, command, unitWord) + "\n";
}

std::string crontabLine(const Schedule& schedule, const ScheduledCommand& command,
                        const std::string& marker) {
    return std::to_string(schedule.minute) + " * * * * " + crontabWord(command.program) +
           runWords(schedule, command, crontabWord) + " # " + marker;
}

std::optional<Schedule> scheduleOfCrontabLine(const std::string& line) {
    const std::vector<std::string> fields = split(line, ' ');
    if (fields.size() < 6 || fields[2] != "*" || fields[3] != "*")
        return std::nullopt;
    if (fields[1] == "*") {
        const std::string option = std::string(" ") + kScheduleOption + " '";
        const std::size_t start = line.find(option);
        const std::size_t end = start == std::string::npos ? start : line.find('\'', start + option.size());
        if (end == std::string::npos)
            return std::nullopt;
        return scheduleOfCalendar(line.substr(start + option.size(), end - start - option.size()));
    }
    Schedule schedule;
    if (!parseTime(fields[1] + ":" + fields[0], schedule))
        return std::nullopt;
    if (fields[4] != "*") {
        schedule.days.fill(false);
        for (const std::string& number : split(fields[4], ',')) {
            if (number.size() != 1 || number[0] < '0' || number[0] > '6')
                return std::nullopt;
            schedule.days.at(static_cast<std::size_t>((number[0] - '0' + 6) % 7)) = true;
        }
    }
    return schedule;
}

std::string scheduleName(const std::string& settingsPath) {
    // FNV-1a: short, and the same on every start and every system.
    std::uint32_t hash = 2166136261U;
    for (const char c : settingsPath) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    char text[24];
    std::snprintf(text, sizeof text, "quelvano-%08x", static_cast<unsigned>(hash));
    return text;
}

} // namespace quelvano
