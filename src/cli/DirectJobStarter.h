#pragma once

#include "model/PathForm.h"
#include "run/ProcessStarter.h"

#include <optional>
#include <string>
#include <vector>

namespace quelvano {

// The program and its words that a terminal given the job's parameter text would run: everything after
// its "-e". None when the text names no program.
std::optional<std::vector<std::string>> commandAfterTerminal(const std::string& parameters);

// Runs each job's rsync itself, with no terminal: the words rsync gets are exactly those the terminal
// would have passed on. `programs` starts rsync with its output going to this program's own.
class DirectJobStarter : public ProcessStarter {
public:
    DirectJobStarter(ProcessStarter& programs, PathStyle style)
        : m_programs(programs)
        , m_style(style) {}

    // The terminal's path is not needed: no terminal is started.
    void start(const std::string& terminal, const std::string& parameters,
               std::function<void(ProcessOutcome)> onEnd) override;

private:
    ProcessStarter& m_programs;
    PathStyle m_style;
};

} // namespace quelvano
