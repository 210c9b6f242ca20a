/*
 * Passes each job on to the wrapped starter as a copy whose program has gone through systemPath.
 */
#include "DirectJobStarter.h"

namespace quelvano {

void DirectJobStarter::start(const std::string& terminal, const JobCommand& job,
                             std::function<void(ProcessOutcome)> onEnd) {
    JobCommand direct = job;
    direct.program = systemPath(job.program, m_style);
    m_programs.start(terminal, direct, std::move(onEnd));
}

} // namespace quelvano
