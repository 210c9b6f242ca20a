#pragma once

#include "run/seams/OutputRunner.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quelvano::test {

// One run of the output stand-in (tests/helpers/OutputStandIn.cpp) and what it must have captured.
struct OutputCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
    int exitCode;
};

// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const OutputCase& outputCase, std::ostream* out) {
    *out << outputCase.name;
}

// What the stand-in's out-lines and err-lines print.
inline std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const std::string number = std::to_string(i);
        text += std::string(6 - number.size(), '0') + number + " abcdefghijklmnopqrstuvwxyz\n";
    }
    return text;
}

// What the stand-in's out-bytes prints: every byte value, "\r\n" and Ctrl-Z included.
inline std::string byteCycle(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(i % 256)));
    return bytes;
}

inline void expectCaptured(const CapturedRun& end, const OutputCase& expected) {
    EXPECT_TRUE(end.started);
    EXPECT_EQ(end.exitCode, expected.exitCode);
    // Compared as sizes first: a two-megabyte mismatch printed in full helps nobody.
    ASSERT_EQ(end.output.size(), expected.output.size());
    EXPECT_TRUE(end.output == expected.output);
    ASSERT_EQ(end.errors.size(), expected.errors.size());
    EXPECT_TRUE(end.errors == expected.errors);
}

// Two runs started in turn, the first "sleep ... out first exit 1" and the second "out second err oops exit
// 2": each end reaches its own handler (numbered 1 and 2), the quicker one first.
inline void expectEachRunsOwnEnd(const std::vector<std::pair<int, CapturedRun>>& ends) {
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].first, 2);
    EXPECT_EQ(ends[0].second.output, "second");
    EXPECT_EQ(ends[0].second.errors, "oops");
    EXPECT_EQ(ends[0].second.exitCode, 2);
    EXPECT_EQ(ends[1].first, 1);
    EXPECT_EQ(ends[1].second.output, "first");
    EXPECT_EQ(ends[1].second.errors, "");
    EXPECT_EQ(ends[1].second.exitCode, 1);
}

} // namespace quelvano::test
