#pragma once

#include "RsyncLog.h"
#include "run/seams/OutputRunner.h"

#include <cstdint>
#include <optional>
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

// rsync stopped before its end: the terminal was closed, rsync was killed, or it was told to stop.
bool wasCutShort(const RsyncOutcome& outcome);

// How many items a dry run after a failed job found still pending: what the job did not copy, which a
// full destination's first error alone cannot tell. None when the dry run could not tell.
std::optional<std::size_t> itemsLeft(const CheckVerdict& verdict);

// The log's line for what rsync's own log says of the run of row `row`, after " - TarefaN finalizada":
// " - Tarefa1 conferida: 12 copiados, 3 apagados, 48 MB", or its code, the code's meaning, the items not
// copied and each reason with the number of error lines that gave it. The items not copied are
// `notCopied` when a dry run told them, else one for each error line with a reason.
std::string outcomeLine(int row, const RsyncOutcome& outcome,
                        std::optional<std::size_t> notCopied = std::nullopt);

// rsync's error lines for the history, in full.
std::vector<std::string> outcomeDetails(const RsyncOutcome& outcome);

// 1234567 -> "1.234.567".
std::string groupedCount(std::uint64_t count);
// A size as a person reads it: "512 bytes", "48 KB", "56 MB", "1,5 GB".
std::string sizeText(std::uint64_t bytes);

// rsync's exit codes in words.
std::string rsyncExitMeaning(int exitCode);

} // namespace quelvano
