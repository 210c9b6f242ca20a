#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quelvano {

struct CapturedRun {
    bool started = false; // false: the program could not be started at all
    int exitCode = 0;     // the ended process's code; -1 when it crashed
    std::string output;   // all it wrote to standard output
    std::string errors;   // all it wrote to standard error
};

// Runs a program with no terminal and no window, captures what it prints, and tells when it is over.
// The end is reported exactly once, from the event loop (or at once, when the start fails straight
// away), after all of the output has been read. Never polls.
class OutputRunner {
public:
    virtual ~OutputRunner() = default;

    // arguments: the program's words, each given to it unchanged.
    virtual void run(const std::string& program, const std::vector<std::string>& arguments,
                     std::function<void(CapturedRun)> onEnd) = 0;
};

} // namespace quelvano
