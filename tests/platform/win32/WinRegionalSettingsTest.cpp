/*
 * Checks the texts made from Windows' regional settings against real settings written for the
 * current user. A test makes a UserRegionalSettings, which saves four locale values, changes them
 * through set(), and then reads them with readWindowsRegionalSettings() or asks
 * windowsLocaleDefaults() for a fixed locale. The saved values go back when the object leaves
 * scope. The settings belong to the user, not the process, so tests running at once in several
 * processes would disturb one another.
 */
#include "platform/win32/WinRegionalSettings.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace quelvano {
namespace {

// The buffer starts zeroed, so a value Windows does not give comes back as an empty string.
std::string localeText(LCTYPE type) {
    char text[256] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text);
    return text;
}

// Changes the user's own date and time settings, as the Region control panel does, and puts them back.
class UserRegionalSettings {
public:
    UserRegionalSettings() {
        for (const LCTYPE type : kTypes)
            m_saved.push_back(localeText(type));
    }
    // Runs also when an ASSERT leaves the test early, since the object lives on the test's stack.
    ~UserRegionalSettings() {
        for (std::size_t i = 0; i < kTypes.size(); ++i)
            SetLocaleInfoA(LOCALE_USER_DEFAULT, kTypes[i], m_saved[i].c_str());
    }
    UserRegionalSettings(const UserRegionalSettings&) = delete;
    UserRegionalSettings& operator=(const UserRegionalSettings&) = delete;

    // The time separator, the leading zero, the clock and the marker's place follow from the time format.
    bool set(const char* shortDate, const char* timeFormat, const char* am, const char* pm) {
        // Stops at the first value Windows refuses; those already written stay until the
        // destructor puts the old ones back.
        return SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate) &&
               SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, timeFormat) &&
               SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_S1159, am) &&
               SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_S2359, pm);
    }

private:
    // A saved value is matched to its type by index, and whatever set() writes must be listed
    // here, or it would outlive the test.
    static constexpr std::array<LCTYPE, 4> kTypes = {LOCALE_SSHORTDATE, LOCALE_STIMEFORMAT, LOCALE_S1159,
                                                     LOCALE_S2359};
    std::vector<std::string> m_saved;
};

struct UserCase {
    const char* shortDate;
    const char* timeFormat;
    const char* am;
    const char* pm;
    LocalDateTime moment;
    const char* expected;
};

// The cases fix the rule for midnight: at 00:00:00 the date stands alone, while one second later
// gives "05/01/2024 00:00:01". On the 12-hour clock hour 0 is written as 12 with the AM marker and
// hour 12 as 12 with PM, so 00:05:07 becomes 12:05:07 AM.
TEST(WinRegionalSettings, TheUsersSettingsGiveTheDateTimeTexts) {
    const UserCase cases[] = {
        {"dd/MM/yyyy", "HH:mm:ss", "", "", {2015, 1, 20, 14, 3, 22}, "20/01/2015 14:03:22"},
        {"dd/MM/yyyy", "HH:mm:ss", "", "", {2024, 1, 5, 0, 0, 0}, "05/01/2024"},
        {"dd/MM/yyyy", "HH:mm:ss", "", "", {2024, 1, 5, 0, 0, 1}, "05/01/2024 00:00:01"},
        {"dd/MM/yyyy", "H:mm:ss", "", "", {2024, 1, 5, 9, 5, 7}, "05/01/2024 9:05:07"},
        {"M/d/yyyy", "h:mm:ss tt", "AM", "PM", {2024, 1, 5, 14, 3, 9}, "1/5/2024 2:03:09 PM"},
        {"M/d/yyyy", "h:mm:ss tt", "AM", "PM", {2024, 12, 25, 0, 5, 7}, "12/25/2024 12:05:07 AM"},
        {"M/d/yyyy", "h:mm:ss tt", "AM", "PM", {2024, 12, 25, 12, 0, 0}, "12/25/2024 12:00:00 PM"},
        {"M/d/yyyy", "hh:mm:ss tt", "AM", "PM", {2024, 12, 25, 7, 0, 0}, "12/25/2024 07:00:00 AM"},
        {"dd.MM.yyyy", "HH.mm.ss", "", "", {2024, 12, 25, 0, 5, 7}, "25.12.2024 00.05.07"},
        {"yyyy-MM-dd",
         "tt hh:mm:ss",
         "manha",
         "tarde",
         {2024, 3, 9, 23, 59, 59},
         "2024-03-09 tarde 11:59:59"},
        {"dd/MM/yy", "HH:mm:ss", "", "", {2009, 7, 4, 8, 0, 0}, "04/07/09 08:00:00"},
        // Names in the user's language, here the tests' English.
        {"dd-MMM-yyyy", "HH:mm:ss", "", "", {2024, 1, 5, 14, 3, 9}, "05-Jan-2024 14:03:09"},
        {"ddd dd/MM/yyyy", "HH:mm:ss", "", "", {2024, 1, 5, 0, 0, 0}, "Fri 05/01/2024"},
        {"dddd, MMMM d, yyyy", "HH:mm:ss", "", "", {2024, 12, 25, 0, 0, 0}, "Wednesday, December 25, 2024"},
    };
    UserRegionalSettings user;
    for (const UserCase& c : cases) {
        SCOPED_TRACE(std::string(c.shortDate) + " " + c.timeFormat);
        // Ends the test on failure, as the comparison would otherwise run against settings other
        // than the case's.
        ASSERT_TRUE(user.set(c.shortDate, c.timeFormat, c.am, c.pm));
        EXPECT_EQ(dateTimeText(c.moment, readWindowsRegionalSettings()), c.expected);
    }
}

TEST(WinRegionalSettings, ReadsEachSettingOfTheUser) {
    UserRegionalSettings user;
    // From "tt h.mm.ss" follow the dot as separator, no leading zero and the 12-hour clock from
    // the single h, and the marker first from the place of tt.
    ASSERT_TRUE(user.set("yyyy-MM-dd", "tt h.mm.ss", "manha", "tarde"));
    const RegionalSettings read = readWindowsRegionalSettings();
    EXPECT_EQ(read.shortDatePattern, "yyyy-MM-dd");
    EXPECT_EQ(read.timeSeparator, ".");
    EXPECT_FALSE(read.leadingZeroHours);
    EXPECT_TRUE(read.twelveHourClock);
    EXPECT_EQ(read.amMarker, "manha");
    EXPECT_EQ(read.pmMarker, "tarde");
    EXPECT_TRUE(read.markerFirst);
}

TEST(WinRegionalSettings, LocalesGiveTheirOwnTexts) {
    UserRegionalSettings user;
    // The user's values are set unlike either locale's, so defaults that let them through would
    // give 2024-01-05 where 05/01/2024 is expected.
    ASSERT_TRUE(user.set("yyyy-MM-dd", "tt h.mm.ss", "manha", "tarde"));
    const LCID brazil = MAKELCID(MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN), SORT_DEFAULT);
    const LCID unitedStates = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    EXPECT_EQ(dateTimeText({2024, 1, 5, 0, 0, 0}, windowsLocaleDefaults(brazil)), "05/01/2024");
    EXPECT_EQ(dateTimeText({2024, 1, 5, 14, 3, 9}, windowsLocaleDefaults(brazil)), "05/01/2024 14:03:09");
    EXPECT_EQ(dateTimeText({2024, 1, 5, 14, 3, 9}, windowsLocaleDefaults(unitedStates)),
              "1/5/2024 2:03:09 PM");
    EXPECT_EQ(dateTimeText({2024, 12, 25, 0, 5, 7}, windowsLocaleDefaults(unitedStates)),
              "12/25/2024 12:05:07 AM");

    // A short date with names, as a Brazilian user may set it, names the month and the day in Portuguese.
    RegionalSettings named = windowsLocaleDefaults(brazil);
    // The quotes keep "de" as plain text; without them its d would be read as the day.
    named.shortDatePattern = "dddd, dd 'de' MMMM 'de' yyyy";
    EXPECT_EQ(shortDateText({2024, 3, 5, 0, 0, 0}, named), "terça-feira, 05 de março de 2024");
}

} // namespace
} // namespace quelvano
