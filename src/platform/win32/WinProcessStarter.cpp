#include "WinProcessStarter.h"

#include <shellapi.h>
#include <utility>

namespace quelvano {

WinProcessStarter::WinProcessStarter(HWND owner)
    : m_owner(owner) {}

WinProcessStarter::~WinProcessStarter() = default;

void WinProcessStarter::start(const std::string& program, const JobCommand& job,
                              std::function<void(ProcessOutcome)> onEnd) {
    const std::string parameters = parameterText(job);
    // No SEE_MASK_FLAG_NO_UI: a failing start shows the system's own error box first.
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = m_owner;
    info.lpVerb = nullptr;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (program.empty()) {
        onEnd(ProcessOutcome{false, 0, kNoTerminalSet});
        return;
    }
    if (!ShellExecuteExA(&info)) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        onEnd(ProcessOutcome{false, 0, missing ? terminalNotFound(program) : terminalNotExecutable(program)});
        return;
    }

    // The shell may hand the file to a program already running and give no process: nothing to wait for.
    m_watch.watch(info.hProcess, [onEnd = std::move(onEnd)](std::optional<DWORD> exitCode) {
        onEnd(ProcessOutcome{true, static_cast<int>(exitCode.value_or(0))});
    });
}

} // namespace quelvano
