/*
 * Pins down how countFromText reads a stored number: leading blanks, one optional sign, an
 * optional hexadecimal prefix, then digits up to the end of the text. Anything else gives 0, so a
 * caller cannot tell bad text from a stored zero.
 */
#include "settings/CountText.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace quelvano {
namespace {

TEST(CountText, ReadsCountsAsStoredByHandOrByTheProgram) {
    const struct {
        std::string text;
        int count;
    } cases[] = {
        {"3", 3},
        {"007", 7},
        {"  12", 12},
        {"\t7", 7},
        {"+5", 5},
        {"-5", -5},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$ff", 255},
        {"x10", 16},
        {"X10", 16},
        {"-$10", -16},
        {"+0x10", 16},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"$7FFFFFFF", INT_MAX},
        {"-0x80000000", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countFromText(c.text), c.count) << '"' << c.text << '"';
}

TEST(CountText, InvalidOrOverflowingTextGivesZero) {
    // Overflow gives 0 instead of clamping or wrapping: $80000000 is one above INT_MAX. The last
    // case needs std::string with a length, since a plain literal would end at the NUL and read as
    // 1.
    const std::string cases[] = {
        "",
        " ",
        "-",
        "+",
        "0x",
        "$",
        "x",
        "12a",
        "12 ",
        "1 2",
        "0x-1",
        "--1",
        "+-1",
        "0xG",
        "1.5",
        "\xD9\xA3",
        "2147483648",
        "-2147483649",
        "$80000000",
        "0x100000000",
        "99999999999999999999999999",
        std::string("1\0", 2),
    };
    for (const auto& text : cases)
        EXPECT_EQ(countFromText(text), 0) << '"' << text << '"';
}

} // namespace
} // namespace quelvano
