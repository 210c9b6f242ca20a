/*
 * Checks the time arithmetic and wording: seconds between two local times, an age told in
 * Portuguese, durations such as 20h or 2d, and the text form of a moment. Each table sets its rows
 * at the edges where a unit, a calendar date or an accepted spelling changes.
 */
#include "run/schedule/ElapsedTime.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// The result is signed, so a later time that comes first gives a negative count. From 28 February
// to 1 March 2028 is two days because the 29th lies between, and 10:00 on the 8th to 09:00 on the
// 17th is nine days less an hour.
TEST(ElapsedTime, SecondsAreCountedAcrossDaysMonthsAndYears) {
    const struct {
        LocalDateTime earlier;
        LocalDateTime later;
        std::int64_t seconds;
    } cases[] = {
        {{2026, 12, 17, 2, 30, 0}, {2026, 12, 17, 2, 30, 5}, 5},
        {{2026, 12, 16, 23, 59, 0}, {2026, 12, 17, 0, 1, 0}, 120},
        {{2026, 12, 31, 22, 0, 0}, {2027, 1, 1, 2, 0, 0}, std::int64_t{4} * 3600},
        {{2028, 2, 28, 12, 0, 0}, {2028, 3, 1, 12, 0, 0}, std::int64_t{2} * 86400}, // a leap year
        {{2026, 12, 8, 10, 0, 0}, {2026, 12, 17, 9, 0, 0}, std::int64_t{9} * 86400 - 3600},
        {{2026, 12, 17, 10, 0, 0}, {2026, 12, 17, 9, 0, 0}, -3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(stampText(c.earlier) + " to " + stampText(c.later));
        EXPECT_EQ(secondsBetween(c.earlier, c.later), c.seconds);
    }
}

// Ages are rounded down, never up: 3599 seconds are 59 minutes and 86399 are 23 hours. Days are
// the largest unit these rows reach.
TEST(ElapsedTime, AnAgeIsToldInItsLargestWholeUnit) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "há menos de um minuto"}, {59, "há menos de um minuto"}, {60, "há 1 minuto"},
        {3599, "há 59 minutos"},      {3600, "há 1 hora"},           {7200, "há 2 horas"},
        {86399, "há 23 horas"},       {86400, "há 1 dia"},           {9 * 86400 + 5, "há 9 dias"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ageText(c.seconds), c.text) << c.seconds;
}

// Accepted text is a whole number above zero followed by a lower-case h or d, with no sign, blank
// or fraction. The eleven-digit count of days is refused although its seconds would fit in 64
// bits, so a smaller limit applies, at or above 36500 days.
TEST(ElapsedTime, ADurationIsWholeHoursOrDays) {
    const struct {
        const char* text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"20h", 20 * 3600}, {"2d", 2 * 86400}, {"1h", 3600},         {"36500d", std::int64_t{36500} * 86400},
        {"0h", {}},         {"h", {}},         {"20", {}},           {"20m", {}},
        {"2D", {}},         {"1.5d", {}},      {" 2d", {}},          {"+2d", {}},
        {"-2d", {}},        {"", {}},          {"99999999999d", {}}, {"2dd", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDuration(c.text), c.seconds) << c.text;
}

TEST(ElapsedTime, AStampReadsBackAndAnythingElseReadsAsNone) {
    // One-digit fields show that the text pads each to two digits.
    const LocalDateTime moment{2026, 1, 5, 2, 3, 9};
    EXPECT_EQ(stampText(moment), "2026-01-05 02:03:09");
    const auto back = parseStamp("2026-01-05 02:03:09");
    ASSERT_TRUE(back);
    EXPECT_EQ(stampText(*back), "2026-01-05 02:03:09");
    // The right shape is not enough: 30 February, month 13 and hour 24 are refused, and so is a
    // valid stamp with text after it.
    for (const char* damaged : {"", "2026-01-05", "2026-02-30 10:00:00", "2026-01-05 24:00:00",
                                "2026-01-05 02:03:09x", "ontem", "2026-13-01 00:00:00"})
        EXPECT_FALSE(parseStamp(damaged)) << damaged;
}

} // namespace
} // namespace quelvano
