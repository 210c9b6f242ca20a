/*
 * Converts between calendar moments, spans of seconds and the texts that show or set them. Moments
 * are taken as written, with no time zone, and spans are whole seconds. The two parsers return
 * nothing for text they do not accept in full, so callers never get a half-read value.
 */
#include "ElapsedTime.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace quelvano {
namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kLongestDuration = std::int64_t{100} * 365 * kDay;

std::int64_t calendarSeconds(const LocalDateTime& moment) {
    using namespace std::chrono;
    // Days since 1970 times 86400, plus the time of day; the date has to be a real one.
    const sys_days day = year{moment.year} / month{static_cast<unsigned>(moment.month)} /
                         std::chrono::day{static_cast<unsigned>(moment.day)};
    return day.time_since_epoch().count() * kDay + moment.hour * kHour + moment.minute * kMinute +
           moment.second;
}

std::string counted(std::int64_t count, const char* one, const char* many) {
    return "há " + std::to_string(count) + " " + (count == 1 ? one : many);
}

bool validDate(const LocalDateTime& moment) {
    using namespace std::chrono;
    const year_month_day date{year{moment.year}, month{static_cast<unsigned>(moment.month)},
                              day{static_cast<unsigned>(moment.day)}};
    return date.ok() && moment.hour >= 0 && moment.hour < 24 && moment.minute >= 0 && moment.minute < 60 &&
           moment.second >= 0 && moment.second < 60;
}

} // namespace

std::int64_t secondsBetween(const LocalDateTime& earlier, const LocalDateTime& later) {
    return calendarSeconds(later) - calendarSeconds(earlier);
}

std::string ageText(std::int64_t seconds) {
    // Largest unit first, with the remainder dropped: 7199 seconds read as one hour. A negative
    // span falls through to the last text.
    if (seconds >= kDay)
        return counted(seconds / kDay, "dia", "dias");
    if (seconds >= kHour)
        return counted(seconds / kHour, "hora", "horas");
    if (seconds >= kMinute)
        return counted(seconds / kMinute, "minuto", "minutos");
    return "há menos de um minuto";
}

std::optional<std::int64_t> parseDuration(const std::string& text) {
    if (text.size() < 2)
        return std::nullopt;
    const char unit = text.back();
    const std::int64_t unitSeconds = unit == 'h' ? kHour : unit == 'd' ? kDay : 0;
    if (unitSeconds == 0)
        return std::nullopt;
    std::int64_t count = 0;
    const char* first = text.data();
    // Stops before the unit letter, so in "36h" only "36" is read, giving 129600.
    const char* last = text.data() + text.size() - 1;
    const auto [end, error] = std::from_chars(first, last, count);
    // `end` must reach `last`, which refuses "1.5d". from_chars takes a minus sign, hence the test
    // for zero and below. Dividing the limit instead of multiplying the count avoids overflow; the
    // largest values let through are "36500d" and "876000h".
    if (error != std::errc() || end != last || count <= 0 || count > kLongestDuration / unitSeconds)
        return std::nullopt;
    return count * unitSeconds;
}

std::string stampText(const LocalDateTime& moment) {
    char text[32];
    // Gives the 19 characters parseStamp asks for, as long as the year has at most four digits.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", moment.year, moment.month, moment.day,
                  moment.hour, moment.minute, moment.second);
    return text;
}

std::optional<LocalDateTime> parseStamp(const std::string& text) {
    LocalDateTime moment;
    char after = 0;
    // Six fields must be read and no more: in "2026-12-16 02:30:5x" the %c picks up the "x", the
    // result is 7 and the text is refused. validDate comes last because it needs the fields filled
    // in.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &moment.year, &moment.month, &moment.day,
                    &moment.hour, &moment.minute, &moment.second, &after) != 6 ||
        !validDate(moment))
        return std::nullopt;
    return moment;
}

} // namespace quelvano
