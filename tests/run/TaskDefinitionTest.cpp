/*
 * Checks both directions between a Schedule and the XML of a Windows scheduled task.
 * taskDefinitionXml turns a schedule, a command and the current date into a definition, which one
 * test compares character by character, so changes to spacing, element order or wording there need
 * the expected text updated too. scheduleOfTaskDefinition goes the other way and must recover the
 * schedule both from that output and from XML laid out differently. Text lacking a valid start
 * time or a day rule must give nullopt, not a default schedule.
 */
#include "run/schedule/TaskDefinition.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// Only the date reaches the expected StartBoundary. The time there comes from the schedule, so at
// 17:05 the boundary is still 02:30 of the same day, already past.
constexpr LocalDateTime kToday{.year = 2026, .month = 12, .day = 17, .hour = 17, .minute = 5};

// The ampersand must come out as &amp; in both the description and the arguments, or the XML would
// be malformed. The spaces require quotes around the settings path in Arguments, written as
// &quot;, while Command holds the program path unquoted.
const ScheduledCommand kCommand{.program = "C:\\Program Files\\Quelvano\\quelvano.exe",
                                .settings = "C:\\Users\\ana\\Cópias & mais\\quelvano.ini"};

TEST(TaskDefinition, AnEveryDayScheduleIsADailyTaskTriedHourlyOfTheUserLoggedOnAllowedOnBattery) {
    const Schedule schedule;
    // A default Schedule stands for 02:30 with no day restriction, hence ScheduleByDay with an
    // interval of 1. The Repetition has no Duration, so the hourly tries do not end, and IgnoreNew
    // keeps a try from starting a second instance while one is running. PT0S means no time limit
    // on a run.
    EXPECT_EQ(taskDefinitionXml(schedule, kCommand, kToday),
              "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
              "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
              "  <RegistrationInfo>\n"
              "    <Description>Criada pelo Quelvano para as configurações em C:\\Users\\ana\\Cópias &amp; "
              "mais\\quelvano.ini; desligue o agendamento na janela do Quelvano.</Description>\n"
              "  </RegistrationInfo>\n"
              "  <Triggers>\n"
              "    <CalendarTrigger>\n"
              "      <Repetition>\n"
              "        <Interval>PT1H</Interval>\n"
              "      </Repetition>\n"
              "      <StartBoundary>2026-12-17T02:30:00</StartBoundary>\n"
              "      <Enabled>true</Enabled>\n"
              "      <ScheduleByDay>\n"
              "        <DaysInterval>1</DaysInterval>\n"
              "      </ScheduleByDay>\n"
              "    </CalendarTrigger>\n"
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
              "      <Command>C:\\Program Files\\Quelvano\\quelvano.exe</Command>\n"
              "      <Arguments>--run --schedule &quot;*-*-* 02:30:00&quot; --settings "
              "&quot;C:\\Users\\ana\\Cópias &amp; "
              "mais\\quelvano.ini&quot;</Arguments>\n"
              "    </Exec>\n"
              "  </Actions>\n"
              "</Task>\n");
}

TEST(TaskDefinition, SomeDaysMakeAWeeklyTriggerAndEachFormReadsBack) {
    // The days array starts on Monday: indexes 0 and 4 give Monday and Friday, index 6 gives
    // Sunday. The first case leaves the days at their default and so expects the daily form; its
    // 00:00 shows that midnight is a real time, not a missing one.
    const struct {
        Schedule schedule;
        const char* trigger;
    } cases[] = {
        {Schedule{.hour = 0, .minute = 0}, "<ScheduleByDay>"},
        {Schedule{.hour = 23, .minute = 5, .days = {true, false, false, false, true, false, false}},
         "        <DaysOfWeek>\n"
         "          <Monday />\n"
         "          <Friday />\n"
         "        </DaysOfWeek>\n"
         "        <WeeksInterval>1</WeeksInterval>\n"},
        {Schedule{.hour = 7, .minute = 45, .days = {false, false, false, false, false, false, true}},
         "<DaysOfWeek>\n          <Sunday />\n        </DaysOfWeek>"},
    };
    for (const auto& c : cases) {
        // The fragment search looks only at the day rule. The time is covered by reading the XML
        // back, where 23:05 must return as hour 23 and minute 5.
        const std::string xml = taskDefinitionXml(c.schedule, kCommand, kToday);
        EXPECT_NE(xml.find(c.trigger), std::string::npos) << xml;
        EXPECT_EQ(scheduleOfTaskDefinition(xml), c.schedule) << c.trigger;
    }
}

// What `schtasks /Query /XML` prints for a task: the system's own spacing and elements it adds.
TEST(TaskDefinition, TheScheduleOfADefinitionAsTheSystemGivesItBack) {
    const std::string fromSystem =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
        "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/"
        "mit/task\">\r\n  <Triggers>\r\n    <CalendarTrigger>\r\n"
        "      <StartBoundary>2026-12-17T21:15:00</StartBoundary>\r\n"
        "      <Enabled>true</Enabled>\r\n      <ScheduleByWeek>\r\n"
        "        <DaysOfWeek>\r\n          <Tuesday />\r\n          <Saturday />\r\n"
        "        </DaysOfWeek>\r\n        <WeeksInterval>1</WeeksInterval>\r\n"
        "      </ScheduleByWeek>\r\n    </CalendarTrigger>\r\n  </Triggers>\r\n"
        "</Task>\r\n";
    // Tuesday and Saturday land at indexes 1 and 5. The extra parentheses keep the macro from
    // splitting its arguments at the commas inside the braces.
    EXPECT_EQ(scheduleOfTaskDefinition(fromSystem),
              (Schedule{.hour = 21, .minute = 15, .days = {false, true, false, false, false, true, false}}));

    // Wine's Task Scheduler keeps no trigger: such a task has no schedule to show.
    for (const char* text : {"", "<Task><Settings /></Task>",
                             "<Task><StartBoundary>2026-12-17T25:00:00</StartBoundary><ScheduleByDay>"
                             "</ScheduleByDay></Task>",
                             "<Task><StartBoundary>2026-12-17T02:30:00</StartBoundary></Task>"})
        EXPECT_EQ(scheduleOfTaskDefinition(text), std::nullopt) << text;
}

} // namespace
} // namespace quelvano
