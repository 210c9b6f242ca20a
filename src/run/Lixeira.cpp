/*
 * Handles the dated folders into which rsync moves what a job deletes or replaces: it names
 * today's folder for rsync's options, reads a folder name back into a date and picks the days past
 * their keeping time. Writing and reading share the form YYYY-MM-DD, so a change to one needs the
 * same change in the other.
 */
#include "Lixeira.h"

#include <chrono>
#include <cstdio>

namespace quelvano {
namespace {

// Needs a real date: the conversion of a month or day out of range is unspecified. lixeiraDay
// checks its dates before they get here.
std::chrono::sys_days daysOf(const LocalDateTime& day) {
    return std::chrono::year_month_day{std::chrono::year(day.year), std::chrono::month(day.month),
                                       std::chrono::day(day.day)};
}

bool digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

std::string lixeiraIn(std::string destination) {
    if (!destination.ends_with('/') && !destination.ends_with('\\'))
        destination += '/';
    return destination + kLixeiraFolderName;
}

std::string lixeiraDayName(const LocalDateTime& day) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d", day.year, day.month, day.day);
    return name;
}

std::optional<LocalDateTime> lixeiraDay(std::string_view name) {
    // The length is tested first so that the fixed positions exist, and the digits before
    // std::stoi, which would throw on other text.
    if (name.size() != 10 || name[4] != '-' || name[7] != '-' || !digits(name.substr(0, 4)) ||
        !digits(name.substr(5, 2)) || !digits(name.substr(8, 2)))
        return std::nullopt;
    const LocalDateTime day{.year = std::stoi(std::string(name.substr(0, 4))),
                            .month = std::stoi(std::string(name.substr(5, 2))),
                            .day = std::stoi(std::string(name.substr(8, 2)))};
    const std::chrono::year_month_day date{std::chrono::year(day.year), std::chrono::month(day.month),
                                           std::chrono::day(day.day)};
    // Refuses well-formed names of days that do not exist, such as 2026-02-30.
    if (!date.ok())
        return std::nullopt;
    return day;
}

std::vector<std::string> lixeiraOptions(const LocalDateTime& today) {
    const std::string folder = std::string(kLixeiraFolderName) + "/";
    // The leading "/" ties the protect rule to the transfer's root, so a folder of the same name
    // deeper down is still mirrored.
    return {"--backup", "--backup-dir=" + folder + lixeiraDayName(today), "--filter", "P /" + folder};
}

std::vector<std::string> expiredLixeiraDays(const std::vector<std::string>& names, const LocalDateTime& today,
                                            int keepDays) {
    // The limit day itself is kept: with keepDays 30 on 2026-12-16 it is 2026-11-16, and
    // 2026-11-15 is the newest day to expire. Names that are not dates are passed over, so they
    // are not offered for removal.
    const std::chrono::sys_days oldestKept = daysOf(today) - std::chrono::days(keepDays);
    std::vector<std::string> expired;
    for (const std::string& name : names)
        if (const auto day = lixeiraDay(name); day && daysOf(*day) < oldestKept)
            expired.push_back(name);
    return expired;
}

} // namespace quelvano
