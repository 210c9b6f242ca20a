/*
 * Checks how a Schedule becomes the text that systemd and cron read, and how that text is read
 * back into an equal Schedule. The first tests go from schedule to calendar text and crontab line
 * and back; the next ones look at quoting, timer lines and paths that are refused. The rest work
 * out the last and next run from a given local time and check the names that keep settings files
 * apart. The expected texts are compared byte for byte, so a change of spacing or quoting shows up
 * here.
 */
#include "run/schedule/Schedule.h"

#include "run/schedule/ElapsedTime.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// With no time given the schedule is 02:30, which is why most expected texts below carry 02:30:00
// and a crontab minute of 30.
Schedule on(std::array<bool, 7> days, int hour = 2, int minute = 30) {
    return Schedule{.hour = hour, .minute = minute, .days = days};
}

// The days run from Monday at index 0 to Sunday at index 6, unlike cron, which numbers Sunday 0.
constexpr std::array<bool, 7> kEveryDay{true, true, true, true, true, true, true};
// Indexes 0 and 4 are set, which the calendar text writes as "Mon,Fri".
constexpr std::array<bool, 7> kMondayAndFriday{true, false, false, false, true, false, false};
constexpr std::array<bool, 7> kSunday{false, false, false, false, false, false, true};
// Empty braces leave the seven days false: a schedule that has no last or next run.
constexpr std::array<bool, 7> kNoDay{};

TEST(Schedule, EachSystemsFormOfTheTimesAndDaysReadsBack) {
    // The cron fields hold just the minute, so the line fires hourly: 23:05 on Mondays and Fridays
    // becomes "5 * * * *". The hour and days travel in the --schedule words, and that is where
    // scheduleOfCrontabLine has to read them back from.
    const struct {
        Schedule schedule;
        const char* calendar;
        const char* crontabLine;
    } cases[] = {
        {on(kEveryDay), "*-*-* 02:30:00",
         "30 * * * * '/usr/bin/quelvano' --run --schedule '*-*-* 02:30:00' --settings "
         "'/home/ana/.config/quelvano.ini' # quelvano-1234abcd"},
        {on(kMondayAndFriday, 23, 5), "Mon,Fri *-*-* 23:05:00",
         "5 * * * * '/usr/bin/quelvano' --run --schedule 'Mon,Fri *-*-* 23:05:00' --settings "
         "'/home/ana/.config/quelvano.ini' # quelvano-1234abcd"},
        {on(kSunday, 0, 0), "Sun *-*-* 00:00:00",
         "0 * * * * '/usr/bin/quelvano' --run --schedule 'Sun *-*-* 00:00:00' --settings "
         "'/home/ana/.config/quelvano.ini' # quelvano-1234abcd"},
    };
    const ScheduledCommand command{.program = "/usr/bin/quelvano",
                                   .settings = "/home/ana/.config/quelvano.ini"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calendar);
        EXPECT_EQ(calendarText(c.schedule), c.calendar);
        EXPECT_EQ(scheduleOfCalendar(c.calendar), c.schedule);
        const std::string line = crontabLine(c.schedule, command, "quelvano-1234abcd");
        EXPECT_EQ(line, c.crontabLine);
        EXPECT_EQ(scheduleOfCrontabLine(line), c.schedule);
    }
    // In turn: no text, a day without a time, an unknown day name, an hour past 23, and a
    // shorthand systemd itself knows but this reader does not take. Each must give no schedule
    // rather than a guessed one.
    for (const char* damaged : {"", "Mon *-*-*", "Fun *-*-* 02:30:00", "*-*-* 25:00:00", "daily"})
        EXPECT_FALSE(scheduleOfCalendar(damaged)) << damaged;
}

// Earlier versions wrote a daily line; the box still shows the schedule it holds.
TEST(Schedule, ADailyCrontabLineOfAnEarlierVersionReadsBack) {
    // Without --schedule the five cron fields are the source. "5 23 * * 1,5" gives 23:05 on
    // indexes 0 and 4, and cron's day 0 lands on index 6. An hourly line with no --schedule, a
    // calendar that does not parse and a fixed day of the month give no schedule.
    const struct {
        const char* line;
        std::optional<Schedule> schedule;
    } cases[] = {
        {"30 2 * * * '/usr/bin/quelvano' --run --if-older-than 20h --settings '/x.ini' # quelvano-1",
         on(kEveryDay)},
        {"5 23 * * 1,5 '/q' --run --if-older-than 20h --settings '/x.ini' # quelvano-1",
         on(kMondayAndFriday, 23, 5)},
        {"0 0 * * 0 '/q' --run # quelvano-1", on(kSunday, 0, 0)},
        {"30 * * * * '/q' --run --settings '/x.ini' # quelvano-1", std::nullopt},
        {"30 * * * * '/q' --run --schedule 'Fun *-*-* 02:30:00' # quelvano-1", std::nullopt},
        {"30 2 1 * * '/q' --run # quelvano-1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scheduleOfCrontabLine(c.line), c.schedule) << c.line;
}

// What systemd and the shell under cron receive must be the very bytes of each path. systemd refuses a
// program path holding quotes, backslashes or control characters, so the shell starts that one; it
// replaces "$" only in the arguments and "%" everywhere; a unit file must be UTF-8. Cron cuts the line at a
// "%" that has no backslash just before it.
TEST(Schedule, TheProgramAndSettingsPathsAreQuotedForEachSystem) {
    // In the crontab words a "%" sits outside the single quotes, as in 100'\%'$HOME: inside them
    // the shell would hand the backslash on to the program. In the sh form the path follows the -c
    // script and so becomes $0, and "$@" carries the remaining words; the doubled "$$" is how
    // systemd is given a single "$".
    const struct {
        const char* program;
        const char* settings;
        const char* execStart;
        const char* crontabWords;
    } cases[] = {
        {"/opt/my apps/quelvano", "/home/ana/it's 100%$HOME\\x\".ini",
         "\"/opt/my apps/quelvano\" --run --schedule \"*-*-* 02:30:00\" "
         "--settings \"/home/ana/it's 100%%$$HOME\\\\x\\\".ini\"",
         "'/opt/my apps/quelvano' --run --schedule '*-*-* 02:30:00' "
         "--settings '/home/ana/it'\\''s 100'\\%'$HOME\\x\".ini'"},
        {"/opt/100% $x/c\xc3\xb3pia/quelvano", "/a\\%b.ini",
         "\"/opt/100%% $x/c\xc3\xb3pia/quelvano\" --run --schedule \"*-*-* 02:30:00\" "
         "--settings \"/a\\\\%%b.ini\"",
         "'/opt/100'\\%' $x/c\xc3\xb3pia/quelvano' --run --schedule '*-*-* 02:30:00' --settings "
         "'/a\\'\\%'b.ini'"},
        {"/opt/it's/quelvano", "/x.ini",
         "/bin/sh -c \"exec \\\"$$0\\\" \\\"$$@\\\"\" \"/opt/it's/quelvano\" --run --schedule "
         "\"*-*-* 02:30:00\" --settings \"/x.ini\"",
         "'/opt/it'\\''s/quelvano' --run --schedule '*-*-* 02:30:00' --settings '/x.ini'"},
        {"/opt/a\\b\"c$d/quelvano", "/x.ini",
         "/bin/sh -c \"exec \\\"$$0\\\" \\\"$$@\\\"\" \"/opt/a\\\\b\\\"c$$d/quelvano\" --run --schedule "
         "\"*-*-* 02:30:00\" --settings \"/x.ini\"",
         "'/opt/a\\b\"c$d/quelvano' --run --schedule '*-*-* 02:30:00' --settings '/x.ini'"},
        {"/opt/caf\xe9/quelvano", "/caf\xe9\xc3/\x80\tx.ini",
         "\"/opt/caf\\xe9/quelvano\" --run --schedule \"*-*-* 02:30:00\" "
         "--settings \"/caf\\xe9\\xc3/\\x80\\x09x.ini\"",
         "'/opt/caf\xe9/quelvano' --run --schedule '*-*-* 02:30:00' --settings '/caf\xe9\xc3/\x80\tx.ini'"},
        {"/opt/\tq/quelvano", "/x.ini",
         "/bin/sh -c \"exec \\\"$$0\\\" \\\"$$@\\\"\" \"/opt/\\x09q/quelvano\" --run --schedule "
         "\"*-*-* 02:30:00\" --settings \"/x.ini\"",
         "'/opt/\tq/quelvano' --run --schedule '*-*-* 02:30:00' --settings '/x.ini'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const ScheduledCommand command{.program = c.program, .settings = c.settings};
        const std::string service = serviceUnitText(on(kEveryDay), command);
        // The newline on both sides makes the whole ExecStart line match, so stray words after the
        // expected ones would fail too.
        EXPECT_NE(service.find("\nExecStart=" + std::string(c.execStart) + "\n"), std::string::npos)
            << service;
        EXPECT_EQ(crontabLine(on(kEveryDay), command, "m"),
                  "30 * * * * " + std::string(c.crontabWords) + " # m");
        // An empty reason means the paths can be scheduled, which holds even for the odd ones
        // here.
        EXPECT_EQ(unschedulableReason(command), "");
    }
}

TEST(Schedule, TheTimerStartsTheRunAtTheTimeAndEveryHourAfter) {
    const ScheduledCommand command{.program = "/q", .settings = "/x.ini"};
    const std::string timer = timerUnitText(on(kMondayAndFriday, 2, 5), command);
    // The three lines are sought as one text, so their order counts too. The second OnCalendar
    // repeats the chosen minute, 05, in each hour, and Persistent=true has systemd make up for a
    // start it missed while the machine was off.
    EXPECT_NE(timer.find("\nOnCalendar=Mon,Fri *-*-* 02:05:00\nOnCalendar=*-*-* *:05:00\nPersistent=true\n"),
              std::string::npos)
        << timer;
}

TEST(Schedule, APathNeitherSystemCanHoldIsRefusedWithTheReason) {
    // A newline would end the line in either format, and no quoting used here gets round that; an
    // empty program path leaves nothing to start. The reason names which of the two paths is at
    // fault.
    const struct {
        const char* program;
        const char* settings;
        const char* reason;
    } cases[] = {
        {"/opt/a\nb/quelvano", "/x.ini",
         "o caminho do programa tem uma quebra de linha, que o crontab e o systemd não guardam; tire-a do "
         "nome da pasta ou do arquivo"},
        {"/q", "/home/a\nb.ini",
         "o caminho do arquivo de configurações tem uma quebra de linha, que o crontab e o systemd não "
         "guardam; tire-a do nome da pasta ou do arquivo"},
        {"", "/x.ini", "o caminho do próprio programa não foi encontrado"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unschedulableReason({.program = c.program, .settings = c.settings}), c.reason) << c.program;
}

TEST(Schedule, TheLastRunIsTheMostRecentChosenDayAtTheTimeAlreadyPassed) {
    // 17/12/2026 is a Thursday.
    const struct {
        // The chosen time counts as passed from its very second: at 02:30:00 the answer is today,
        // at 02:29:59 it is yesterday. With Monday and Friday chosen, Thursday the 17th goes back
        // to Monday the 14th, and a Sunday one second short of 20:00 goes back a full week.
        Schedule schedule;
        LocalDateTime now;
        const char* last;
    } cases[] = {
        {on(kEveryDay), {2026, 12, 18, 2, 30, 0}, "2026-12-18 02:30:00"},
        {on(kEveryDay), {2026, 12, 18, 2, 29, 59}, "2026-12-17 02:30:00"},
        {on(kEveryDay), {2026, 12, 17, 7, 10, 0}, "2026-12-17 02:30:00"},
        {on(kEveryDay), {2027, 1, 1, 1, 0, 0}, "2026-12-31 02:30:00"},
        {on(kMondayAndFriday), {2026, 12, 17, 9, 0, 0}, "2026-12-14 02:30:00"},
        {on(kMondayAndFriday), {2026, 12, 21, 2, 0, 0}, "2026-12-18 02:30:00"},
        {on(kSunday, 20, 0), {2026, 12, 20, 19, 59, 59}, "2026-12-13 20:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(stampText(c.now));
        const auto last = lastScheduledRun(c.schedule, c.now);
        // The result is optional, so it is asserted before it is read through the pointer.
        ASSERT_TRUE(last);
        EXPECT_EQ(stampText(*last), c.last);
    }
    // With no day chosen the search must end with nothing instead of going back for ever.
    EXPECT_FALSE(lastScheduledRun(on(kNoDay), {2026, 12, 17, 1, 0, 0}));
}

TEST(Schedule, TheNextRunIsTheFirstChosenDayAtTheTimeStillAhead) {
    // 17/12/2026 is a Thursday.
    const struct {
        // A second past the time moves on to the next chosen day: 02:30:01 gives tomorrow, and
        // Sunday at 20:00:30 gives the Sunday seven days later. The 31 December case crosses the
        // year.
        Schedule schedule;
        LocalDateTime now;
        const char* next;
    } cases[] = {
        {on(kEveryDay), {2026, 12, 17, 1, 0, 0}, "2026-12-17 02:30:00"},
        {on(kEveryDay), {2026, 12, 17, 2, 30, 1}, "2026-12-18 02:30:00"},
        {on(kEveryDay), {2026, 12, 31, 23, 0, 0}, "2027-01-01 02:30:00"},
        {on(kMondayAndFriday), {2026, 12, 17, 9, 0, 0}, "2026-12-18 02:30:00"},
        {on(kMondayAndFriday), {2026, 12, 18, 9, 0, 0}, "2026-12-21 02:30:00"},
        {on(kSunday, 20, 0), {2026, 12, 20, 19, 59, 59}, "2026-12-20 20:00:00"},
        {on(kSunday, 20, 0), {2026, 12, 20, 20, 0, 30}, "2026-12-27 20:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(stampText(c.now));
        const auto next = nextScheduledRun(c.schedule, c.now);
        ASSERT_TRUE(next);
        EXPECT_EQ(stampText(*next), c.next);
    }
    EXPECT_FALSE(nextScheduledRun(on(kNoDay), {2026, 12, 17, 1, 0, 0}));
}

TEST(Schedule, EachSettingsFileHasANameOfItsOwn) {
    // The same path must give the same name on each call, or an entry made earlier could not be
    // found again by its name.
    EXPECT_EQ(scheduleName("/home/ana/.config/quelvano.ini"), scheduleName("/home/ana/.config/quelvano.ini"));
    EXPECT_NE(scheduleName("/home/ana/.config/quelvano.ini"), scheduleName("/home/rui/.config/quelvano.ini"));
    // The name has a fixed length, "quelvano-" and eight more characters, however short the path
    // is.
    EXPECT_EQ(scheduleName("/x").size(), std::string("quelvano-12345678").size());
    EXPECT_TRUE(scheduleName("/x").starts_with("quelvano-"));
}

} // namespace
} // namespace quelvano
