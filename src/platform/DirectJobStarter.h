#pragma once

#include "model/PathForm.h"
#include "run/seams/ProcessStarter.h"

#include <string>

namespace quelvano {

// Runs each job's rsync itself, with no terminal: rsync gets exactly the words the terminal would have
// passed on. `programs` starts rsync with its output going to this program's own.
class DirectJobStarter : public ProcessStarter {
public:
    DirectJobStarter(ProcessStarter& programs, PathStyle style)
        : m_programs(programs)
        , m_style(style) {}

    // The terminal's path is not needed: no terminal is started.
    void start(const std::string& terminal, const JobCommand& job,
               std::function<void(ProcessOutcome)> onEnd) override;

private:
    ProcessStarter& m_programs;
    PathStyle m_style;
};

} // namespace quelvano
