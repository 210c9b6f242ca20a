#include "run/Schedule.h"

#include "run/ElapsedTime.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

Schedule on(std::array<bool, 7> days, int hour = 2, int minute = 30) {
    return Schedule{.hour = hour, .minute = minute, .days = days};
}

constexpr std::array<bool, 7> kEveryDay{true, true, true, true, true, true, true};
constexpr std::array<bool, 7> kMondayAndFriday{true, false, false, false, true, false, false};
constexpr std::array<bool, 7> kSunday{false, false, false, false, false, false, true};
constexpr std::array<bool, 7> kNoDay{};

TEST(Schedule, EachSystemsFormOfTheTimesAndDaysReadsBack) {
    const struct {
        Schedule schedule;
        const char* calendar;
        const char* crontabFields;
    } cases[] = {
        {on(kEveryDay), "*-*-* 02:30:00", "30 2 * * *"},
        {on(kMondayAndFriday, 23, 5), "Mon,Fri *-*-* 23:05:00", "5 23 * * 1,5"},
        {on(kSunday, 0, 0), "Sun *-*-* 00:00:00", "0 0 * * 0"},
    };
    const ScheduledCommand command{.program = "/usr/bin/quelvano",
                                   .settings = "/home/ana/.config/quelvano.ini"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calendar);
        EXPECT_EQ(calendarText(c.schedule), c.calendar);
        EXPECT_EQ(scheduleOfCalendar(c.calendar), c.schedule);
        const std::string line = crontabLine(c.schedule, command, "quelvano-1234abcd");
        EXPECT_EQ(line, std::string(c.crontabFields) +
                            " '/usr/bin/quelvano' --run --if-older-than 20h --settings "
                            "'/home/ana/.config/quelvano.ini' # quelvano-1234abcd");
        EXPECT_EQ(scheduleOfCrontabLine(line), c.schedule);
    }
    for (const char* damaged : {"", "Mon *-*-*", "Fun *-*-* 02:30:00", "*-*-* 25:00:00", "daily"})
        EXPECT_FALSE(scheduleOfCalendar(damaged)) << damaged;
}

// A name a shell, cron or systemd would change reaches the program as it is.
TEST(Schedule, TheProgramAndSettingsPathsAreQuotedForEachSystem) {
    const ScheduledCommand command{.program = "/opt/my apps/quelvano",
                                   .settings = "/home/ana/it's 100%$HOME\\x\".ini"};
    EXPECT_EQ(crontabLine(on(kEveryDay), command, "m"),
              "30 2 * * * '/opt/my apps/quelvano' --run --if-older-than 20h --settings "
              "'/home/ana/it'\\''s 100\\%$HOME\\x\".ini' # m");
    EXPECT_NE(serviceUnitText(command).find("\nExecStart=\"/opt/my apps/quelvano\" --run --if-older-than 20h "
                                            "--settings \"/home/ana/it's 100%%$$HOME\\\\x\\\".ini\"\n"),
              std::string::npos)
        << serviceUnitText(command);
    const std::string timer = timerUnitText(on(kMondayAndFriday), command);
    EXPECT_NE(timer.find("\nOnCalendar=Mon,Fri *-*-* 02:30:00\nPersistent=true\n"), std::string::npos)
        << timer;
}

TEST(Schedule, TheNextRunIsTheFirstChosenDayAtTheTimeStillAhead) {
    // 17/12/2026 is a Thursday.
    const struct {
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
    EXPECT_EQ(scheduleName("/home/ana/.config/quelvano.ini"), scheduleName("/home/ana/.config/quelvano.ini"));
    EXPECT_NE(scheduleName("/home/ana/.config/quelvano.ini"), scheduleName("/home/rui/.config/quelvano.ini"));
    EXPECT_EQ(scheduleName("/x").size(), std::string("quelvano-12345678").size());
    EXPECT_TRUE(scheduleName("/x").starts_with("quelvano-"));
}

} // namespace
} // namespace quelvano
