#pragma once

#include "OutputRunner.h"

#include <string>
#include <vector>

namespace quelvano {

// What rsync's dry run said of a job after its terminal ended.
struct CheckVerdict {
    enum class Kind { Matches, Pending, Failed, NotStarted };

    Kind kind = Kind::NotStarted;
    int exitCode = 0;
    std::vector<std::string> pendingItems; // each as rsync itemized it
    std::vector<std::string> errorLines;   // what rsync wrote to its standard error
};

CheckVerdict judgeCheck(const CapturedRun& run);

// The log's line for the verdict on job row `row`, after " - TarefaN finalizada".
std::string verdictLine(int row, const CheckVerdict& verdict);

// What does not fit the window: every pending item and every error line, in full.
std::vector<std::string> verdictDetails(const CheckVerdict& verdict);

// rsync's exit codes in words.
std::string rsyncExitMeaning(int exitCode);

} // namespace quelvano
