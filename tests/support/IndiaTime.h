#pragma once

#include "model/DateTimeText.h"

#include <ctime>

namespace quelvano::test {

// India keeps no summer time and lies five and a half hours ahead of UTC, so a clock that gave UTC, or
// dropped the half hour, reads wrong there. True when the clock read the time in India at `before` or one
// second later, worked out from UTC alone.
inline bool readsIndiaTime(const LocalDateTime& read, std::time_t before) {
    constexpr std::time_t kAheadOfUtc = 5 * 3600 + 30 * 60;
    for (const std::time_t moment : {before, before + 1}) {
        const std::time_t shifted = moment + kAheadOfUtc;
        const std::tm india = *std::gmtime(&shifted);
        if (read.year == india.tm_year + 1900 && read.month == india.tm_mon + 1 &&
            read.day == india.tm_mday && read.hour == india.tm_hour && read.minute == india.tm_min &&
            read.second == india.tm_sec)
            return true;
    }
    return false;
}

} // namespace quelvano::test
