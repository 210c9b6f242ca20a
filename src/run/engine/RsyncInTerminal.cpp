/*
 * Runs rsync in a terminal and follows it through a log file. withNewLog comes before start,
 * because it makes the log and puts it into the command; readSoFar may then be called repeatedly,
 * and readToEnd closes the run. The file, offset and reader describe one run at a time.
 */
#include "RsyncInTerminal.h"

#include "model/JobTable.h"
#include "run/disk/RemotePlace.h"
#include "run/seams/RsyncLogFiles.h"
#include "run/words/RsyncWords.h"

#include <utility>

namespace quelvano {

RsyncInTerminal::RsyncInTerminal(ProcessStarter& processStarter, RsyncLogFiles& logs, PathStyle style)
    : m_processStarter(processStarter)
    , m_logs(logs)
    , m_style(style) {}

JobCommand RsyncInTerminal::withNewLog(JobCommand command, const Job* job) {
    m_file = m_logs.create();
    m_read = 0;
    m_reader = RsyncLogReader(job != nullptr && isRemoteJob(*job));
    if (!m_file.empty()) {
        const std::string path = rsyncPathForm(m_file, PathVariant::Program, m_style);
        command.trailing = job ? jobLogWords(*job, path) : rsyncLogWords(path);
    }
    return command;
}

void RsyncInTerminal::start(const std::string& terminal, const JobCommand& command,
                            std::function<void(ProcessOutcome)> onEnd) {
    m_processStarter.start(terminal, command, std::move(onEnd));
}

const RsyncLogReader& RsyncInTerminal::readSoFar() {
    if (m_file.empty())
        return m_reader;
    // m_read is the offset of the first unread byte. It must grow by exactly what was fed, or
    // items would be counted twice or lost.
    if (const auto more = m_logs.readFrom(m_file, m_read)) {
        m_read += more->size();
        m_reader.feed(*more);
    }
    return m_reader;
}

const RsyncLogReader& RsyncInTerminal::readToEnd() {
    readSoFar();
    m_reader.finish();
    if (!m_file.empty())
        m_logs.remove(m_file);
    return m_reader;
}

} // namespace quelvano
