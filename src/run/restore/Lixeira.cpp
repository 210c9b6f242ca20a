/*
 * Turns the moment a run started into a folder name and reads such names back, working on text
 * alone without touching the disk. lixeiraRunName writes a name, and lixeiraRun is its strict
 * counterpart: sorting, grouping, lookup and expiry go through it, so a folder with a foreign name
 * is neither offered for restoring nor reported as expired. Lookup by day and grouping by day both
 * rely on the newest-first order that lixeiraRunsNewestFirst sets up. No state is kept between
 * calls; callers pass the folder names in.
 */
#include "Lixeira.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>

namespace quelvano {
namespace {

constexpr std::size_t kDayLength = 10; // "2026-12-16"
constexpr std::size_t kTimeLength = 6; // "023000"
constexpr char kTimeSeparator = '_';   // allowed on every filesystem a destination may have
constexpr char kCountSeparator = '-';

// Counting in whole days lets expiry subtract across month and year ends without regard to the
// time of day.
std::chrono::sys_days daysOf(const LocalDateTime& day) {
    return std::chrono::year_month_day{std::chrono::year(day.year), std::chrono::month(day.month),
                                       std::chrono::day(day.day)};
}

bool digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Call it only on text that digits() accepted and that is short enough for an int: std::stoi
// throws on anything else.
int number(std::string_view text) {
    return std::stoi(std::string(text));
}

// The moment a run's folder stands for, in the order runs were made: an earlier version's whole day
// before every run of that day.
auto runOrder(const LixeiraRun& run) {
    // false sorts below true, so !wholeDay puts a day's folder under that day's timed runs. Within
    // one second the count decides: "-2" is newer than the name without a count.
    const LocalDateTime& t = run.when;
    return std::make_tuple(t.year, t.month, t.day, !run.wholeDay, t.hour, t.minute, t.second, run.count);
}

} // namespace

std::string lixeiraIn(std::string destination) {
    if (!destination.ends_with('/') && !destination.ends_with('\\'))
        destination += '/';
    return destination + kLixeiraFolderName;
}

std::string lixeiraDayName(const LocalDateTime& day) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d", day.year % 10000, day.month % 100, day.day % 100);
    return name;
}

std::optional<LocalDateTime> lixeiraDay(std::string_view name) {
    if (name.size() != kDayLength || name[4] != '-' || name[7] != '-' || !digits(name.substr(0, 4)) ||
        !digits(name.substr(5, 2)) || !digits(name.substr(8, 2)))
        return std::nullopt;
    const LocalDateTime day{.year = number(name.substr(0, 4)),
                            .month = number(name.substr(5, 2)),
                            .day = number(name.substr(8, 2))};
    const std::chrono::year_month_day date{std::chrono::year(day.year), std::chrono::month(day.month),
                                           std::chrono::day(day.day)};
    // Digits alone do not make a date: "2026-02-30" passes the checks above and is refused here.
    if (!date.ok())
        return std::nullopt;
    return day;
}

std::optional<LixeiraRun> lixeiraRun(std::string_view name) {
    // substr shortens itself to a name of under ten characters, which lixeiraDay then refuses by
    // its length.
    const std::optional<LocalDateTime> day = lixeiraDay(name.substr(0, kDayLength));
    if (!day)
        return std::nullopt;
    if (name.size() == kDayLength)
        return LixeiraRun{.when = *day, .wholeDay = true, .count = 1};
    std::string_view rest = name.substr(kDayLength);
    if (rest.size() < 1 + kTimeLength || rest[0] != kTimeSeparator || !digits(rest.substr(1, kTimeLength)))
        return std::nullopt;
    LixeiraRun run{.when = *day, .wholeDay = false, .count = 1};
    run.when.hour = number(rest.substr(1, 2));
    run.when.minute = number(rest.substr(3, 2));
    run.when.second = number(rest.substr(5, 2));
    // 60 is let through as a second, as in a leap second.
    if (run.when.hour > 23 || run.when.minute > 59 || run.when.second > 60)
        return std::nullopt;
    rest = rest.substr(1 + kTimeLength);
    if (rest.empty())
        return run;
    // The count is written without leading zeros and from 2 on, so that each run has one name.
    if (rest[0] != kCountSeparator || !digits(rest.substr(1)) || rest[1] == '0' || rest.size() > 7)
        return std::nullopt;
    // At most six digits get here, so the number fits an int. "-1" is refused next, because a
    // first run carries no count.
    run.count = number(rest.substr(1));
    if (run.count < 2)
        return std::nullopt;
    return run;
}

std::string lixeiraRunName(const LocalDateTime& started, int count) {
    char time[16];
    std::snprintf(time, sizeof time, "%c%02d%02d%02d", kTimeSeparator, started.hour % 100,
                  started.minute % 100, started.second % 100);
    std::string name = lixeiraDayName(started) + time;
    if (count > 1)
        name += kCountSeparator + std::to_string(count);
    return name;
}

std::string freeLixeiraRunName(const std::vector<std::string>& taken, const LocalDateTime& started) {
    // Ends because `taken` is finite. With "2026-12-16_023000" and "2026-12-16_023000-2" taken,
    // the third try gives "2026-12-16_023000-3".
    for (int count = 1;; ++count) {
        std::string name = lixeiraRunName(started, count);
        if (std::find(taken.begin(), taken.end(), name) == taken.end())
            return name;
    }
}

std::string lixeiraRunText(std::string_view name) {
    const std::optional<LixeiraRun> run = lixeiraRun(name);
    if (!run)
        return std::string(name);
    const std::string day(name.substr(0, kDayLength));
    if (run->wholeDay)
        return day;
    char time[16];
    std::snprintf(time, sizeof time, " %02d:%02d:%02d", run->when.hour, run->when.minute, run->when.second);
    return day + time + (run->count > 1 ? " (" + std::to_string(run->count) + ")" : "");
}

std::vector<std::string> lixeiraRunsNewestFirst(const std::vector<std::string>& names) {
    std::vector<std::pair<LixeiraRun, std::string>> runs;
    for (const std::string& name : names)
        if (const auto run = lixeiraRun(name))
            runs.emplace_back(*run, name);
    // The comparison uses the parsed values, not the text, so "-10" ranks as newer than "-9".
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return runOrder(a.first) > runOrder(b.first); });
    std::vector<std::string> newestFirst;
    for (const auto& [run, name] : runs)
        newestFirst.push_back(name);
    return newestFirst;
}

std::vector<std::vector<std::string>> lixeiraRunsByDay(const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> days;
    for (const std::string& run : lixeiraRunsNewestFirst(names)) {
        // Comparing with the last group alone is enough, since sorting has put the runs of a day
        // next to each other. A new group gets its first run at once, so front() always has
        // something to return.
        if (days.empty() || days.back().front().compare(0, kDayLength, run, 0, kDayLength) != 0)
            days.emplace_back();
        days.back().push_back(run);
    }
    return days;
}

bool isLixeiraFrom(std::string_view from) {
    return lixeiraRun(from).has_value();
}

std::optional<std::string> lixeiraRunFor(const std::vector<std::string>& names, std::string_view from) {
    const std::optional<LixeiraRun> asked = lixeiraRun(from);
    if (!asked)
        return std::nullopt;
    for (const std::string& name : lixeiraRunsNewestFirst(names)) {
        if (!asked->wholeDay) {
            // A run must match in full: asking for "2026-12-16_023000" must not yield
            // "2026-12-16_023000-2". A day matches by prefix, and the first hit is its newest run;
            // the folder named after the day alone comes last.
            if (name == from)
                return name;
        } else if (name.starts_with(from)) {
            return name;
        }
    }
    return std::nullopt;
}

std::vector<std::string> expiredLixeiraDays(const std::vector<std::string>& names, const LocalDateTime& today,
                                            int keepDays) {
    // The boundary day itself is kept: with today 2026-12-16 and keepDays 7, oldestKept is
    // 2026-12-09, so a run of the 9th stays and one of the 8th is expired.
    const std::chrono::sys_days oldestKept = daysOf(today) - std::chrono::days(keepDays);
    std::vector<std::string> expired;
    for (const std::string& name : names)
        if (const auto run = lixeiraRun(name); run && daysOf(run->when) < oldestKept)
            expired.push_back(name);
    return expired;
}

} // namespace quelvano
