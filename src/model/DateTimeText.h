#pragma once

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
    // A Windows short date picture: d, dd, M, MM, y, yy, yyyy; text in single quotes and any other
    // character stand as they are.
    std::string shortDatePattern = "dd/MM/yyyy";
    std::string timeSeparator = ":";
    bool leadingZeroHours = true;
    bool twelveHourClock = false;
    std::string amMarker;
    std::string pmMarker;
    bool markerFirst = false;
};

std::string shortDateText(const LocalDateTime& moment, const RegionalSettings& settings);

// The date, then a blank and the time; the time is left out at exactly midnight.
std::string dateTimeText(const LocalDateTime& moment, const RegionalSettings& settings);

} // namespace quelvano
