/*
 * Checks how strftime-style locale formats become date and time settings, how those settings print
 * a moment, and how both the locale and the clock follow the environment. The first two tests are
 * pure: formats go in as text and come out as patterns, flags and markers, or as finished date
 * texts. The later ones change LC_ALL, LOCPATH or TZ, take one reading and put the environment
 * back before they check it. These variables belong to the whole process, so the order of set,
 * read and restore matters to each test that follows.
 */
#include "platform/posix/LocaleRegionalSettings.h"

#include "platform/posix/SystemClock.h"
#include "support/IndiaTime.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace quelvano {
namespace {

// Flattens the settings into one line, so a failed comparison prints the fields side by side. A
// field left out here would go unchecked by the tests that compare through it.
std::string describe(const RegionalSettings& s) {
    return "date '" + s.shortDatePattern + "' sep '" + s.timeSeparator + "'" +
           (s.leadingZeroHours ? " 0h" : "") + (s.twelveHourClock ? " 12h" : " 24h") + " am '" + s.amMarker +
           "' pm '" + s.pmMarker + "'" + (s.markerFirst ? " marker first" : "");
}

TEST(LocaleRegionalSettings, ConvertsTheLocaleFormats) {
    // The fifth format argument is what %r stands for; with it empty, the expected result is still
    // a padded 12-hour clock with the marker last. Padding decides the letter count: %d gives dd,
    // while %-d and %e give d. Letters between fields are quoted, so "%d de %m de %Y" becomes "dd'
    // de 'MM' de 'yyyy", but 年 or a dot stands bare. The separator is the text after the hour,
    // hence 時 from "%H時%M分%S秒".
    const struct {
        const char* name;
        RegionalSettings settings;
        RegionalSettings expected;
    } cases[] = {
        {"C",
         regionalSettingsFromFormats("%m/%d/%y", "%H:%M:%S", "AM", "PM"),
         {"MM/dd/yy", ":", true, false, "AM", "PM", false}},
        {"en_US",
         regionalSettingsFromFormats("%m/%d/%Y", "%r", "AM", "PM", "%I:%M:%S %p"),
         {"MM/dd/yyyy", ":", true, true, "AM", "PM", false}},
        {"pt_BR",
         regionalSettingsFromFormats("%d/%m/%Y", "%T", "", ""),
         {"dd/MM/yyyy", ":", true, false, "", "", false}},
        {"de_DE",
         regionalSettingsFromFormats("%d.%m.%Y", "%T", "", ""),
         {"dd.MM.yyyy", ":", true, false, "", "", false}},
        {"composite date forms",
         regionalSettingsFromFormats("%D", "%R", "", ""),
         {"MM/dd/yy", ":", true, false, "", "", false}},
        {"ISO date",
         regionalSettingsFromFormats("%F", "%H.%M.%S", "", ""),
         {"yyyy-MM-dd", ".", true, false, "", "", false}},
        {"unpadded fields",
         regionalSettingsFromFormats("%-d/%-m/%Y", "%k:%M:%S", "", ""),
         {"d/M/yyyy", ":", false, false, "", "", false}},
        {"space-padded day, 12 hours unpadded",
         regionalSettingsFromFormats("%e.%m.%y", "%l:%M:%S %p", "am", "pm"),
         {"d.MM.yy", ":", false, true, "am", "pm", false}},
        {"marker first",
         regionalSettingsFromFormats("%Y/%m/%d", "%p %I:%M:%S", "上午", "下午"),
         {"yyyy/MM/dd", ":", true, true, "上午", "下午", true}},
        {"%r standing for a marker-first form",
         regionalSettingsFromFormats("%Y.%m.%d", "%r", "오전", "오후", "%p %I:%M:%S"),
         {"yyyy.MM.dd", ":", true, true, "오전", "오후", true}},
        {"%r without its own form",
         regionalSettingsFromFormats("%m/%d/%Y", "%r", "AM", "PM", ""),
         {"MM/dd/yyyy", ":", true, true, "AM", "PM", false}},
        {"text in the date",
         regionalSettingsFromFormats("%d de %m de %Y", "%OH:%EM:%S", "", ""),
         {"dd' de 'MM' de 'yyyy", ":", true, false, "", "", false}},
        {"CJK text in the date",
         regionalSettingsFromFormats("%Y年%m月%d日", "%H時%M分%S秒", "", ""),
         {"yyyy年MM月dd日", "時", true, false, "", "", false}},
        {"names kept as names, percent kept",
         regionalSettingsFromFormats("%a %d%%%m", "%H:%M:%S", "", ""),
         {"ddd dd%MM", ":", true, false, "", "", false}},
        {"month and day names, week number left out",
         regionalSettingsFromFormats("%A, %d %B %Y (%V)", "%H:%M:%S", "", ""),
         {"dddd, dd MMMM yyyy ()", ":", true, false, "", "", false}},
        {"abbreviated month, both spellings",
         regionalSettingsFromFormats("%d-%b-%Y %h", "%H:%M:%S", "", ""),
         {"dd-MMM-yyyy MMM", ":", true, false, "", "", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.settings), describe(c.expected));
    }
}

TEST(LocaleRegionalSettings, GivesTheDateTimeTextsOfTheLocales) {
    const RegionalSettings ptBR = regionalSettingsFromFormats("%d/%m/%Y", "%T", "", "");
    const RegionalSettings enUS = regionalSettingsFromFormats("%m/%d/%Y", "%r", "AM", "PM", "%I:%M:%S %p");
    const RegionalSettings deDE = regionalSettingsFromFormats("%d.%m.%Y", "%T", "", "");
    // Midnight to the second prints the date alone, while one second later prints 00:00:01 as
    // well. On the 12-hour clock hour 14 reads 02 PM, hour 0 reads 12 AM and hour 12 reads 12 PM.
    // The settings are held by reference, so the three objects above must outlive the table.
    const struct {
        const RegionalSettings& settings;
        LocalDateTime moment;
        const char* expected;
    } cases[] = {
        {ptBR, {2024, 1, 5, 0, 0, 0}, "05/01/2024"},
        {ptBR, {2024, 1, 5, 14, 3, 9}, "05/01/2024 14:03:09"},
        {ptBR, {2024, 1, 5, 0, 0, 1}, "05/01/2024 00:00:01"},
        {enUS, {2024, 1, 5, 14, 3, 9}, "01/05/2024 02:03:09 PM"},
        {enUS, {2024, 12, 25, 0, 5, 7}, "12/25/2024 12:05:07 AM"},
        {enUS, {2024, 12, 25, 12, 0, 0}, "12/25/2024 12:00:00 PM"},
        {enUS, {2024, 12, 25, 0, 0, 0}, "12/25/2024"},
        {deDE, {2024, 12, 25, 0, 5, 7}, "25.12.2024 00:05:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(dateTimeText(c.moment, c.settings), c.expected);
    }
}

TEST(LocaleRegionalSettings, ReadsTheUserLocale) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    setenv("LC_ALL", "C", 1);
    const RegionalSettings c = readRegionalSettings();
    if (saved.empty())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", saved.c_str(), 1);
    // LC_TIME is process-wide state; setting it to C keeps a locale chosen during the reading from
    // reaching later tests.
    std::setlocale(LC_TIME, "C");
    EXPECT_EQ(describe(c), describe({"MM/dd/yy", ":", true, false, "AM", "PM", false}));
}

// A short date picture may name the month or the day; the names are the user's language's. The locale is
// built here (Debian's `locales` data), as a machine need not have it.
TEST(LocaleRegionalSettings, ReadsTheNamesOfTheUsersLanguage) {
    const std::string folder = testing::TempDir() + "quelvano-locales";
    const std::string build = "mkdir -p '" + folder + "' && localedef -i pt_BR -f UTF-8 '" + folder +
                              "/pt_BR.UTF-8' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0)
        GTEST_SKIP() << "localedef could not build pt_BR.UTF-8 (Debian's locales package)";
    const std::string saved = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    // glibc looks for locales in the LOCPATH folder, so the freshly built pt_BR is found without
    // being installed. Both variables have to be set before the settings are read.
    setenv("LOCPATH", folder.c_str(), 1);
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    RegionalSettings brazil = readRegionalSettings();
    unsetenv("LOCPATH");
    if (saved.empty())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", saved.c_str(), 1);
    std::setlocale(LC_TIME, "C");

    EXPECT_EQ(brazil.shortDatePattern, "dd/MM/yyyy");
    // The Brazilian short date is digits only and would use no names, so a pattern with all four
    // name forms replaces it. The locale is back at C by now, so "sáb" and "março" must come from
    // what the settings carry. 9 March 2024 was a Saturday.
    brazil.shortDatePattern = "ddd dd-MMM-yyyy, dddd, MMMM";
    EXPECT_EQ(shortDateText({2024, 3, 9, 0, 0, 0}, brazil), "sáb 09-mar-2024, sábado, março");
}

TEST(SystemClock, GivesTheLocalTimeOfTheUsersZone) {
    // The pointer is kept only to tell an unset TZ from an empty one, which mean different zones;
    // the text is copied because setenv may invalidate it.
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    // Taken before the clock is read, so the reading can't be earlier than this moment.
    const std::time_t before = std::time(nullptr);
    const LocalDateTime now = SystemClock().now();
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    // The C library keeps the zone it last loaded, so it must be told again once TZ is restored.
    tzset();
    EXPECT_TRUE(test::readsIndiaTime(now, before)) << now.year << "-" << now.month << "-" << now.day << " "
                                                   << now.hour << ":" << now.minute << ":" << now.second;
}

} // namespace
} // namespace quelvano
