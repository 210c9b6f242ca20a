#pragma once

#include <functional>
#include <string>

namespace quelvano {

struct ProcessOutcome {
    bool started = false; // false: the program could not be started at all
    int exitCode = 0;     // the ended process's code; meaningful only when started
};

// Starts the terminal for a job and tells when it is over. The outcome is reported exactly once,
// from the event loop (or at once, when the start fails straight away). Never polls.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;

    // program: the terminal's path as the user chose it; parameters: the job's parameter text,
    // split into words by the same rules the Cygwin runtime uses.
    virtual void start(const std::string& program, const std::string& parameters,
                       std::function<void(ProcessOutcome)> onEnd) = 0;
};

} // namespace quelvano
