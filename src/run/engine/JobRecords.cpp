/*
 * Tells how long ago a job last checked out, if that was recent enough to count.
 */
#include "JobRecords.h"

#include "run/schedule/ElapsedTime.h"

namespace quelvano {

std::optional<std::int64_t> recentCheckOutAge(JobRecords& records, const std::string& source,
                                              const std::string& destination, const LocalDateTime& now,
                                              std::int64_t limit) {
    const auto when = records.lastCheckedOut(source, destination);
    if (!when)
        return std::nullopt;
    const std::int64_t age = secondsBetween(*when, now);
    // The limit itself is too old: with 3600, an age of 3599 is returned and 3600 is not.
    if (age < 0 || age >= limit)
        return std::nullopt;
    return age;
}

} // namespace quelvano
