/*
 * Fills a RegionalSettings from the Windows locale data, with one question to GetLocaleInfoA per
 * field. Both public functions go through the same reader and differ in the locale and in a flag
 * added to each question, which decides whether the user's own changes count. A question that
 * fails leaves an empty text and the reading goes on.
 */
#include "WinRegionalSettings.h"

#include <vector>

namespace quelvano {
namespace {

std::string localeText(LCID locale, LCTYPE type) {
    // The size asked for here and the count written below both include the closing zero, which the
    // returned text leaves out: 6 written gives 5 characters.
    const int size = GetLocaleInfoA(locale, type, nullptr, 0);
    if (size <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(size));
    const int written = GetLocaleInfoA(locale, type, buffer.data(), size);
    if (written <= 0)
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(written - 1));
}

RegionalSettings regionalSettings(LCID locale, LCTYPE flags) {
    auto text = [&](LCTYPE type) {
        return localeText(locale, type | flags);
    };
    auto flag = [&](LCTYPE type) {
        return text(type) == "1";
    };
    RegionalSettings settings;
    settings.shortDatePattern = text(LOCALE_SSHORTDATE);
    settings.timeSeparator = text(LOCALE_STIME);
    settings.leadingZeroHours = flag(LOCALE_ITLZERO);
    // LOCALE_ITIME: "0" is the 12-hour clock, "1" the 24-hour one.
    settings.twelveHourClock = !flag(LOCALE_ITIME);
    settings.amMarker = text(LOCALE_S1159);
    settings.pmMarker = text(LOCALE_S2359);
    settings.markerFirst = flag(LOCALE_ITIMEMARKPOSN);
    for (std::size_t month = 0; month < 12; ++month) {
        settings.monthNames[month] = text(LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(month));
        settings.shortMonthNames[month] = text(LOCALE_SABBREVMONTHNAME1 + static_cast<LCTYPE>(month));
    }
    // Windows' days begin on Monday.
    for (std::size_t day = 0; day < 7; ++day) {
        // Day 0 here is Sunday, which Windows counts last: 0 gives 6, the seventh name, and 1
        // gives 0, Monday.
        const auto windowsDay = static_cast<LCTYPE>((day + 6) % 7);
        settings.dayNames[day] = text(LOCALE_SDAYNAME1 + windowsDay);
        settings.shortDayNames[day] = text(LOCALE_SABBREVDAYNAME1 + windowsDay);
    }
    return settings;
}

} // namespace

RegionalSettings readWindowsRegionalSettings() {
    return regionalSettings(LOCALE_USER_DEFAULT, 0);
}

RegionalSettings windowsLocaleDefaults(LCID locale) {
    return regionalSettings(locale, LOCALE_NOUSEROVERRIDE);
}

} // namespace quelvano
