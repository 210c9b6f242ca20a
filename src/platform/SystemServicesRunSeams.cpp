#include "platform/SystemServices.h"

namespace quelvano {

// The same on both systems: each builds the objects, and every run and restore reaches them through this.
RunSeams SystemServices::runSeams(Prompter& prompter, ShutdownRequest& shutdown) {
    return RunSeams{.processStarter = *m_processStarter,
                    .outputRunner = *m_outputRunner,
                    .folders = *m_folders,
                    .clock = *m_clock,
                    .regional = m_regional,
                    .prompter = prompter,
                    .shutdown = shutdown,
                    .history = *m_history,
                    .pathStyle = m_pathStyle,
                    .drives = m_drives.get(),
                    .rsyncLogs = *m_rsyncLogs,
                    .ticker = m_ticker.get(),
                    .records = m_records.get(),
                    .awake = m_awake.get(),
                    .nameProbe = m_nameProbe.get()};
}

} // namespace quelvano
