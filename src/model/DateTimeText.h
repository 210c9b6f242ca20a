#pragma once

#include <array>
#include <string>

namespace quelvano {

struct LocalDateTime {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The user's regional settings, as the platform reads them.
struct RegionalSettings {
    // A Windows short date picture: d, dd, ddd (the day's short name), dddd (its name), M, MM, MMM (the
    // month's short name), MMMM (its name), y, yy, yyyy; text in single quotes and any other character
    // stand as they are.
    std::string shortDatePattern = "dd/MM/yyyy";
    std::string timeSeparator = ":";
    bool leadingZeroHours = true;
    bool twelveHourClock = false;
    std::string amMarker;
    std::string pmMarker;
    bool markerFirst = false;
    // In the user's language, January and Sunday first.
    std::array<std::string, 12> monthNames = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
    std::array<std::string, 12> shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 7> dayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    std::array<std::string, 7> shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
};

std::string shortDateText(const LocalDateTime& moment, const RegionalSettings& settings);

// The date, then a blank and the time; the time is left out at exactly midnight.
std::string dateTimeText(const LocalDateTime& moment, const RegionalSettings& settings);

} // namespace quelvano
