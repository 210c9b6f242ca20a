#include "DateTimeText.h"

namespace quelvano {
namespace {

std::string number(int value, std::size_t minDigits) {
    std::string digits = std::to_string(value);
    if (digits.size() < minDigits)
        digits.insert(0, minDigits - digits.size(), '0');
    return digits;
}

std::string yearText(int year, std::size_t letters) {
    if (letters <= 2)
        return number(year % 100, letters);
    return number(year, 4);
}

// 0 for Sunday, in the proleptic Gregorian calendar.
int weekday(const LocalDateTime& moment) {
    static constexpr std::array<int, 12> kMonthOffsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    const int year = moment.month < 3 ? moment.year - 1 : moment.year;
    const int days = year + year / 4 - year / 100 + year / 400 +
                     kMonthOffsets[static_cast<std::size_t>((moment.month + 11) % 12)] + moment.day;
    return days % 7;
}

std::string dayText(const LocalDateTime& moment, const RegionalSettings& settings, std::size_t letters) {
    if (letters <= 2)
        return number(moment.day, letters);
    const auto day = static_cast<std::size_t>(weekday(moment));
    return letters == 3 ? settings.shortDayNames[day] : settings.dayNames[day];
}

std::string monthText(const LocalDateTime& moment, const RegionalSettings& settings, std::size_t letters) {
    if (letters <= 2)
        return number(moment.month, letters);
    const auto month = static_cast<std::size_t>((moment.month + 11) % 12);
    return letters == 3 ? settings.shortMonthNames[month] : settings.monthNames[month];
}

} // namespace

std::string shortDateText(const LocalDateTime& moment, const RegionalSettings& settings) {
    const std::string& pattern = settings.shortDatePattern;
    std::string text;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            const std::size_t close = pattern.find('\'', i + 1);
            const std::size_t end = close == std::string::npos ? pattern.size() : close;
            text += pattern.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == 'd')
            text += dayText(moment, settings, run);
        else if (c == 'M')
            text += monthText(moment, settings, run);
        else if (c == 'y')
            text += yearText(moment.year, run);
        else
            text += pattern.substr(i, run);
        i += run;
    }
    return text;
}

std::string dateTimeText(const LocalDateTime& moment, const RegionalSettings& settings) {
    std::string text = shortDateText(moment, settings);
    if (moment.hour == 0 && moment.minute == 0 && moment.second == 0)
        return text;

    int hour = moment.hour;
    if (settings.twelveHourClock) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    const std::string& sep = settings.timeSeparator;
    std::string time = number(hour, settings.leadingZeroHours ? 2 : 1) + sep + number(moment.minute, 2) +
                       sep + number(moment.second, 2);
    if (settings.twelveHourClock) {
        const std::string& marker = moment.hour < 12 ? settings.amMarker : settings.pmMarker;
        if (!marker.empty())
            time = settings.markerFirst ? marker + ' ' + time : time + ' ' + marker;
    }
    return text + ' ' + time;
}

} // namespace quelvano
