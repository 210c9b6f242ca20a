/*
 * Runs the shutdown and abort commands through a replaceable runner, and remembers whether the
 * latest request started.
 */
#include "WinShutdown.h"

#include <utility>
#include <windows.h>

namespace quelvano {

bool startCommandLine(const std::string& commandLine) {
    // WinExec reports success with a value above 31.
    return WinExec(commandLine.c_str(), SW_SHOWNORMAL) > 31;
}

WinShutdown::WinShutdown(CommandRunner runner)
    : m_runner(std::move(runner)) {}

void WinShutdown::requestShutdown(std::function<void(const std::string& reason)> refused) {
    m_requested = m_runner(kShutdownCommand);
    if (!m_requested)
        refused(std::string("o comando \"") + kShutdownCommand + "\" não pôde ser iniciado");
}

void WinShutdown::cancelShutdown() {
    // The mark is cleared as it is read, so a second cancel runs nothing until another request has
    // started.
    if (std::exchange(m_requested, false))
        m_runner(kShutdownAbortCommand);
}

} // namespace quelvano
