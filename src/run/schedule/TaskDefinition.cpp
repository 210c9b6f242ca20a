/*
 * Turns a schedule and its command into the XML of a Windows scheduled task, and reads the
 * schedule back out of such XML. Writing composes the trigger from the schedule and the first day,
 * then sets it among fixed settings and the escaped command. Reading looks only at the trigger's
 * start time and day elements by plain text search, not at the schedule repeated in the arguments.
 * Both directions share one table of day names, so a change to the trigger's form has to be made
 * in both.
 */
#include "TaskDefinition.h"

#include <cstdio>

namespace quelvano {
namespace {

// Monday first, in step with Schedule::days: the same index is used for both when writing and when
// reading.
constexpr std::array<const char*, 7> kTaskDays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                               "Friday", "Saturday", "Sunday"};

// Each character is replaced once in a single pass, so the "&" of an added entity is not escaped
// again. UTF-8 bytes pass through unchanged.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool everyDay(const Schedule& schedule) {
    for (const bool day : schedule.days)
        if (!day)
            return false;
    return true;
}

// Only the date of `firstDay` counts; the time comes from the schedule. With 2026-12-17 and 2:30
// the boundary is "2026-12-17T02:30:00", and the hourly repetition, having no duration, goes on
// from there without end.
std::string trigger(const Schedule& schedule, const LocalDateTime& firstDay) {
    char start[32];
    std::snprintf(start, sizeof start, "%04d-%02d-%02dT%02d:%02d:00", firstDay.year, firstDay.month,
                  firstDay.day, schedule.hour, schedule.minute);
    // The hourly try: the run copies only the jobs still due, such as those whose drive was absent.
    std::string text = "    <CalendarTrigger>\n"
                       "      <Repetition>\n"
                       "        <Interval>PT1H</Interval>\n"
                       "      </Repetition>\n"
                       "      <StartBoundary>" +
                       std::string(start) +
                       "</StartBoundary>\n"
                       "      <Enabled>true</Enabled>\n";
    if (everyDay(schedule))
        return text + "      <ScheduleByDay>\n"
                      "        <DaysInterval>1</DaysInterval>\n"
                      "      </ScheduleByDay>\n"
                      "    </CalendarTrigger>\n";
    text += "      <ScheduleByWeek>\n"
            "        <DaysOfWeek>\n";
    for (std::size_t i = 0; i < schedule.days.size(); ++i)
        if (schedule.days.at(i))
            text += "          <" + std::string(kTaskDays.at(i)) + " />\n";
    return text + "        </DaysOfWeek>\n"
                  "        <WeeksInterval>1</WeeksInterval>\n"
                  "      </ScheduleByWeek>\n"
                  "    </CalendarTrigger>\n";
}

// The text between <name> and </name>, after `from`; none when either is missing.
std::optional<std::string> element(const std::string& xml, const std::string& name, std::size_t from = 0) {
    // Matches only a tag without attributes, and returns the content still escaped. For
    // "<a>xy</a>" the start is 0 and the end 5, so 5 - 0 - 3 leaves the two characters "xy".
    const std::string open = "<" + name + ">";
    const std::size_t start = xml.find(open, from);
    if (start == std::string::npos)
        return std::nullopt;
    const std::size_t end = xml.find("</" + name + ">", start);
    if (end == std::string::npos)
        return std::nullopt;
    return xml.substr(start + open.size(), end - start - open.size());
}

} // namespace

std::string taskDefinitionXml(const Schedule& schedule, const ScheduledCommand& command,
                              const LocalDateTime& firstDay) {
    // The program's words as Windows' command line carries them: a file name holds no quote.
    const std::string arguments = std::string("--run ") + kScheduleOption + " \"" + calendarText(schedule) +
                                  "\" --settings \"" + command.settings + "\"";
    // The trigger is already markup and goes in as it is, while paths and arguments must be
    // escaped. IgnoreNew drops an hourly start while a run is still going, and PT0S lifts the time
    // limit, so a long copy is not stopped.
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
           "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
           "  <RegistrationInfo>\n"
           "    <Description>" +
           escaped("Criada pelo Quelvano para as configurações em " + command.settings +
                   "; desligue o agendamento na janela do Quelvano.") +
           "</Description>\n"
           "  </RegistrationInfo>\n"
           "  <Triggers>\n" +
           trigger(schedule, firstDay) +
           "  </Triggers>\n"
           "  <Principals>\n"
           "    <Principal id=\"Author\">\n"
           "      <LogonType>InteractiveToken</LogonType>\n"
           "      <RunLevel>LeastPrivilege</RunLevel>\n"
           "    </Principal>\n"
           "  </Principals>\n"
           "  <Settings>\n"
           "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
           "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
           "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
           "    <StartWhenAvailable>true</StartWhenAvailable>\n"
           "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
           "    <Enabled>true</Enabled>\n"
           "  </Settings>\n"
           "  <Actions Context=\"Author\">\n"
           "    <Exec>\n"
           "      <Command>" +
           escaped(command.program) +
           "</Command>\n"
           "      <Arguments>" +
           escaped(arguments) +
           "</Arguments>\n"
           "    </Exec>\n"
           "  </Actions>\n"
           "</Task>\n";
}

std::optional<Schedule> scheduleOfTaskDefinition(const std::string& xml) {
    const std::optional<std::string> start = element(xml, "StartBoundary");
    Schedule schedule;
    int hour = -1;
    int minute = -1;
    // The hour begins at offset 11, after "2026-12-17T"; the size test comes first so that the
    // offset stays inside the text. Seconds and anything after them are ignored.
    if (!start || start->size() < 16 || std::sscanf(start->c_str() + 11, "%2d:%2d", &hour, &minute) != 2 ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    schedule.hour = hour;
    schedule.minute = minute;
    // A daily trigger names no days, so the default of all seven stands.
    if (element(xml, "ScheduleByDay"))
        return schedule;
    const std::optional<std::string> days = element(xml, "DaysOfWeek");
    if (!days)
        return std::nullopt;
    // The search leaves out the tag's end, so "<Monday />" and "<Monday/>" both count.
    for (std::size_t i = 0; i < kTaskDays.size(); ++i)
        schedule.days.at(i) = days->find("<" + std::string(kTaskDays.at(i))) != std::string::npos;
    return schedule;
}

} // namespace quelvano
