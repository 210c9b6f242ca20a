/*
 * Checks the text made from a local date and time under a given set of regional settings: pattern,
 * time separator, clock, markers and names. Small builders return ready settings, and the tests
 * run tables of moments through dateTimeText or shortDateText and compare the exact result. The
 * tests share no state, so a row can be added without touching the others.
 */
#include "model/DateTimeText.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// The values are positional. In the expected texts the first flag goes with two-digit hours
// (09:05:07), the second with the 12-hour clock and the last with a marker placed before the time.
RegionalSettings dayMonthYear24() {
    return {"dd/MM/yyyy", ":", true, false, "", "", false};
}

RegionalSettings monthDayYear12() {
    return {"M/d/yyyy", ":", false, true, "AM", "PM", false};
}

RegionalSettings markerFirst() {
    // Markers of a Chinese locale as UTF-8 bytes: the Windows build compiles its literals to Windows-1252.
    return {"yyyy-MM-dd", ".", true, true, "\xE4\xB8\x8A\xE5\x8D\x88", "\xE4\xB8\x8B\xE5\x8D\x88", true};
}

struct Case {
    RegionalSettings settings;
    LocalDateTime moment;
    const char* expected;
};

// A time of exactly 00:00:00 is left out, while one second later it is printed: 05/01/2024 against
// 05/01/2024 00:00:01. On the 12-hour clock hour 0 becomes 12 AM, 12 stays 12 PM and 14 becomes 2
// PM. Text in single quotes is copied as it stands.
TEST(DateTimeText, FollowsTheRegionalSettings) {
    const Case cases[] = {
        {dayMonthYear24(), {2015, 1, 20, 14, 3, 22}, "20/01/2015 14:03:22"},
        {dayMonthYear24(), {2024, 1, 5, 0, 0, 0}, "05/01/2024"},
        {dayMonthYear24(), {2024, 1, 5, 0, 0, 1}, "05/01/2024 00:00:01"},
        {dayMonthYear24(), {2024, 1, 5, 9, 5, 7}, "05/01/2024 09:05:07"},
        {monthDayYear12(), {2024, 1, 5, 14, 3, 9}, "1/5/2024 2:03:09 PM"},
        {monthDayYear12(), {2024, 12, 25, 0, 5, 7}, "12/25/2024 12:05:07 AM"},
        {monthDayYear12(), {2024, 12, 25, 12, 0, 0}, "12/25/2024 12:00:00 PM"},
        {monthDayYear12(), {2024, 12, 25, 0, 0, 1}, "12/25/2024 12:00:01 AM"},
        {monthDayYear12(), {2024, 12, 25, 0, 0, 0}, "12/25/2024"},
        {markerFirst(), {2024, 3, 9, 23, 59, 59}, "2024-03-09 \xE4\xB8\x8B\xE5\x8D\x88 11.59.59"},
        {{"dd.MM.yy", ":", true, false, "", "", false}, {2009, 7, 4, 8, 0, 0}, "04.07.09 08:00:00"},
        {{"d 'de' M", ":", true, false, "", "", false}, {2009, 7, 4, 0, 0, 0}, "4 de 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(dateTimeText(c.moment, c.settings), c.expected);
    }
}

// A picture may name the month or the day: the names are the user's language's, never the letters.
TEST(DateTimeText, NamesOfMonthsAndDaysComeFromTheRegionalSettings) {
    RegionalSettings portuguese = dayMonthYear24();
    portuguese.monthNames = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                             "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    portuguese.shortMonthNames = {"jan", "fev", "mar", "abr", "mai", "jun",
                                  "jul", "ago", "set", "out", "nov", "dez"};
    // The list starts at Sunday: 29/12/2024, a Sunday, must give the first name.
    portuguese.dayNames = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                           "quinta-feira", "sexta-feira",   "sábado"};
    portuguese.shortDayNames = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    // The rows give no weekday, so it has to be worked out from the date, also on a leap day
    // (29/02/2000, a Tuesday) and in 1900.
    const struct {
        const char* picture;
        LocalDateTime moment;
        const char* expected;
    } cases[] = {
        {"dd-MMM-yyyy", {2024, 1, 5}, "05-jan-2024"},
        {"ddd dd/MM/yyyy", {2024, 1, 5}, "sex 05/01/2024"},
        {"dddd, d 'de' MMMM 'de' yyyy", {2015, 1, 20}, "terça-feira, 20 de janeiro de 2015"},
        {"ddd d MMM yy", {2000, 2, 29}, "ter 29 fev 00"},
        {"ddd dd/MM", {2024, 12, 29}, "dom 29/12"},
        {"ddd dd/MM", {2025, 3, 1}, "sáb 01/03"},
        {"dddd", {1900, 1, 1}, "segunda-feira"},
        {"MMM", {2024, 12, 1}, "dez"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // Replaces only the picture; the names set above serve every row.
        portuguese.shortDatePattern = c.picture;
        EXPECT_EQ(shortDateText(c.moment, portuguese), c.expected);
    }
}

// Uses an afternoon time on purpose: a midnight one would be dropped by dateTimeText too and prove
// nothing here.
TEST(DateTimeText, ShortDateIsTheDateAlone) {
    EXPECT_EQ(shortDateText({2015, 1, 20, 14, 3, 22}, dayMonthYear24()), "20/01/2015");
    EXPECT_EQ(shortDateText({2015, 1, 20, 14, 3, 22}, monthDayYear12()), "1/20/2015");
}

} // namespace
} // namespace quelvano
