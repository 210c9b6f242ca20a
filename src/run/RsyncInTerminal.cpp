/*
 * Runs a job's rsync in a terminal and follows it through a log file. withNewLog must come first,
 * as it creates the file and resets the position and the reader; the command it returns is the one
 * to start. readSoFar may then be called repeatedly, and readToEnd once the process has ended.
 */
#include "RsyncInTerminal.h"

#include "RsyncLogFiles.h"
#include "RsyncWords.h"

#include <utility>

namespace quelvano {

RsyncInTerminal::RsyncInTerminal(ProcessStarter& terminals, RsyncLogFiles& logs, PathStyle style)
    : m_terminals(terminals)
    , m_logs(logs)
    , m_style(style) {}

JobCommand RsyncInTerminal::withNewLog(JobCommand command) {
    m_file = m_logs.create();
    m_read = 0;
    m_reader = {};
    // Without a log file the command runs unlogged, and the readers return an empty result.
    if (!m_file.empty())
        command.trailing = rsyncLogWords(rsyncPathForm(m_file, PathVariant::Program, m_style));
    return command;
}

void RsyncInTerminal::start(const std::string& terminal, const JobCommand& command,
                            std::function<void(ProcessOutcome)> onEnd) {
    m_terminals.start(terminal, command, std::move(onEnd));
}

const RsyncLogReader& RsyncInTerminal::readSoFar() {
    if (m_file.empty())
        return m_reader;
    if (const auto more = m_logs.readFrom(m_file, m_read)) {
        // Advances by the bytes received, so the next call feeds only what was added since.
        m_read += more->size();
        m_reader.feed(*more);
    }
    return m_reader;
}

const RsyncLogReader& RsyncInTerminal::readToEnd() {
    readSoFar();
    // Closes the reader only after the last read, and before the log is removed.
    m_reader.finish();
    if (!m_file.empty())
        m_logs.remove(m_file);
    return m_reader;
}

} // namespace quelvano
